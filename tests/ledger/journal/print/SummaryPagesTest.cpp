// The summary tables' pages as a pure function of the parties' figures.
#include "ledger/journal/print/SummaryPages.h"

#include "PrintFixture.h"
#include "ledger/journal/JournalTestDb.h"

using namespace nv;
using namespace nvtest;

namespace {

// Builds the heading every page in these tests shares: the print name is the padded "山田" that
// ExpectCaptions checks, the year prints as "2005", and startMonth sets which month the twelve
// rows begin with.
SummaryHeading Heading(int startMonth = 1)
{
    return {FixedText("山田", 20), 2005.0f, startMonth};
}

// Turns each portrait page into its field-to-text map, so the tests compare printed strings rather
// than page objects; it defaults to the purchases wording and a fiscal year starting in January.
std::vector<std::map<std::string, std::string>> Portrait(const SummaryData& d, JournalSide side = JournalSide::Purchases,
                                                         int startMonth = 1)
{
    std::vector<std::map<std::string, std::string>> out;
    for (const ReportPage& p : BuildPortraitSummary(WordsOf(side), Heading(startMonth), d)) out.push_back(Texts(p));
    return out;
}

// Works like Portrait but for the landscape layout, and always with the purchases wording.
std::vector<std::map<std::string, std::string>> Landscape(const SummaryData& d, int startMonth = 1)
{
    std::vector<std::map<std::string, std::string>> out;
    for (const ReportPage& p : BuildLandscapeSummary(PurchaseWords(), Heading(startMonth), d)) out.push_back(Texts(p));
    return out;
}

// Checks the captions each page repeats; lastHead is the index of the last caption, 36 on the
// portrait layout and 12 on a landscape section, as the tests below pass it.
void ExpectCaptions(const std::map<std::string, std::string>& page, int lastHead, const char* title,
                    const char* amount, const char* settlement)
{
    EXPECT_EQ(At(page, "印刷名"), FixedText("山田", 20));
    EXPECT_EQ(At(page, "集計表"), title);
    EXPECT_EQ(At(page, "年"), "2005");
    EXPECT_EQ(At(page, "head0"), "前月残高");
    EXPECT_EQ(At(page, "head1"), amount);
    EXPECT_EQ(At(page, "head2"), settlement);
    EXPECT_EQ(At(page, "head" + std::to_string(lastHead)), "次月繰越");
}

} // namespace

TEST(SummaryPages, SevenPartiesPortraitTwoPagesTotalsInThirdColumn)
{
    SummaryData d = Parties(7);
    auto pages = Portrait(d);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(At(pages[0], "hito1"), "取引先1");
    EXPECT_EQ(At(pages[0], "hito5"), "取引先5");
    // Parties(n) gives party k the figure k*1000 + s in slot s, so party 5's slot 36 is 5036; a
    // non-negative figure prints with a leading space.
    EXPECT_EQ(At(pages[0], "e36"), " 5036");
    EXPECT_EQ(At(pages[0], "ページ"), "1");
    EXPECT_EQ(At(pages[1], "hito1"), "取引先6");
    // A portrait page holds five columns, so page 2 carries parties 6 and 7 and then the total in
    // the third column.
    EXPECT_EQ(At(pages[1], "hito3"), "年合計");
    EXPECT_EQ(At(pages[1], "c0"), " 28000");      // 1000 + ... + 7000
    EXPECT_EQ(At(pages[1], "c36"), " 28252");     // + 7 x 36
    // Only three columns are used on page 2, so the fourth column's field is never written.
    EXPECT_EQ(At(pages[1], "d0"), "<unset>");
    EXPECT_EQ(At(pages[1], "ページ"), "2");
    ExpectCaptions(pages[1], 36, "買 掛 金 集 計 表", "当月仕入", "当月支払");
}

