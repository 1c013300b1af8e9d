/*
 * Checks how journal lines become month totals: a 37-slot array whose slot 0 is the opening
 * balance and whose slots 3k-2, 3k-1 and 3k are fiscal month k's first amount column, second
 * amount column and closing balance, so slot 36 is the year-end balance. ComputeMonthTotals is
 * driven directly with line figures, a closing-day number from ClosingDayNumber and a
 * FiscalPeriod. BuildMonthTotals and BuildSummaryData read the same figures out of a JournalTestDb
 * for one party or for every party, once per journal side. Each month-end balance is the previous
 * one plus the first column minus the second.
 */
#include "JournalTestDb.h"

#include "ledger/common/LedgerErrors.h"
#include "ledger/journal/MonthTotals.h"
#include "support/FiscalColumnCases.h"

#include <gtest/gtest.h>

using namespace nv;
using nvtest::JournalTestDb;

namespace {

// Runs each TEST_P once with Purchases and once with Sales, as instantiated below.
class MonthTotalsBothSides : public ::testing::TestWithParam<JournalSide> {};

FiscalPeriod Period(const JournalTestDb& t)
{
    return FiscalPeriod::From(t.settings);
}

// Fiscal month of a single line with the given closing day.
int MonthOfLine(const FiscalPeriod& p, const char* closing, LineDate d)
{
    // The one line puts 1 in the first amount column, so its month is the k whose slot 3k-2 holds
    // 1; 0 is returned when the line lands in no column.
    MonthTotals m = ComputeMonthTotals({{d, 1, {}, {}}}, ClosingDayNumber(closing), p);
    for (int k = 1; k <= 12; ++k)
        if (m[static_cast<size_t>(3 * k - 2)] == 1) return k;
    return 0;
}

} // namespace

TEST(MonthTotals, ClosingDays)
{
    struct {
        const char* text;
        int day;
    } rows[] = {
        {"随時", 31}, {"末日", 31},     {"月末", 31}, {"２５日", 25}, {"２０日", 20},   {"１５日", 15},
        {"１０日", 10}, {"５日", 5},     {"２０日    ", 20}, {"２０日　", 20}, {"20日", 31}, {"", 31},
        {" ２０日", 31}, {"２０日 　", 20},
    };
    // Trailing half- or full-width spaces are dropped, but half-width digits, an empty text and a
    // leading space all fall back to 31.
    for (auto& r : rows) EXPECT_EQ(ClosingDayNumber(r.text), r.day) << r.text;
}

TEST(MonthTotals, MonthsFollowTheClosingDayAndWholeDates)
{
    FiscalPeriod year = FiscalPeriod::Of({2005, 4, 1}, {2006, 3, 31});
    // With closing day 20 in an April-to-March year, 4/20 closes month 1 and 4/21 opens month 2,
    // while the twelfth month takes every day up to 3/31, so 3/25 lands there.
    EXPECT_EQ(MonthOfLine(year, "２０日", {2005, 4, 20}), 1);
    EXPECT_EQ(MonthOfLine(year, "２０日", {2005, 4, 21}), 2);
    EXPECT_EQ(MonthOfLine(year, "２０日", {2006, 3, 25}), 12);
    EXPECT_EQ(MonthOfLine(year, "末日", {2006, 3, 1}), 12);
    // A year starting 4/16: with closing day 20, both 3/25 and 4/10 fall in month 12, which runs
    // to the year's last day 4/15; with month end, 4/30 is month 1 and 6/1 month 2.
    FiscalPeriod mid = FiscalPeriod::Of({2005, 4, 16}, {2006, 4, 15});
    EXPECT_EQ(MonthOfLine(mid, "２０日", {2006, 3, 25}), 12);
    EXPECT_EQ(MonthOfLine(mid, "２０日", {2006, 4, 10}), 12);
    EXPECT_EQ(MonthOfLine(mid, "末日", {2005, 4, 30}), 1);
    EXPECT_EQ(MonthOfLine(mid, "末日", {2005, 5, 1}), 1);   // the first column runs to 5/31
    EXPECT_EQ(MonthOfLine(mid, "末日", {2005, 6, 1}), 2);
}

