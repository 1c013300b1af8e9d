/*
 * Exercises JournalBook against a JournalTestDb seeded with journal lines, mostly once for the
 * purchases side and once for the sales side through the BothSides parameter. Each test seeds
 * lines per party number and builds a book from t.Entry(party, carry-forward). It then runs
 * OpenPass or SearchPeriod, edits cells, rebalances or saves, and compares in-memory lines, stored
 * balances and whole-database dumps. A dump taken before an action is the check that a refused or
 * no-op action wrote nothing. Refusals surface as JournalError, whose text names the column or
 * figure involved.
 */
#include "JournalTestDb.h"

#include "ledger/journal/JournalBook.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

using namespace nv;
using nvtest::Balances;
using nvtest::JournalTestDb;
using nvtest::LineSpec;

namespace {

// Each TEST_P runs once per JournalSide; the instantiation further down names the runs Purchases
// and Sales.
class BothSides : public ::testing::TestWithParam<JournalSide> {};

// The worked example: carry-forward, price times quantity (half to even), a
// payment beside a price, a January line, a line without 品名 that is kept.
void AddWorkedExample(JournalTestDb& t)
{
    // LineSpec fields are year, month, day, item, quantity, unit price, amount, settlement,
    // balance. The party-8 line shows that a pass over party 7 leaves another party's rows alone.
    t.AddLine(7, {2005, 4, 1, "前期繰越金額", {}, {}, {}, {}, 120000});
    t.AddLine(7, {2005, 4, 12, "ボルト", 36, 250});
    t.AddLine(7, {2005, 4, 30, "支払", {}, {}, {}, 50000});
    // 2 x 1250.25 is 2500.5, which half-to-even rounding takes to 2500 rather than 2501.
    t.AddLine(7, {2005, 5, 10, "ナット", 2, 1250.25});
    // This line has both an amount of 2 x 1500 = 3000 and a settlement of 400, so the balance
    // moves by 2600.
    t.AddLine(7, {2005, 5, 31, "座金", 2, 1500, {}, 400});
    t.AddLine(7, {2006, 1, 20, "鋼材", {}, {}, 15000, 5000});
    t.AddLine(7, {2006, 3, 31, nullptr, {}, {}, {}, 10000});
    t.AddLine(8, {2005, 4, 1, "前期繰越金額", {}, {}, {}, {}, 999});
}

// Traced from the lines above: 120000, +9000 (36 x 250), -50000, +2500, +3000-400, +15000-5000,
// -10000.
const std::vector<int64_t> kWorkedBalances{120000, 129000, 79000, 81500, 84100, 94100, 84100};

} // namespace

TEST_P(BothSides, OpenPassBalancesTheWorkedExampleAndASecondPassWritesNothing)
{
    JournalTestDb t(GetParam());
    AddWorkedExample(t);
    nvtest::StatusLog status;
    // The StatusLog collects, in order, the status texts the book posts while it works.
    JournalBook book(t.db, t.Entry(7, 120000), &status);
    // An empty string from OpenPass means there is no message for the user.
    EXPECT_EQ(book.OpenPass(), "");
    EXPECT_EQ(Balances(book), kWorkedBalances);
    EXPECT_EQ(book.Lines()[1].Amount, 9000);
    EXPECT_EQ(book.Lines()[3].Amount, 2500);
    EXPECT_EQ(book.Lines()[4].Amount, 3000);
    // Stored balances match the in-memory ones, and party 8's lone line keeps its 999.
    EXPECT_EQ(t.StoredBalances(7), kWorkedBalances);
    EXPECT_EQ(t.StoredBalances(8), (std::vector<int64_t>{999}));
    EXPECT_EQ(status.texts, (std::vector<std::string>{kStatusWorking, kStatusSearchDone, kStatusWorking,
                                                      kStatusWorkDone}));
    // After the pass the book offers a new, not-yet-stored line dated like the last line, here
    // 2006/3.
    ASSERT_TRUE(book.NewLine());
    EXPECT_EQ(book.NewLine()->Month, 3);
    EXPECT_EQ(book.NewLine()->Year, 2006);

    // The second book opens on balances that already stand. Neither its opening pass nor an
    // explicit CalcRunningBalance may rewrite a row, so the dump, row ids included, must not
    // change.
    auto before = t.Dump();
    JournalBook again(t.db, t.Entry(7, 120000));
    again.OpenPass();
    EXPECT_EQ(Balances(again), kWorkedBalances);
    EXPECT_EQ(again.CalcRunningBalance(), "");
    EXPECT_FALSE(again.Dirty());
    EXPECT_EQ(t.Dump(), before);   // same row ids: nothing was written
}