TEST(SummaryPages, FivePartiesLeaveTheTotalAloneWithItsCaptions)
{
    // Five parties fill page 1 exactly, so the total starts a page of its own with the full set of
    // captions.
    auto pages = Portrait(Parties(5));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(At(pages[1], "hito1"), "年合計");
    EXPECT_EQ(At(pages[1], "a0"), " 15000");
    // The columns after the total stay unwritten, while the month captions are still printed.
    EXPECT_EQ(At(pages[1], "hito2"), "<unset>");
    EXPECT_EQ(At(pages[1], "b0"), "<unset>");
    EXPECT_EQ(At(pages[1], "tsuki1"), "1");
    EXPECT_EQ(At(pages[1], "tsuki12"), "12");
    ExpectCaptions(pages[1], 36, "買 掛 金 集 計 表", "当月仕入", "当月支払");
}

TEST(SummaryPages, SalesWriteTheirOwnTitleAndCaptions)
{
    auto pages = Portrait(Parties(2), JournalSide::Sales);
    ASSERT_EQ(pages.size(), 1u);
    // The sales wording replaces the title and both figure captions; the landscape layout then
    // splits two parties into three four-month sections, each closing its captions at head12.
    ExpectCaptions(pages[0], 36, "売 掛 金 集 計 表", "当月売上", "当月入金");
    std::vector<std::map<std::string, std::string>> wide;
    for (const ReportPage& p : BuildLandscapeSummary(SalesWords(), Heading(), Parties(2))) wide.push_back(Texts(p));
    ASSERT_EQ(wide.size(), 3u);
    for (const auto& p : wide) ExpectCaptions(p, 12, "売 掛 金 集 計 表", "当月売上", "当月入金");
}