TEST(MonthTotals, OpeningAndBalancesCarryFromMonthToMonth)
{
    FiscalPeriod year = FiscalPeriod::Of({2005, 4, 1}, {2006, 3, 31});
    // A line holding only a balance sets the opening and every month-end balance to it.
    MonthTotals alone = ComputeMonthTotals({{{2005, 4, 1}, {}, {}, -5000}}, 31, year);
    for (size_t k = 0; k <= 12; ++k) EXPECT_EQ(alone[3 * k], -5000) << k;
    // The opening is backed out of the first line, 50000 - 10000 + 4000 = 44000, so the line's own
    // balance reappears at the year end.
    MonthTotals both = ComputeMonthTotals({{{2005, 4, 1}, 10000, 4000, 50000}}, 31, year);
    EXPECT_EQ(both[0], 44000);
    EXPECT_EQ(both[1], 10000);
    EXPECT_EQ(both[2], 4000);
    EXPECT_EQ(both[36], 50000);
    EXPECT_EQ(ComputeMonthTotals({}, 31, year), MonthTotals{});
    // Summing INT64_MAX and 1 in month 1's first column must throw AmountOverflow.
    EXPECT_THROW(ComputeMonthTotals({{{2005, 4, 1}, INT64_MAX, {}, 1}, {{2005, 4, 2}, 1, {}, {}}}, 31, year),
                 AmountOverflow);
}

TEST_P(MonthTotalsBothSides, WorkedExampleClosingAtMonthEnd)
{
    JournalTestDb t(GetParam());
    t.AddParty(7, "山田商店", 120000, "末日");
    t.AddLine(7, {2005, 4, 1, "前期繰越金額", {}, {}, {}, {}, 120000});
    t.AddLine(7, {2005, 4, 30, "a", {}, {}, 10000, {}, 130000});
    t.AddLine(7, {2005, 5, 1, "b", {}, {}, {}, 30000, 100000});
    t.AddLine(7, {2006, 1, 15, "c", {}, {}, 20000, {}, 120000});
    t.AddLine(7, {2006, 3, 2, "d", {}, {}, 8000, {}, 128000});
    // 2006/4/1 is past the year's end and party 8 is another party, so neither of these lines may
    // reach party 7's totals.
    t.AddLine(7, {2006, 4, 1, "outside", {}, {}, 1, {}, 1});
    t.AddLine(8, {2005, 4, 2, "other party", {}, {}, 7, {}, 7});
    PartyMonthTotals r = BuildMonthTotals(t.db, t.Words(), 7, Period(t));
    EXPECT_FALSE(r.NoDataFlag);
    MonthTotals want{};
    // Traced: 4/30 adds 10000 in month 1 (slot 1, balance 130000), 5/1 takes 30000 off in month 2
    // (slot 5), months 2 to 9 end at 100000, 2006/1/15 is month 10 (slot 28), 3/2 is month 12
    // (slot 34), and the year ends at 128000.
    want[0] = 120000;
    want[1] = 10000;
    want[3] = 130000;
    want[5] = 30000;
    for (size_t k = 2; k <= 9; ++k) want[3 * k] = 100000;
    want[28] = 20000;
    want[30] = want[33] = 120000;
    want[34] = 8000;
    want[36] = 128000;
    EXPECT_EQ(r.Totals, want);

    // An unknown party and a party with no lines both report NoDataFlag, the unknown one with
    // all-zero totals.
    PartyMonthTotals missing = BuildMonthTotals(t.db, t.Words(), 99, Period(t));
    EXPECT_TRUE(missing.NoDataFlag);
    EXPECT_EQ(missing.Totals, MonthTotals{});
    t.AddParty(11, "行なし", 0);
    EXPECT_TRUE(BuildMonthTotals(t.db, t.Words(), 11, Period(t)).NoDataFlag);
}