TEST_P(BothSides, RecomputeAddsTheCarryForwardBeforeARealFirstLine)
{
    JournalTestDb t(GetParam());
    // The only line is a purchase of 5000 with a stored balance of 0 and no carry-forward line
    // before it.
    t.AddLine(9, {2005, 4, 5, "仕入", {}, {}, 5000, {}, 0});
    JournalBook book(t.db, t.Entry(9, 30000));
    book.OpenPass();
    EXPECT_EQ(Balances(book), (std::vector<int64_t>{0}));   // the opening pass leaves the first line
    // CalcRunningBalance inserts a 繰越金額 line on day 1 carrying the entry's 30000, then runs 30000
    // + 5000 = 35000 on the stored rows.
    book.CalcRunningBalance();
    ASSERT_EQ(book.Lines().size(), 2u);
    EXPECT_EQ(book.Lines()[0].Item, "繰越金額");
    EXPECT_EQ(book.Lines()[0].Day, 1);
    EXPECT_EQ(book.Lines()[1].Day, 5);
    EXPECT_EQ(book.Lines()[1].Amount, 5000);
    EXPECT_EQ(t.StoredBalances(9), (std::vector<int64_t>{30000, 35000}));

    // A carry-forward line of balance 0 takes the party's amount instead.
    t.AddLine(10, {2005, 4, 2, "繰越金額"});
    // A stored carry-forward line on day 2 with balance 0 is filled with the party's 700 and moved
    // to day 1, giving 700, then 700 + 100 = 800.
    t.AddLine(10, {2005, 4, 5, "仕入", {}, {}, 100});
    JournalBook other(t.db, t.Entry(10, 700));
    other.OpenPass();
    other.CalcRunningBalance();
    EXPECT_EQ(t.StoredBalances(10), (std::vector<int64_t>{700, 800}));
    EXPECT_EQ(other.Lines()[0].Item, "繰越金額");
    EXPECT_EQ(other.Lines()[0].Day, 1);
}

TEST_P(BothSides, OnlyWhollyEmptyLinesAreDropped)
{
    JournalTestDb t(GetParam());
    t.AddLine(7, {2005, 4, 1, "前期繰越金額", {}, {}, {}, {}, 100});
    // The 4/2 and 4/4 lines hold only a date and are dropped. The 4/3 line has no item, but 2 x 10
    // gives it an amount of 20, so it is kept and the balances are 100, 120.
    t.AddLine(7, {2005, 4, 2});
    t.AddLine(7, {2005, 4, 3, nullptr, 2, 10});
    t.AddLine(7, {2005, 4, 4});
    JournalBook book(t.db, t.Entry(7, 100));
    book.OpenPass();
    EXPECT_EQ(t.StoredBalances(7), (std::vector<int64_t>{100, 120}));
}

TEST_P(BothSides, NoLineShowsTheMessageWritesNothingAndOffersALine)
{
    JournalTestDb t(GetParam());
    // The only line is dated 2005/3/31, outside the period searched, so the party has no
    // carry-forward line in it.
    t.AddLine(7, {2005, 3, 31, "前期", {}, {}, {}, {}, 5});
    auto before = t.Dump();
    nvtest::StatusLog status;
    JournalBook book(t.db, t.Entry(7, 0), &status);
    EXPECT_EQ(book.OpenPass(), kNoCarryForwardMessage);
    std::vector<std::string> shown{kStatusWorking, kStatusSearchDone, kStatusWorking, kStatusWorkDone};
    // On the sales side the second working status is not posted, so the expected list loses its
    // third entry.
    if (GetParam() == JournalSide::Sales) shown.erase(shown.begin() + 2);
    EXPECT_EQ(status.texts, shown);
    // The balance pass refuses with the same message, and the dump shows it wrote nothing.
    EXPECT_EQ(book.CalcRunningBalance(), kNoCarryForwardMessage);
    EXPECT_EQ(t.Dump(), before);
    // With no line in the period, the offered line takes the party number, the period's first day
    // and DataNo 1.
    ASSERT_TRUE(book.NewLine());
    EXPECT_EQ(book.NewLine()->PartyNo, 7);
    EXPECT_EQ(book.NewLine()->Year, 2005);
    EXPECT_EQ(book.NewLine()->Month, 4);
    EXPECT_EQ(book.NewLine()->Day, 1);
    EXPECT_EQ(book.NewLine()->DataNo, 1);
}

