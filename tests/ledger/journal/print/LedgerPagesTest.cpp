// The ledger's pages as a pure function of the balanced lines.
#include "ledger/journal/print/LedgerPages.h"

#include "PrintFixture.h"

using namespace nv;
using namespace nvtest;

namespace {

// Party 7 as the ledger's header reads it, its name and closing day padded to the widths the
// record holds.
PartyRecord Party7()
{
    PartyRecord p;
    p.PartyNo = 7;
    p.Name = FixedText("山田商店", 50);
    p.ClosingDay = FixedText("末日", 10);
    return p;
}

// Builds the report with the print name 山田 for Party7; the side picks only the words, so purchases
// are the default.
LedgerReport Ledger(const std::vector<JournalLine>& lines, JournalSide side = JournalSide::Purchases)
{
    return BuildLedgerReport(WordsOf(side), FixedText("山田", 20), Party7(), lines);
}

} // namespace

TEST(LedgerPages, PageCountsFollowThirtyOneThenThirtyLines)
{
    // The first page holds 31 lines and each later page 30: 62 lines are 31 + 30 + 1, so 3 pages,
    // and 3001 lines are 31 + 99 × 30, so 100.
    const struct { size_t lines; int pages; } cases[] = {
        {0, 0}, {1, 1}, {31, 1}, {32, 2}, {61, 2}, {62, 3}, {91, 3}, {92, 4}, {3001, 100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LedgerPageCount(c.lines), c.pages) << c.lines;
        if (c.lines == 0) continue;
        // PurchaseLines adds the carry-forward line to its purchases, so asking for n − 1
        // purchases gives n lines.
        std::vector<JournalLine> lines = PurchaseLines(static_cast<int>(c.lines) - 1);
        LedgerReport r = Ledger(lines);
        ASSERT_EQ(static_cast<int>(r.Pages.size()), c.pages) << c.lines;
        // Only the last page's ページ field is checked, and it must equal the page count.
        EXPECT_EQ(At(Texts(r.Pages.back()), "ページ"), std::to_string(c.pages));
    }
}

TEST(LedgerPages, ThreePagesOfTheWorkedExample)
{
    // 62 lines: 31 on page 1, 30 on page 2 and 1 on page 3.
    LedgerReport r = Ledger(PurchaseLines(61));
    ASSERT_EQ(r.Pages.size(), 3u);
    std::map<std::string, std::string> header;
    for (const FieldWrite& w : r.Header) header[w.Name] = w.Value.ToString();
    EXPECT_EQ(header["nen"], "2005");
    EXPECT_EQ(header["ＮＯ"], "7");
    // The field names are the sales ones; on the purchase side only the heading texts change.
    EXPECT_EQ(header["売上金額"], "仕 入 金 額");
    EXPECT_EQ(header["受入金額"], "支 払 金 額");
    EXPECT_EQ(header["印刷名"], FixedText("山田", 20));

    auto p1 = Texts(r.Pages[0]), p2 = Texts(r.Pages[1]), p3 = Texts(r.Pages[2]);
    // Row 32 is each page's foot, with the amount total so far and the last balance, and row 1 of
    // a later page repeats it as 前葉ヨリ繰越し. The month shows again only where it changes: page 2's
    // row 12 holds the 41st purchase, the first in May. Line balances carry a leading space and
    // carried figures do not.
    const struct { std::map<std::string, std::string>* page; const char* name; const char* text; } expected[] = {
        {&p1, "zandaka1", " 100000"}, {&p1, "hinmei1", "前期繰越金額"}, {&p1, "tsuki1", "4"}, {&p1, "tsuki2", "4"},
        {&p1, "tsuki3", ""}, {&p1, "zandaka31", " 130000"}, {&p1, "hinmei32", "次葉へ繰り越し"},
        {&p1, "uriage32", "30000"}, {&p1, "zandaka32", "130000"}, {&p1, "ページ", "1"},
        {&p2, "hinmei1", "前葉ヨリ繰越し"}, {&p2, "uriage1", "30000"}, {&p2, "zandaka1", "130000"},
        {&p2, "tsuki1", ""}, {&p2, "hi1", ""}, {&p2, "suuryou1", ""}, {&p2, "tanka1", ""}, {&p2, "kashi1", ""},
        {&p2, "tsuki2", "4"}, {&p2, "tsuki3", ""}, {&p2, "tsuki11", ""}, {&p2, "tsuki12", "5"}, {&p2, "tsuki13", ""},
        {&p2, "uriage32", "60000"}, {&p2, "zandaka32", "160000"}, {&p2, "ページ", "2"},
        {&p3, "zandaka1", "160000"}, {&p3, "zandaka2", " 161000"}, {&p3, "tsuki2", "5"}, {&p3, "hinmei3", ""},
        {&p3, "zandaka3", ""}, {&p3, "uriage31", ""}, {&p3, "hinmei32", "次葉へ繰り越し"},
        {&p3, "uriage32", "61000"}, {&p3, "zandaka32", "161000"}, {&p3, "ページ", "3"},
    };
    for (const auto& e : expected) EXPECT_EQ(At(*e.page, e.name), e.text) << e.name;
}