TEST_P(MonthTotalsBothSides, SummaryListsEveryPartyAndSumsInSixtyFourBits)
{
    JournalTestDb t(GetParam());
    // Parties are added out of order and include a negative number; three of them open with
    // 1,500,000,000, so the year's opening of 4,500,000,000 needs more than 32 bits.
    for (int64_t no : {5, 40000, -3, 1, 2}) t.AddParty(no, "取引先" + std::to_string(no), 0);
    for (int64_t no : {1, 2, 5}) t.AddLine(no, {2005, 4, 1, "前期繰越金額", {}, {}, {}, {}, 1500000000});
    t.AddLine(40000, {2005, 6, 1, "x", {}, {}, 100, {}, 100});
    SummaryData s = BuildSummaryData(t.db, t.Words(), Period(t));
    std::vector<int64_t> order;
    for (const SummaryRow& r : s.Rows) order.push_back(r.PartyNo);
    // Rows come in ascending party number, and a party with no lines still gets its row.
    EXPECT_EQ(order, (std::vector<int64_t>{-3, 1, 2, 5, 40000}));
    EXPECT_EQ(s.Rows[0].Name, "取引先-3");
    EXPECT_TRUE(s.Rows[0].Figures.NoDataFlag);
    EXPECT_EQ(s.YearTotals[0], 4500000000 + 0);
    EXPECT_EQ(s.YearTotals[36], 4500000100);
    // The 6/1 line is month 3, so its 100 sits in slot 7; party 40000 has no opening line, so its
    // month 2 balance is 0.
    EXPECT_EQ(s.YearTotals[7], 100);
    EXPECT_EQ(s.Rows[4].Figures.Totals[6], 0);
    EXPECT_EQ(s.Rows[4].Figures.Totals[9], 100);
}

INSTANTIATE_TEST_SUITE_P(Journal, MonthTotalsBothSides,
                         ::testing::Values(JournalSide::Purchases, JournalSide::Sales),
                         [](const auto& info) { return info.param == JournalSide::Sales ? "Sales" : "Purchases"; });

namespace {

struct PeriodCase {
    const char* what;
    LineDate start, end;
    const char* closing;
    std::vector<LineFigures> lines;
    std::vector<std::pair<size_t, int64_t>> slots;   // every other slot 0
};

} // namespace