TEST_P(BothSides, NewLinesTakePartyDateAndTheNextDataNoAndYearsFollowMonths)
{
    JournalTestDb t(GetParam());
    t.AddLine(7, {2005, 4, 1, "前期繰越金額", {}, {}, {}, {}, 100, 12});
    t.AddLine(7, {2005, 12, 20, "a", {}, {}, 10, {}, {}, 3});
    JournalBook book(t.db, t.Entry(7, 100));
    book.OpenPass();
    ASSERT_TRUE(book.NewLine());
    // The next DataNo is one past the highest stored, max(12, 3) + 1 = 13, and the offered date
    // follows the last line, 12/20.
    EXPECT_EQ(book.NewLine()->DataNo, 13);
    EXPECT_EQ(book.NewLine()->Month, 12);
    EXPECT_EQ(book.NewLine()->Day, 20);
    EXPECT_EQ(book.Lines().size(), 2u);   // offered, not a line yet
    EXPECT_FALSE(book.Dirty());

    size_t i = book.NewLineIndex();
    // A full-width digit is accepted as a month. January comes after December in this period, so
    // the offered line's year moves to 2006.
    book.SetCell(i, JournalColumn::Month, "１");
    // A date alone makes no line: it is stored once something else is typed.
    EXPECT_EQ(book.Lines().size(), 2u);
    ASSERT_TRUE(book.NewLine());
    EXPECT_EQ(book.NewLine()->Year, 2006);
    EXPECT_FALSE(book.Dirty());
    // Typing an item turns the offered line into a real line, which takes the party number and the
    // year.
    book.SetCell(i, JournalColumn::Item, "一月分");
    EXPECT_EQ(book.Lines().size(), 3u);
    EXPECT_FALSE(book.NewLine());
    EXPECT_EQ(book.Lines()[i].Year, 2006);
    EXPECT_EQ(book.Lines()[i].PartyNo, 7);
    book.SetCell(i, JournalColumn::Amount, "2,000");
    // Enter on the balance cell returns true only on the last line. There it offers the next line,
    // with DataNo 14.
    EXPECT_FALSE(book.EnterOnBalanceCell(0));
    EXPECT_FALSE(book.NewLine());
    EXPECT_TRUE(book.EnterOnBalanceCell(i));
    ASSERT_TRUE(book.NewLine());
    EXPECT_EQ(book.NewLine()->Month, 1);
    EXPECT_EQ(book.NewLine()->DataNo, 14);
    EXPECT_TRUE(book.Save());

    // Dropped without any closing step, then opened again: the January line is
    // in the period with its year.
    JournalBook reopened(t.db, t.Entry(7, 100));
    reopened.OpenPass();
    ASSERT_EQ(reopened.Lines().size(), 3u);
    EXPECT_EQ(reopened.Lines()[2].Item, "一月分");
    EXPECT_EQ(reopened.Lines()[2].Year, 2006);
    // The reopened book's balances are 100, then +10, then +2000 from the typed "2,000".
    EXPECT_EQ(Balances(reopened), (std::vector<int64_t>{100, 110, 2110}));
}