// The first line is given quantity, price and 貸, which must not reach page 2's carried row.
TEST(LedgerPages, CarriedRowDoesNotRepeatTheFirstLineOfThePageBefore)
{
    std::vector<JournalLine> lines = PurchaseLines(40);
    lines.front().Quantity = 3;
    lines.front().UnitPrice = 7;
    lines.front().DebitCredit = "貸";
    LedgerReport r = Ledger(lines);
    ASSERT_EQ(r.Pages.size(), 2u);
    auto p1 = Texts(r.Pages[0]), p2 = Texts(r.Pages[1]);
    EXPECT_EQ(At(p1, "suuryou1"), "3");
    EXPECT_EQ(At(p1, "kashi1"), "貸");
    // The driver never clears fields between ledger pages, so the row is cleared here.
    EXPECT_EQ(At(p2, "suuryou1"), "");
    EXPECT_EQ(At(p2, "tanka1"), "");
    EXPECT_EQ(At(p2, "kashi1"), "");
}

TEST(LedgerPages, BalancesInStrFormTotalsAsNumbersPast32BitsAsText)
{
    // Only the carry-forward line, with a balance of −500: a negative balance has no leading
    // space, while 0 keeps one.
    std::vector<JournalLine> lines = PurchaseLines(0, -500);
    JournalLine big = lines.front();
    big.Item = "大口";
    big.Amount = 3'000'000'000;
    big.Balance = 2'999'999'500;
    lines.push_back(big);
    JournalLine zero = big;
    zero.Amount.reset();
    zero.Settlement = 2'999'999'500;
    zero.Balance = 0;
    lines.push_back(zero);
    LedgerReport r = Ledger(lines);
    auto p = Texts(r.Pages[0]);
    EXPECT_EQ(At(p, "zandaka1"), "-500");
    EXPECT_EQ(At(p, "zandaka2"), " 2999999500");
    EXPECT_EQ(At(p, "zandaka3"), " 0");
    EXPECT_EQ(At(p, "uriage2"), "3000000000");
    // 3,000,000,000 and 2,999,999,500 are past the largest 32-bit value, 2,147,483,647, so the
    // foot totals are written as digits; the balance of 0 goes as a Long.
    EXPECT_EQ(At(p, "uriage32"), "3000000000");
    EXPECT_EQ(At(p, "ukeire32"), "2999999500");
    EXPECT_EQ(At(p, "zandaka32"), "0");
    // Kinds as the control receives them: a Long that fits, digits that do not.
    for (const FieldWrite& w : r.Pages[0].Writes) {
        if (w.Name == "uriage32") { EXPECT_EQ(w.Value.Vt(), VT_BSTR); }
        if (w.Name == "ukeire32") { EXPECT_EQ(w.Value.Vt(), VT_BSTR); }
        if (w.Name == "zandaka32") { EXPECT_EQ(w.Value.Vt(), VT_I4); }
    }
}

TEST(LedgerPages, NullFiguresLeaveTheirObjectsEmpty)
{
    // Clearing the item, quantity and 貸借 of one line must blank only those cells; its unit price
    // still prints.
    std::vector<JournalLine> lines = PurchaseLines(1);
    lines[1].Item.reset();
    lines[1].Quantity.reset();
    lines[1].DebitCredit = "";
    auto p = Texts(Ledger(lines).Pages[0]);
    EXPECT_EQ(At(p, "hinmei2"), "");
    EXPECT_EQ(At(p, "suuryou2"), "");
    EXPECT_EQ(At(p, "kashi2"), "");
    EXPECT_EQ(At(p, "tanka2"), "1000");
}

TEST(LedgerPages, SalesHeadings)
{
    // The sales side swaps the heading texts, and the party's name stays padded to 50.
    LedgerReport r = Ledger(PurchaseLines(1), JournalSide::Sales);
    std::map<std::string, std::string> header;
    for (const FieldWrite& w : r.Header) header[w.Name] = w.Value.ToString();
    EXPECT_EQ(header["売上金額"], "売 上 金 額");
    EXPECT_EQ(header["受入金額"], "受 入 金 額");
    EXPECT_EQ(header["氏名"], FixedText("山田商店", 50));
}

TEST(LedgerPages, NoLinesNoPages)
{
    // No lines give neither pages nor header writes, so nothing reaches the control.
    LedgerReport r = Ledger({});
    EXPECT_TRUE(r.Pages.empty());
    EXPECT_TRUE(r.Header.empty());
}

// A figure is named for a person: book, party, page, row, column, figure.
TEST(LedgerPages, FigureNamesSayPartyPageRowAndColumn)
{
    std::vector<JournalLine> lines = PurchaseLines(40);
    // Only the amount changes; the balances stay as built, so page 2's foot still reads 140,000,
    // the carry of 100,000 plus 40 purchases of 1,000.
    lines[35].Amount = 2'147'483'647;
    for (JournalSide side : {JournalSide::Purchases, JournalSide::Sales}) {
        const LedgerReport r = Ledger(lines, side);
        const std::string party = std::string(WordsOf(side).PartyNo) + " 7 山田商店 の ";
        const std::string book = side == JournalSide::Purchases ? "仕入帳 " : "売上帳 ";
        const std::string amount = WordsOf(side).Amount;
        // Names read book, party number and name, page, row, column heading, then the figure with
        // thousands separators.
        EXPECT_EQ(LedgerFigureName(WordsOf(side), Party7(), r.Pages[0], "uriage5"),
                  book + party + "1頁 5行目 " + amount + " 1,000");
        EXPECT_EQ(LedgerFigureName(WordsOf(side), Party7(), r.Pages[1], "uriage6"),
                  book + party + "2頁 6行目 " + amount + " 2,147,483,647");
        EXPECT_EQ(LedgerFigureName(WordsOf(side), Party7(), r.Pages[1], "zandaka32"),
                  book + party + "2頁 32行目 差引残高 140,000");
    }
}