TEST(MonthTotals, FiscalMonthsAreTheMonthsFromTheStart)
{
    // Slots not listed are expected to be 0. In the first case the 4/16 line with only a balance
    // sets the opening 10000, the 4/16 and 5/15 lines add 3000 to month 1 (balance 13000), and
    // 3/16 to 4/15 form month 12, which ends at 16700 + 4000 - 500 = 20200.
    const PeriodCase cases[] = {
        {"start 16th, closing 15th: twelve whole closing periods, the last from 3/16 to the year's end",
         {2005, 4, 16},
         {2006, 4, 15},
         "１５日",
         {{{2005, 4, 16}, {}, {}, 10000},
          {{2005, 4, 16}, 1000, {}, {}},
          {{2005, 5, 15}, 2000, {}, {}},
          {{2005, 5, 16}, 3000, {}, {}},
          {{2006, 3, 15}, 700, {}, {}},
          {{2006, 3, 16}, 4000, {}, {}},
          {{2006, 4, 15}, {}, 500, {}}},
         {{0, 10000}, {1, 3000}, {3, 13000}, {4, 3000}, {6, 16000}, {9, 16000}, {12, 16000}, {15, 16000},
          {18, 16000}, {21, 16000}, {24, 16000}, {27, 16000}, {30, 16000}, {31, 700}, {33, 16700}, {34, 4000},
          {35, 500}, {36, 20200}}},
        {"start 21st, closing 20th",
         {2005, 4, 21},
         {2006, 4, 20},
         "２０日",
         {{{2005, 4, 21}, {}, {}, 0},
          {{2005, 4, 21}, 1000, {}, {}},
          {{2005, 5, 20}, 100, {}, {}},
          {{2005, 5, 21}, 200, {}, {}},
          {{2006, 2, 21}, 300, {}, {}},
          {{2006, 3, 20}, 400, {}, {}},
          {{2006, 3, 21}, 500, {}, {}},
          {{2006, 4, 20}, 600, {}, {}}},
         {{1, 1100}, {3, 1100}, {4, 200}, {6, 1300}, {9, 1300}, {12, 1300}, {15, 1300}, {18, 1300}, {21, 1300},
          {24, 1300}, {27, 1300}, {30, 1300}, {31, 700}, {33, 2000}, {34, 1100}, {36, 3100}}},
        {"start 1st, closing 20th: 4/20 in month 1, 4/25 in month 2, the last month to 3/31",
         {2005, 4, 1},
         {2006, 3, 31},
         "２０日",
         {{{2005, 4, 1}, {}, {}, 500},
          {{2005, 4, 20}, 10, {}, {}},
          {{2005, 4, 25}, 20, {}, {}},
          {{2006, 2, 21}, 30, {}, {}},
          {{2006, 3, 31}, 40, {}, {}}},
         {{0, 500}, {1, 10}, {3, 510}, {4, 20}, {6, 530}, {9, 530}, {12, 530}, {15, 530}, {18, 530}, {21, 530},
          {24, 530}, {27, 530}, {30, 530}, {33, 530}, {34, 70}, {36, 600}}},
        {"start 1st, month end: the last line in month 5 carries to the year's end",
         {2005, 4, 1},
         {2006, 3, 31},
         "末日",
         {{{2005, 4, 1}, {}, {}, 100}, {{2005, 8, 31}, 50, {}, {}}},
         {{0, 100}, {3, 100}, {6, 100}, {9, 100}, {12, 100}, {13, 50}, {15, 150}, {18, 150}, {21, 150}, {24, 150},
          {27, 150}, {30, 150}, {33, 150}, {36, 150}}},
        {"only the carry-forward line, of 0: every balance 0", {2005, 4, 1}, {2006, 3, 31}, "末日",
         {{{2005, 4, 1}, {}, {}, 0}}, {}},
        {"a hand-made year of thirteen months: its last April in the twelfth column, its first in the first",
         {2026, 4, 1},
         {2027, 4, 30},
         "末日",
         {{{2026, 4, 1}, {}, {}, 1000},
          {{2026, 4, 10}, 100, {}, {}},
          {{2027, 3, 5}, 200, {}, {}},
          {{2027, 4, 15}, 300, {}, {}}},
         {{0, 1000}, {1, 100}, {3, 1100}, {6, 1100}, {9, 1100}, {12, 1100}, {15, 1100}, {18, 1100}, {21, 1100},
          {24, 1100}, {27, 1100}, {30, 1100}, {31, 200}, {33, 1300}, {34, 300}, {36, 1600}}},
    };
    // Each case builds its period with FiscalPeriod::Of, so no database is needed; in the
    // thirteen-month case 2027/3/5 lands in month 11 (slot 31) and 2027/4/15 in month 12 (slot
    // 34).
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.what);
        const FiscalPeriod period = FiscalPeriod::Of(c.start, c.end);
        MonthTotals want{};
        for (auto [slot, value] : c.slots) want[slot] = value;
        EXPECT_EQ(ComputeMonthTotals(c.lines, ClosingDayNumber(c.closing), period), want);
    }
}