TEST_P(BothSides, TypedCellsAreCheckedAndNamed)
{
    JournalTestDb t(GetParam());
    t.AddLine(7, {2005, 4, 1, "前期繰越金額", {}, {}, {}, {}, 100});
    t.AddLine(7, {2005, 4, 2, "a", 3, 100, 300});
    JournalBook book(t.db, t.Entry(7, 100));
    book.OpenPass();
    // The amount column's name differs between the sides, so it is taken from the test db's words.
    const std::string amount = t.Words().Amount;
    struct {
        JournalColumn column;
        const char* text;
        const char* named;
    } refused[] = {
        {JournalColumn::Quantity, "abc", "数量"},
        {JournalColumn::Quantity, "1e400", "数量"},
        {JournalColumn::UnitPrice, "1e20", amount.c_str()},   // 3 x 1e20, the amount it makes
        {JournalColumn::Amount, "1e400", amount.c_str()},
        {JournalColumn::Amount, "9e18", amount.c_str()},
        {JournalColumn::Day, "31", "日"},
        {JournalColumn::Month, "13", "月"},
        {JournalColumn::Year, "2006", "年"},
        {JournalColumn::Day, "", "日"},
        {JournalColumn::Item, "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一",
         "品名"},
        {JournalColumn::Item, "\xF0\x9F\x98\x80", "品名"},
        {JournalColumn::PartyNo, "8", t.Words().PartyNo},
    };
    // Each refused text must leave the line's figures as they were.
    const JournalLine kept = book.Lines()[1];
    for (auto& r : refused) {
        try {
            book.SetCell(1, r.column, r.text);
            ADD_FAILURE() << r.text;
        } catch (const JournalError& e) {
            // The error text has to contain the name of the refused column.
            EXPECT_NE(std::string(e.what()).find(r.named), std::string::npos) << e.what();
        }
        EXPECT_EQ(book.Lines()[1].Amount, kept.Amount);
        EXPECT_EQ(book.Lines()[1].Quantity, kept.Quantity);
        EXPECT_EQ(book.Lines()[1].Day, kept.Day);
        EXPECT_EQ(book.Lines()[1].Item, kept.Item);
    }
    book.SetCell(1, JournalColumn::Month, "2");
    // With month 2 and year 2006, day 30 makes no valid date and is refused, while 28 is accepted.
    EXPECT_THROW(book.SetCell(1, JournalColumn::Day, "30"), JournalError);   // 2/30
    book.SetCell(1, JournalColumn::Day, "28");
    EXPECT_EQ(book.Lines()[1].Year, 2006);
    // "１２３" is full-width. With the stored unit price of 100, the amount becomes 123 x 100 =
    // 12300.
    book.SetCell(1, JournalColumn::Quantity, "１２３");
    EXPECT_EQ(book.Lines()[1].Quantity, 123.0);
    EXPECT_EQ(book.Lines()[1].Amount, 12300);
    book.SetCell(1, JournalColumn::Quantity, "0");
    EXPECT_EQ(book.Lines()[1].Amount, 12300);   // quantity 0 keeps the typed amount
    // An empty amount clears the value instead of setting zero; a blank unit price does the same.
    book.SetCell(1, JournalColumn::Amount, "");
    EXPECT_FALSE(book.Lines()[1].Amount);
    book.SetCell(1, JournalColumn::UnitPrice, " ");
    EXPECT_FALSE(book.Lines()[1].UnitPrice);
    // 50 characters is the width, taken whole.
    std::string fifty;
    for (int k = 0; k < 50; ++k) fifty += "品";
    // A 51-character item is among the refused texts above, so 50 is the largest accepted.
    book.SetCell(1, JournalColumn::Item, fifty);
    EXPECT_EQ(book.Lines()[1].Item, fifty);
    // Quotes and a semicolon in an item are stored verbatim, as the read-back after Save shows.
    book.SetCell(1, JournalColumn::Item, "'); DROP TABLE 仕入れデータ;--");
    EXPECT_TRUE(book.Save());
    EXPECT_EQ(t.db.QueryValue(std::string("SELECT \"品名\" FROM \"") + t.Words().LineTable + "\" WHERE \"日\" = 28"),
              DbValue(std::string("'); DROP TABLE 仕入れデータ;--")));
}