TEST(SummaryPages, LandscapeThirtyPartiesSixPagesSectionsCarryTheBalance)
{
    auto pages = Landscape(Parties(30));
    ASSERT_EQ(pages.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(At(pages[i], "ページ"), std::to_string(i + 1));
    // A landscape page holds 24 parties (x is the 24th column), so party 24's slot 12 is 24012.
    EXPECT_EQ(At(pages[0], "x12"), " 24012");
    // Pages alternate party groups within a section: page 2 carries parties 25 to 30 and then the
    // total in the seventh column, where 1000 + 2000 + ... + 30000 = 465000.
    EXPECT_EQ(At(pages[1], "hito7"), "年合計");
    EXPECT_EQ(At(pages[1], "g0"), " 465000");
    // Each section opens with the previous section's closing balance: slot 0 of section two equals
    // slot 12 of section one.
    EXPECT_EQ(At(pages[2], "a0"), At(pages[0], "a12"));
    EXPECT_EQ(At(pages[4], "a0"), At(pages[2], "a12"));
    // The third section's slot 12 is overall slot 36, so party 1 shows 1036.
    EXPECT_EQ(At(pages[4], "a12"), " 1036");
    EXPECT_EQ(At(pages[0], "a13"), "<unset>");
    EXPECT_EQ(At(pages[0], "head12"), "次月繰越");
    EXPECT_EQ(At(pages[0], "head13"), "<unset>");
}

TEST(SummaryPages, MonthCaptionsFollowTheFiscalStart)
{
    auto tall = Portrait(Parties(1), JournalSide::Purchases, 4);
    std::string months;
    for (int i = 1; i <= 12; ++i) months += At(tall[0], "tsuki" + std::to_string(i)) + ",";
    // With a fiscal start in April the rows wrap from 12 back to 1.
    EXPECT_EQ(months, "4,5,6,7,8,9,10,11,12,1,2,3,");
    auto wide = Landscape(Parties(1), 4);
    ASSERT_EQ(wide.size(), 3u);
    std::string sections;
    for (const auto& p : wide) {
        for (int i = 1; i <= 4; ++i) sections += At(p, "tsuki" + std::to_string(i)) + ",";
        sections += "|";
    }
    // The three landscape sections take the same months, four each, in order.
    EXPECT_EQ(sections, "4,5,6,7,|8,9,10,11,|12,1,2,3,|");
}

// A figure is named for a person as the page shows it: party, month, row.
TEST(SummaryPages, FigureNamesSayPartyMonthRowAndFigure)
{
    // With a start in April, portrait field c4 is month row 2 (slots 3k-2, 3k-1 and 3k hold month
    // k's amount, settlement and closing), so it names 5月 and party 3's figure 3004.
    const std::vector<ReportPage> tall = BuildPortraitSummary(PurchaseWords(), Heading(4), Parties(7));
    const std::vector<ReportPage> wide = BuildLandscapeSummary(SalesWords(), Heading(4), Parties(30));
    const struct {
        const ReportPage& page;
        const SideWords& words;
        const char* field;
        const char* name;
    } cases[] = {
        {tall[0], PurchaseWords(), "a0", "買掛金集計表 取引先1 の 前月残高 1,000"},
        {tall[0], PurchaseWords(), "c4", "買掛金集計表 取引先3 の 5月 当月仕入 3,004"},
        {tall[1], PurchaseWords(), "c36", "買掛金集計表 年合計 の 3月 次月繰越 28,252"},
        {wide[2], SalesWords(), "a1", "売掛金集計表 取引先1 の 8月 当月売上 1,013"},
        {wide[3], SalesWords(), "g12", "売掛金集計表 年合計 の 11月 次月繰越 465,720"},
    };
    // Streaming the field name labels whichever case fails.
    for (const auto& c : cases) EXPECT_EQ(SummaryFigureName(c.words, c.page, c.field), c.name) << c.field;
}

TEST(SummaryPages, NoPartyGivesAPageOfZeroTotals)
{
    // Even with no parties, one portrait page still carries the total column, with every figure
    // zero; the landscape layout still gives one page per section.
    auto tall = Portrait(SummaryData{});
    ASSERT_EQ(tall.size(), 1u);
    EXPECT_EQ(At(tall[0], "hito1"), "年合計");
    EXPECT_EQ(At(tall[0], "a0"), " 0");
    EXPECT_EQ(At(tall[0], "a36"), " 0");
    EXPECT_EQ(At(tall[0], "集計表"), "買 掛 金 集 計 表");
    EXPECT_EQ(Landscape(SummaryData{}).size(), 3u);
}

// Figures from the database: numbering gaps, 64-bit totals, parties without
// lines, a negative opening.
TEST(SummaryPages, FiguresFromTheLedgerDatabase)
{
    JournalTestDb t;
    // Party numbers with gaps and a five-digit number still fill the columns in number order.
    for (int64_t no : {1, 2, 5, 40000}) t.AddParty(no, "取引先" + std::to_string(no), 0);
    // A party without lines still gets a column, and all 37 of its figures print as zero.
    t.AddParty(40001, "空", 0);   // no lines at all
    t.AddLine(1, {2005, 4, 1, "前期繰越金額", {}, {}, {}, {}, -5000});
    for (int64_t no : {2, 5, 40000}) {
        t.AddLine(no, {2005, 4, 1, "前期繰越金額", {}, {}, {}, {}, 0});
        t.AddLine(no, {2005, 4, 20, "大口", {}, {}, 1'500'000'000, {}, 1'500'000'000});
    }
    SummaryData d = BuildSummaryData(t.db, t.Words(), FiscalPeriod::From(t.settings));
    auto pages = Portrait(d, JournalSide::Purchases, 4);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(At(pages[0], "hito1"), "取引先1");
    EXPECT_EQ(At(pages[0], "hito4"), "取引先40000");
    EXPECT_EQ(At(pages[0], "hito5"), "空");
    // A negative figure prints its minus sign where a positive one has its leading space; with no
    // other lines, the opening carries unchanged to slot 36.
    EXPECT_EQ(At(pages[0], "a0"), "-5000");
    EXPECT_EQ(At(pages[0], "a36"), "-5000");
    EXPECT_EQ(At(pages[0], "b1"), " 1500000000");
    for (int s = 0; s <= 36; ++s) EXPECT_EQ(At(pages[0], "e" + std::to_string(s)), " 0") << s;
    EXPECT_EQ(At(pages[1], "hito1"), "年合計");
    // Three amounts of 1,500,000,000 total 4,500,000,000, which does not fit in 32 bits; the
    // closing total is that sum less party 1's negative opening of 5000.
    EXPECT_EQ(At(pages[1], "a1"), " 4500000000");
    EXPECT_EQ(At(pages[1], "a36"), " 4499995000");
}

namespace {

// A party's expected column: the opening, then per month its amounts,
// settlements and closing balance.
struct Column {
    // Names one party's expected column: its number, name, closing day, journal lines, opening
    // figure, and for each month row its amount, settlement and closing balance.
    int64_t no;
    const char* name;
    const char* closing;
    std::vector<LineSpec> lines;
    int64_t opening;
    std::array<std::array<int64_t, 3>, 12> months;
};

// Lays a Column out in the page's 37 slots: slot 0 holds the opening and month k fills slots 3k-2
// to 3k, so month 12's closing lands in slot 36.
std::array<int64_t, 37> Slots(const Column& c)
{
    std::array<int64_t, 37> s{};
    s[0] = c.opening;
    for (size_t k = 1; k <= 12; ++k)
        for (size_t j = 0; j < 3; ++j) s[3 * k - 2 + j] = c.months[k - 1][j];
    return s;
}

} // namespace

// One heading row counted back from the year's last day, right for every
// party whatever its closing day; the figures of the years as 自社登録 writes
// them (to the day before the next start), both sides.
TEST(SummaryPages, MonthsCountBackFromTheYearsLastDayForEveryParty)
{
    struct Year {
        const char* what;
        int startDay;
        const char* sideClosing;   // the settings' closing day
        std::vector<Column> columns;
    };
    // Each party closes on its own day, yet row k sums that party's periods ending in heading
    // month k; for 末日商店, row 1 takes the 4/25, 4/30 and 5/1 amounts (7000) and the 5/31 settlement
    // (3000), closing at 10000 + 7000 - 3000 = 14000.
    const Year years[] = {
        {"2026/4/21-2027/4/20, ２０日",
         21,
         "２０日",
         {{1,
           "末日商店",
           "末日",
           {{2026, 4, 21, "繰越金額", {}, {}, {}, {}, 10000},
            {2026, 4, 25, "a", {}, {}, 1000},
            {2026, 4, 30, "b", {}, {}, 2000},
            {2026, 5, 1, "c", {}, {}, 4000},
            {2026, 5, 31, "d", {}, {}, {}, 3000},
            {2027, 2, 10, "e", {}, {}, 300},
            {2027, 3, 1, "f", {}, {}, 500},
            {2027, 3, 31, "g", {}, {}, 600}},
           10000,
           {{{7000, 3000, 14000}, {0, 0, 14000}, {0, 0, 14000}, {0, 0, 14000}, {0, 0, 14000}, {0, 0, 14000},
             {0, 0, 14000}, {0, 0, 14000}, {0, 0, 14000}, {300, 0, 14300}, {1100, 0, 15400}, {0, 0, 15400}}}},
          {2,
           "二十日商店",
           "２０日",
           {{2026, 4, 21, "繰越金額", {}, {}, {}, {}, 20000},
            {2026, 4, 21, "a", {}, {}, 100},
            {2026, 5, 20, "b", {}, {}, 200},
            {2026, 5, 21, "c", {}, {}, 300},
            {2027, 2, 21, "d", {}, {}, 400},
            {2027, 3, 25, "e", {}, {}, 500}},
           20000,
           {{{300, 0, 20300}, {300, 0, 20600}, {0, 0, 20600}, {0, 0, 20600}, {0, 0, 20600}, {0, 0, 20600},
             {0, 0, 20600}, {0, 0, 20600}, {0, 0, 20600}, {0, 0, 20600}, {400, 0, 21000}, {500, 0, 21500}}}}}},
        {"2026/4/16-2027/4/15, １５日",
         16,
         "１５日",
         {{3,
           "十五日商店",
           "１５日",
           {{2026, 4, 16, "繰越金額", {}, {}, {}, {}, 5000},
            {2026, 4, 16, "a", {}, {}, 1000},
            {2026, 5, 15, "b", {}, {}, 2000},
            {2026, 5, 16, "c", {}, {}, 3000},
            {2027, 3, 15, "d", {}, {}, {}, 700},
            {2027, 3, 16, "e", {}, {}, 4000},
            {2027, 3, 31, "f", {}, {}, 800}},
           5000,
           {{{3000, 0, 8000}, {3000, 0, 11000}, {0, 0, 11000}, {0, 0, 11000}, {0, 0, 11000}, {0, 0, 11000},
             {0, 0, 11000}, {0, 0, 11000}, {0, 0, 11000}, {0, 0, 11000}, {0, 700, 10300}, {4800, 0, 15100}}}}}},
    };
    for (JournalSide side : {JournalSide::Purchases, JournalSide::Sales}) {
        for (const Year& y : years) {
            SCOPED_TRACE(std::string(y.what) + (side == JournalSide::Sales ? " sales" : " purchases"));
            JournalTestDb t(side);
            t.SetFiscal(2026, 4, static_cast<float>(y.startDay), 2027, 3, 31);
            // Both sides' closing-day settings get the same value, so each pass over the two sides
            // reads the intended day.
            t.settings.PurchaseClosingDay = t.settings.SalesClosingDay = y.sideClosing;
            std::array<int64_t, 37> total{};
            for (const Column& c : y.columns) {
                t.AddParty(c.no, c.name, c.opening, c.closing);
                for (const LineSpec& l : c.lines) t.AddLine(c.no, l);
                for (size_t s = 0; s < 37; ++s) total[s] += Slots(c)[s];
            }
            const SummaryData data = BuildSummaryData(t.db, t.Words(), FiscalPeriod::From(t.settings));
            auto pages = BuildPortraitSummary(t.Words(), SummaryHeadingOf(t.settings), data);
            ASSERT_EQ(pages.size(), 1u);
            const auto page = Texts(pages[0]);
            std::string months;
            for (int i = 1; i <= 12; ++i) months += At(page, "tsuki" + std::to_string(i)) + ",";
            // Every year here starts after the 1st of April, so the heading counts back from a
            // last month of April and the rows read 5 to 4.
            EXPECT_EQ(months, "5,6,7,8,9,10,11,12,1,2,3,4,");
            std::string wide;
            for (const ReportPage& p : BuildLandscapeSummary(t.Words(), SummaryHeadingOf(t.settings), data))
                for (int i = 1; i <= 4; ++i) wide += At(Texts(p), "tsuki" + std::to_string(i)) + ",";
            // The landscape sections together must show the same twelve months as the portrait
            // rows.
            EXPECT_EQ(wide, months);
            // The index that equals the party count is the total column, checked against the
            // slot-by-slot sum of all parties.
            for (size_t i = 0; i <= y.columns.size(); ++i) {
                const bool last = i == y.columns.size();
                // The column letter follows the party's position; the years here have at most
                // three columns, so the five letters are enough.
                const std::string letter(1, "abcde"[i]);
                EXPECT_EQ(At(page, "hito" + std::to_string(i + 1)), last ? "年合計" : y.columns[i].name);
                const std::array<int64_t, 37> want = last ? total : Slots(y.columns[i]);
                for (size_t s = 0; s < 37; ++s)
                    EXPECT_EQ(At(page, letter + std::to_string(s)), StrForm(want[s])) << letter << s;
            }
        }
    }
}