// Each column takes the lines of its own first to last day, as the
// register's closing day and the year make them.
TEST_P(MonthTotalsBothSides, ColumnsCountBackFromTheYearsLastDay)
{
    // A fresh database for each case, since each case sets its own fiscal year and closing day
    // before the party is added.
    for (const nvtest::FiscalColumnCase& c : nvtest::FiscalColumnCases()) {
        SCOPED_TRACE(c.what);
        JournalTestDb t(GetParam());
        t.SetFiscal(c.start.year, c.start.month, c.start.day, c.end.year, c.end.month, c.end.day);
        t.AddParty(3, "締日商店", 5000, c.closing);
        t.AddLine(3, {c.start.year, c.start.month, c.start.day, "前期繰越金額", {}, {}, {}, {}, 5000});
        MonthTotals want{};
        want[0] = 5000;
        for (size_t k = 1; k <= 12; ++k) {
            const nvtest::ColumnDays& col = c.columns[k - 1];
            // Each column gets one line on its first day in the first amount column and one on its
            // last day in the second, so a day given to the wrong column shifts an amount into a
            // neighbouring month.
            t.AddLine(3, {col.first.year, col.first.month, col.first.day, "初日", {}, {}, int64_t(10000 * k + 1)});
            t.AddLine(3, {col.last.year, col.last.month, col.last.day, "末日", {}, {}, {}, int64_t(300 + k)});
            want[3 * k - 2] = int64_t(10000 * k + 1);
            want[3 * k - 1] = int64_t(300 + k);
            // The later lines carry no balance, so the expected month-end balances come from the
            // amounts alone: for k = 1, 5000 + 10001 - 301 = 14700.
            want[3 * k] = want[3 * k - 3] + want[3 * k - 2] - want[3 * k - 1];
        }
        EXPECT_EQ(BuildMonthTotals(t.db, t.Words(), 3, Period(t)).Totals, want);
    }
}

TEST_P(MonthTotalsBothSides, ATotalTooLargeNamesItsParty)
{
    // Amounts no total could add are past what a line may hold: refused with
    // the party and the line that holds them, as the journal refuses them.
    JournalTestDb t(GetParam());
    // The party label in the message is the PartyNo column word with its last two bytes cut off.
    const std::string no = t.Words().PartyNo;
    const std::string party = no.substr(0, no.size() - 2);
    // Returns the text of the Failure that BuildSummaryData throws, or "no error" when it returns
    // normally.
    auto message = [&] {
        try {
            BuildSummaryData(t.db, t.Words(), Period(t));
        } catch (const Failure& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    auto said = [&](const std::string& who, const char* line) {
        return who + " の帳簿に、扱える範囲を超える" + t.Words().Amount +
               "が記録されています。\n" + line + "「大口」の" + t.Words().Amount +
               " 5,000,000,000,000,000,000\n(扱える範囲: -2,147,483,648 から 2,147,483,647)\nこの行の" +
               t.Words().Amount + "を正しい金額に訂正するか、行を削除してください。";
    };
    t.AddParty(1, "山田商店", 0);
    t.AddLine(1, {2005, 6, 1, "大口", {}, {}, 5000000000000000000, {}, 0});
    t.AddParty(2, "丸山商店", 0);
    t.AddLine(2, {2005, 6, 1, "大口", {}, {}, 5000000000000000000, {}, 0});
    // Parties 1 and 2 both hold the oversized amount, and only party 1 is named, with its first
    // line.
    EXPECT_EQ(message(), said(party + " 1 山田商店", "1行目 2005/6/1"));
    t.AddParty(8, "伊藤屋", 0);
    t.AddLine(8, {2005, 6, 1, "小口", {}, {}, 100, {}, 0});
    t.AddLine(8, {2005, 6, 2, "大口", {}, {}, 5000000000000000000, {}, 0});
    t.db.Execute("DELETE FROM \"" + std::string(t.Words().LineTable) + "\" WHERE \"" + no + "\" < 8");
    EXPECT_EQ(message(), said(party + " 8 伊藤屋", "2行目 2005/6/2"));
}