TEST_P(BothSides, DatesOutsideAShortYearAreRefused)
{
    JournalTestDb t(GetParam());
    // The period runs 2005/7/1 to 2005/12/31, so no year puts March inside it.
    t.SetFiscal(2005, 7, 1, 2005, 12, 31);
    t.AddLine(7, {2005, 7, 1, "前期繰越金額", {}, {}, {}, {}, 100});
    JournalBook book(t.db, t.Entry(7, 100));
    book.OpenPass();
    try {
        book.SetCell(0, JournalColumn::Month, "3");
        ADD_FAILURE();
    } catch (const JournalError& e) {
        EXPECT_STREQ(e.what(), "月: 会計期間 (2005/7/1～2005/12/31) の外の日付です (2005/3/1)。日付は入力前の 7月1日 のままです");   // which year
    }
    // The refused month leaves the line's month at 7.
    EXPECT_EQ(book.Lines()[0].Month, 7);
    // A year from the 16th in a file of an earlier version keeps 10/1-10/15.
    t.SetFiscal(2025, 10, 16, 2026, 9, 31);
    JournalBook mid(t.db, t.Entry(7, 100));
    mid.OpenPass();
    // The offered line gets day 10 and becomes a line by its item. It is expected to land in 2026,
    // inside the period.
    mid.SetCell(mid.NewLineIndex(), JournalColumn::Day, "10");
    mid.SetCell(mid.NewLineIndex(), JournalColumn::Item, "十日分");
    ASSERT_FALSE(mid.Lines().empty());
    EXPECT_EQ(mid.Lines().back().Year, 2026);
    EXPECT_TRUE(mid.Save());
}

TEST_P(BothSides, AFailedSaveWritesNothingAndKeepsTheEdits)
{
    // A save that deletes, updates and inserts, refused at each of its
    // writes in turn: what was written before the refusal goes back too.
    for (const char* refused : {"DELETE", "UPDATE", "INSERT"}) {
        SCOPED_TRACE(refused);
        JournalTestDb t(GetParam());
        AddWorkedExample(t);
        auto before = t.Dump();
        JournalBook book(t.db, t.Entry(7, 120000));
        // One delete, one update and one insert, so the save performs each kind of write.
        book.SearchPeriod();
        book.DeleteLine(3);
        book.SetCell(2, JournalColumn::Item, "直した行");
        book.AppendNewLine();
        book.SetCell(book.NewLineIndex(), JournalColumn::Item, "新しい行");
        // The trigger aborts the named statement kind on the line table, failing the save at that
        // write.
        t.db.Execute(std::string("CREATE TRIGGER refuse BEFORE ") + refused + " ON \"" + t.Words().LineTable +
                     "\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
        EXPECT_THROW(book.Save(), JournalError);
        // After the refusal the dump equals the earlier one. The book still holds its edits and
        // the unsaved new line with RowId 0.
        EXPECT_EQ(t.Dump(), before);
        EXPECT_EQ(book.Lines()[2].Item, "直した行");
        EXPECT_EQ(book.Lines().back().Item, "新しい行");
        EXPECT_EQ(book.Lines().back().RowId, 0);
        EXPECT_TRUE(book.Dirty());
        t.db.Execute("DROP TRIGGER refuse");
        // Once the trigger is dropped, the same book saves.
        EXPECT_TRUE(book.Save());
        EXPECT_NE(t.Dump(), before);
    }
    JournalTestDb t(GetParam());
    AddWorkedExample(t);
    auto before = t.Dump();
    JournalBook book(t.db, t.Entry(7, 120000));
    book.SearchPeriod();
    book.SetCell(2, JournalColumn::Item, "待たされる行");

    // Another connection holds the write lock: busy, then a retry succeeds.
    t.db.SetBusyTimeout(20);
    Database other = Database::Open(t.path);
    other.BeginTrans();
    try {
        book.Save();
        ADD_FAILURE();
    } catch (const JournalError& e) {
        EXPECT_STREQ(e.what(), kBusyMessage);
    }
    other.Rollback();
    EXPECT_EQ(t.Dump(), before);
    EXPECT_TRUE(book.Save());
    EXPECT_FALSE(book.Dirty());
    // Seven lines of party 7 and one of party 8 make 8 rows.
    EXPECT_EQ(t.db.QueryValue(std::string("SELECT count(*) FROM \"") + t.Words().LineTable + "\""),
              DbValue(int64_t{8}));

    // A row changed elsewhere since loading refuses a save that writes it.
    book.SetCell(1, JournalColumn::Item, "x");
    other.Execute(std::string("UPDATE \"") + t.Words().LineTable + "\" SET \"差引残高\" = 1 WHERE \"日\" = 12");
    auto changed = t.Dump();
    try {
        book.Save();
        ADD_FAILURE();
    } catch (const JournalError& e) {
        EXPECT_STREQ(e.what(), kChangedElsewhereMessage);
    }
    // The refused save leaves the other connection's change in place.
    EXPECT_EQ(t.Dump(), changed);
}

TEST_P(BothSides, AFailedSearchShowsNothing)
{
    JournalTestDb t(GetParam());
    AddWorkedExample(t);
    nvtest::StatusLog status;
    JournalBook book(t.db, t.Entry(7, 120000), &status);
    book.SearchPeriod();
    // The worked example holds 7 lines for party 7.
    EXPECT_EQ(book.Lines().size(), 7u);
    // Renaming the line table makes the next search fail.
    t.db.Execute(std::string("ALTER TABLE \"") + t.Words().LineTable + "\" RENAME TO gone");
    EXPECT_THROW(book.OpenPass(), JournalError);
    // A failed search leaves the book with no lines, and the last status text is
    // kStatusSearchFailed.
    EXPECT_TRUE(book.Lines().empty());
    EXPECT_EQ(status.texts.back(), kStatusSearchFailed);
}

// Names each run by its side.
INSTANTIATE_TEST_SUITE_P(Journal, BothSides, ::testing::Values(JournalSide::Purchases, JournalSide::Sales),
                         [](const auto& info) { return info.param == JournalSide::Sales ? "Sales" : "Purchases"; });

TEST(JournalYears, StaleYearsFollowTheirMonthAndLongYearsKeepTheirLines)
{
    JournalTestDb t;
    t.AddLine(7, {2005, 4, 1, "前期繰越金額", {}, {}, {}, {}, 100});
    t.AddLine(7, {2005, 12, 1, "a", {}, {}, 1});
    JournalBook book(t.db, t.Entry(7, 100));
    book.OpenPass();
    size_t i = book.NewLineIndex();
    // The offered line follows 12/1 and becomes a line by its item, so FixLineYears keeps it in
    // 2005.
    book.SetCell(i, JournalColumn::Item, "b");
    book.FixLineYears();
    EXPECT_EQ(book.Lines()[2].Year, 2005);

    // Thirteen months: 2006/4/20 is inside as it stands and keeps its year.
    JournalTestDb longYear;
    // A thirteen-month period from 2005/4/1 to 2006/4/30, so April occurs in both years.
    longYear.SetFiscal(2005, 4, 1, 2006, 4, 30);
    longYear.AddLine(7, {2005, 4, 1, "前期繰越金額", {}, {}, {}, {}, 100});
    // 2006/4/20 already lies inside the period, so the pass keeps its year.
    longYear.AddLine(7, {2006, 4, 20, "a", {}, {}, 1});
    JournalBook lb(longYear.db, longYear.Entry(7, 100));
    lb.OpenPass();
    lb.CalcRunningBalance();
    EXPECT_EQ(lb.Lines()[1].Year, 2006);
    EXPECT_EQ(longYear.StoredBalances(7), (std::vector<int64_t>{100, 101}));
}

TEST(JournalOverflow, StoredFiguresBeyondALineAreRefusedNotWrapped)
{
    JournalTestDb t;
    // INT64_MAX - 5 plus 10 cannot be held, and 1e20 x 5 is far past any figure. Both opening
    // passes throw, and the dump stays unchanged.
    t.AddLine(7, {2005, 4, 1, "前期繰越金額", {}, {}, {}, {}, INT64_MAX - 5});
    t.AddLine(7, {2005, 4, 2, "a", {}, {}, 10});
    t.AddLine(8, {2005, 4, 1, "前期繰越金額", {}, {}, {}, {}, 0});
    t.AddLine(8, {2005, 4, 2, "a", 1e20, 5});
    auto before = t.Dump();
    JournalBook book(t.db, t.Entry(7, 0));
    EXPECT_THROW(book.OpenPass(), JournalError);
    JournalBook big(t.db, t.Entry(8, 0));
    EXPECT_THROW(big.OpenPass(), JournalError);
    EXPECT_EQ(t.Dump(), before);

    // An amount is held where it is typed or computed to what the balances
    // hold; a balance past it is refused at the balance passes in the
    // carry-forward's words. Nothing refused is written, and no line is ever
    // stored holding an amount past the range.
    const std::string beyond = " は入力できる範囲 (-2,147,483,648 から 2,147,483,647) を超えています";
    const std::string balanceBeyond = " が範囲 (-2,147,483,648 から 2,147,483,647) を超えています\n"
                                      "2行目 2005/4/2「a」までの残高です。この行までの金額を見直してください。";
    struct {
        JournalSide side;
        int64_t carry;
        JournalColumn column;   // for 単価, 数量 1200 is typed first
        const char* typed;
        std::string refusal;    // "" : balanced and saved
    } range[] = {
        {JournalSide::Purchases, 0, JournalColumn::Amount, "2147483647", ""},
        {JournalSide::Purchases, 0, JournalColumn::Amount, "-2147483648", ""},
        {JournalSide::Purchases, 0, JournalColumn::Amount, "2147483648", "仕入金額 2,147,483,648" + beyond},
        {JournalSide::Purchases, 0, JournalColumn::Amount, "-2147483649", "仕入金額 -2,147,483,649" + beyond},
        {JournalSide::Purchases, 0, JournalColumn::Settlement, "3000000000", "支払金額 3,000,000,000" + beyond},
        {JournalSide::Purchases, 0, JournalColumn::UnitPrice, "85000000", "仕入金額 102,000,000,000" + beyond},
        {JournalSide::Sales, 0, JournalColumn::Quantity, "1000000000000000", "売上金額 1,200,000,000,000,000,000" + beyond},
        {JournalSide::Sales, 0, JournalColumn::Settlement, "-2147483649", "受入金額 -2,147,483,649" + beyond},
        {JournalSide::Sales, 0, JournalColumn::Balance, "3000000000", "差引残高 3,000,000,000" + beyond},
        {JournalSide::Purchases, 1400, JournalColumn::Amount, "9999999999", "仕入金額 9,999,999,999" + beyond},
        {JournalSide::Purchases, 1400, JournalColumn::Amount, "2147482247", ""},
        {JournalSide::Purchases, -1400, JournalColumn::Amount, "-2147482249", "差引残高 -2,147,483,649" + balanceBeyond},
    };
    // Each case seeds a carry-forward line and a 4/2 line, both with balance r.carry, then types
    // one cell. It then expects either the stored balance carry + typed or the refusal text. For
    // example, 1400 + 2147482247 = 2147483647 is saved, while -1400 + -2147482249 = -2147483649 is
    // refused as a balance.
    for (const auto& r : range) {
        SCOPED_TRACE(r.typed);
        JournalTestDb one(r.side);
        const std::string amounts = std::string(one.Words().Amount) + ", " + one.Words().Settlement;
        one.AddLine(9, {2005, 4, 1, "前期繰越金額", {}, {}, {}, {}, r.carry});
        one.AddLine(9, {2005, 4, 2, "a", {}, {}, 0, {}, r.carry});
        JournalBook book(one.db, one.Entry(9, 0));
        book.OpenPass();
        const auto stored = one.Dump();
        // For unit price, quantity 1200 is typed first (85000000 x 1200 = 102,000,000,000). For
        // quantity, unit price 1200 is typed first.
        if (r.column == JournalColumn::UnitPrice) book.SetCell(1, JournalColumn::Quantity, "1200");
        if (r.column == JournalColumn::Quantity) book.SetCell(1, JournalColumn::UnitPrice, "1200");
        try {
            book.SetCell(1, r.column, r.typed);
            book.CalcRunningBalance();
            const auto figures = one.db.Query("SELECT " + amounts + ", 差引残高 FROM \"" +
                                              one.Words().LineTable + "\" WHERE 日 = 2");
            // Column 2 of the query is 差引残高.
            EXPECT_EQ(figures.at(0).at(2), DbValue(int64_t{r.carry + std::stoll(r.typed)}));
            EXPECT_EQ(r.refusal, "");
        } catch (const JournalError& e) {
            EXPECT_EQ(e.what(), r.refusal);
            // A refusal leaves every stored row untouched.
            EXPECT_EQ(one.Dump(), stored);
            // What was taken of the line is saved, never the amount.
            book.Save();
            // No stored row may hold an amount or settlement past 2,147,483,647 in absolute value.
            EXPECT_EQ(one.db.QueryValue("SELECT count(*) FROM \"" + std::string(one.Words().LineTable) +
                                        "\" WHERE abs(" + one.Words().Amount + ") > 2147483647 OR abs(" +
                                        one.Words().Settlement + ") > 2147483647"),
                      DbValue(int64_t{0}));
        }
    }

    // A book that already holds such a figure (an older one, another
    // program's) says so at open and at the balance button, naming the
    // party, the line and the figure, and what to do; nothing typed is
    // blamed, and nothing is written.
    struct {
        JournalSide side;
        LineSpec line;
        std::string said;   // after the party
    } held[] = {
        {JournalSide::Purchases, {2005, 4, 3, "b", {}, {}, 3000000000},
         "の帳簿に、扱える範囲を超える仕入金額が記録されています。\n"
         "3行目 2005/4/3「b」の仕入金額 3,000,000,000\n"
         "(扱える範囲: -2,147,483,648 から 2,147,483,647)\nこの行の仕入金額を正しい金額に訂正するか、行を削除してください。"},
        {JournalSide::Sales, {2005, 5, 20, nullptr, {}, {}, {}, -2147483649},
         "の帳簿に、扱える範囲を超える受入金額が記録されています。\n"
         "3行目 2005/5/20 の受入金額 -2,147,483,649\n"
         "(扱える範囲: -2,147,483,648 から 2,147,483,647)\nこの行の受入金額を正しい金額に訂正するか、行を削除してください。"},
        {JournalSide::Purchases, {2005, 4, 3, "鋼板", 1200, 85000000},
         "の帳簿に、扱える範囲を超える仕入金額が記録されています。\n"
         "3行目 2005/4/3「鋼板」の仕入金額 102,000,000,000\n"
         "(扱える範囲: -2,147,483,648 から 2,147,483,647)\nこの行の仕入金額を正しい金額に訂正するか、行を削除してください。"},
    };
    // Each case stores a third line that already holds an out-of-range figure, written directly to
    // the db.
    for (const auto& h : held) {
        SCOPED_TRACE(h.said);
        JournalTestDb older(h.side);
        older.AddParty(9, "青葉鉄工", 0);
        older.AddLine(9, {2005, 4, 1, "前期繰越金額", {}, {}, {}, {}, 0});
        older.AddLine(9, {2005, 4, 2, "a", {}, {}, 1000, {}, 1000});
        older.AddLine(9, h.line);
        const auto stored = older.Dump();
        JournalBook opened(older.db, older.Entry(9, 0));
        // The message opens with the side's party word, the number and the name.
        const std::string party = h.side == JournalSide::Purchases ? "仕入先 9 青葉鉄工 " : "売上先 9 青葉鉄工 ";
        // The balance button would make the first line the carry-forward's
        // before it meets the figure: refused, it leaves nothing to save. (It
        // makes no amount of 単価 x 数量: an empty one stays empty.)
        const bool amountHeld = h.line.amount || h.line.settlement;
        // Member-function pointers run the same checks after OpenPass and, when the held figure is
        // an amount or settlement, after CalcRunningBalance too.
        std::vector<std::string (JournalBook::*)()> passes{&JournalBook::OpenPass};
        if (amountHeld) passes.push_back(&JournalBook::CalcRunningBalance);
        for (auto pass : passes) {
            try {
                (opened.*pass)();
                ADD_FAILURE() << "balanced";
            } catch (const JournalError& e) {
                EXPECT_EQ(e.what(), party + h.said);
            }
            // After a refusal the first line is still the stored carry-forward, the book is not
            // dirty, and Save returns false.
            EXPECT_EQ(opened.Lines().front().Item, "前期繰越金額");
            EXPECT_FALSE(opened.Dirty());
            EXPECT_FALSE(opened.Save());
        }
        EXPECT_EQ(older.Dump(), stored);
        // A line holding such an amount takes no edit but its correction.
        if (amountHeld) {
            EXPECT_THROW(opened.SetCell(2, JournalColumn::Item, "c"), JournalError);
        }
    }
}
