/*
 * Tests the year-end carry-forward routines against a fresh ledger database created for each test.
 * The fixture writes parties and journal lines through plain SQL, runs sCarryForward and
 * gsShimebiSet alone or together in one transaction, and reads the results back either line by
 * line in journal order or as a snapshot of all four party and line tables keyed by row id. Most
 * tests compare a snapshot taken before with one taken after, so a failed or repeated run must
 * leave every row exactly as it was. A recording status bar checks the panel texts each run
 * writes.
 */
#include "ledger/common/LedgerSchema.h"
#include "ledger/master/CarryForward.h"
#include "platform/db/DbError.h"
#include "support/TempDir.h"

#include <chrono>
#include <gtest/gtest.h>
#include <map>

using namespace nv;

namespace {

constexpr JournalSide P = JournalSide::Purchases;
constexpr JournalSide S = JournalSide::Sales;
const DbValue N = DbNull;

// Wraps an integer as a DbValue, so the integer literals in lines and expectations compare equal
// to the integers read back from the database.
DbValue I(int64_t v)
{
    return v;
}

// Keeps every status text in order; a write to any panel other than 1 fails the test. Later checks
// expect "データ処理中" and "検索終了" in pairs, one pair per query.
struct RecordingBar : StatusBarPanels {
    std::vector<std::string> texts;
    void SetPanelText(int panel, const std::string& text) override
    {
        EXPECT_EQ(panel, 1);
        texts.push_back(text);
    }
};

// データ数, 年, 月, 日, 品名, amount, settlement, 差引残高
using Line = std::vector<DbValue>;
using Rows = std::map<int64_t, std::vector<DbValue>>;   // by row id
using Snapshot = std::map<std::string, Rows>;

// The eight values follow the column order that Add inserts and LinesFrom selects. Balance
// defaults to null for new-year lines typed without one.
Line L(int64_t dataNo, int64_t y, int64_t m, int64_t d, const char* item, DbValue amount, DbValue settle,
       DbValue balance = DbNull)
{
    return {dataNo, y, m, d, std::string(item), amount, settle, balance};
}

// A carry line as the routine writes it: kCarryLineName, no amount, no settlement, and only the
// balance filled in.
Line Carry(int64_t dataNo, int64_t y, int64_t m, int64_t d, int64_t balance)
{
    return L(dataNo, y, m, d, kCarryLineName, N, N, balance);
}

struct CarryForward : ::testing::Test {
    nvtest::TempDir dir;
    std::string path = dir.file("補助簿DB.MDB");
    Database db;
    CompanySettings settings;
    RecordingBar bar;

    // Each test starts from an empty ledger with the fiscal year 2005/4/1 to 2006/3/31. The two
    // closing days are the texts gsShimebiSet copies to every supplier and customer.
    void SetUp() override
    {
        CreateEmptyLedgerDatabase(path);
        db = OpenLedgerDatabase(path);
        db.Execute("PRAGMA synchronous = OFF");   // test speed only
        SetYear(2005, 4, 1, 2006, 3, 31);
        settings.PurchaseClosingDay = "末日";
        settings.SalesClosingDay = "２０日";
    }

    // Tests that move the year call this after SetUp. Giving an impossible month, as
    // SettingsThatAreNotADateAreRefused does, is how bad settings are tested.
    void SetYear(float sy, float sm, float sd, float ey, float em, float ed)
    {
        settings.StartYear = sy, settings.StartMonth = sm, settings.StartDay = sd;
        settings.EndYear = ey, settings.EndMonth = em, settings.EndDay = ed;
    }

    // Double quotes make the Japanese table and column names usable as SQL identifiers.
    static std::string Q(const char* name) { return std::string("\"") + name + "\""; }

    // The default closing day "２５日" differs from both settings, so a test can see whether
    // gsShimebiSet rewrote it or left it alone.
    void Party(JournalSide side, int64_t no, const char* name, DbValue carry, const char* closing = "２５日")
    {
        const SideWords& w = WordsOf(side);
        db.Execute("INSERT INTO " + Q(w.PartyTable) + " (" + Q(w.PartyNo) + ", " + Q(w.PartyName) +
                       ", \"繰越金額\", \"〆切期日\", \"住所\") VALUES (?, ?, ?, ?, '東京都')",
                   {no, std::string(name), carry, std::string(closing)});
    }

    // The party number goes in front of the line's eight values. 単価 and 借貸 get fixed values, and
    // the new row id is returned.
    int64_t Add(JournalSide side, int64_t party, const Line& l)
    {
        const SideWords& w = WordsOf(side);
        std::vector<DbValue> params{party};
        params.insert(params.end(), l.begin(), l.end());
        db.Execute("INSERT INTO " + Q(w.LineTable) + " (" + Q(w.PartyNo) +
                       ", \"データ数\", \"年\", \"月\", \"日\", \"品名\", " + Q(w.Amount) + ", " + Q(w.Settlement) +
                       ", \"差引残高\", \"単価\", \"借貸\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1.5, '貸')",
                   params);
        return db.LastInsertRowId();
    }

    // A party's lines from the given date on, in journal order.
    std::vector<Line> LinesFrom(JournalSide side, int64_t party, int64_t y, int64_t m, int64_t d)
    {
        const SideWords& w = WordsOf(side);
        // The row-value comparison (年, 月, 日) >= (?, ?, ?) selects lines on or after the date
        // without building a date value. kJournalOrderSql gives the order the journal itself uses.
        return db.Query("SELECT \"データ数\", \"年\", \"月\", \"日\", \"品名\", " + Q(w.Amount) + ", " +
                            Q(w.Settlement) + ", \"差引残高\" FROM " + Q(w.LineTable) + " WHERE " + Q(w.PartyNo) +
                            " = ? AND (\"年\", \"月\", \"日\") >= (?, ?, ?) ORDER BY " + kJournalOrderSql,
                        {party, y, m, d});
    }

    DbValue PartyValue(JournalSide side, int64_t no, const char* column)
    {
        const SideWords& w = WordsOf(side);
        return db.QueryValue("SELECT " + Q(column) + " FROM " + Q(w.PartyTable) + " WHERE " + Q(w.PartyNo) + " = ?",
                             {no});
    }

    // Tables that do not exist are skipped, because one failure case drops 売上げデータ. The rowid is
    // removed from each row and used as the key, so rows compare by content alone.
    Snapshot Snap()
    {
        Snapshot s;
        for (const char* t : {kTableSuppliers, kTableCustomers, kTablePurchases, kTableSales}) {
            if (IsNull(db.QueryValue("SELECT name FROM sqlite_master WHERE name = ?", {std::string(t)}))) continue;
            for (auto& row : db.Query(std::string("SELECT _rowid_, * FROM ") + Q(t))) {
                int64_t id = *IntegerOf(row[0]);
                row.erase(row.begin());
                s[t][id] = row;
            }
        }
        return s;
    }

    // The worked example: a short first year 2004/10/1-2005/3/31, run for
    // the year from 2005/4/1.
    void BuildExample()
    {
        // The example is built inside one transaction and committed, so each test starts with
        // nothing left open.
        Transaction t(db);
        BuildExampleRows();
        t.Commit();
    }

    // Worked balances. Supplier 1 ends 3/31 at 113,400 and already has a booked line on 4/1.
    // Supplier 2's 相殺 line adds and subtracts 5,000, leaving 62,345. Supplier 7 has no lines, only
    // 30,000 registered. Supplier 12 already holds a 4/1 opening of 99,999 that must stay.
    // Customer 1 runs 80,000 + 46,200 − 80,000 + 33,000 + 1,650 = 80,850, and its 4/1 carry line
    // at 0 should be rewritten. Customer 3 has a 2004/3/31 line outside the previous year and ends
    // at −15,000.
    void BuildExampleRows()
    {
        Party(P, 1, "山田商店", I(120000));
        Add(P, 1, L(0, 2004, 10, 1, "前期繰越金額", N, N, I(120000)));
        Add(P, 1, L(1, 2004, 11, 5, "鋼材", I(35000), N, I(155000)));
        Add(P, 1, L(2, 2004, 12, 10, "振込", N, I(50000), I(105000)));
        Add(P, 1, L(3, 2005, 3, 31, "鋼材", I(8400), N, I(113400)));
        Add(P, 1, L(0, 2005, 4, 1, "ボルト", I(10000), N, I(10000)));
        Party(P, 2, "丸山商店", I(0));
        Add(P, 2, L(0, 2004, 10, 1, "前期繰越金額", N, N, I(0)));
        Add(P, 2, L(1, 2005, 1, 20, "板", I(200000), N, I(200000)));
        Add(P, 2, L(2, 2005, 2, 28, "振込", N, I(150000), I(50000)));
        Add(P, 2, L(3, 2005, 3, 15, "釘", I(12345), N, I(62345)));
        Add(P, 2, L(4, 2005, 3, 25, "相殺", I(5000), I(5000), I(62345)));
        Party(P, 7, "上田物産", I(30000));
        Party(P, 12, "北村工業", I(50000));
        Add(P, 12, L(0, 2004, 10, 1, "前期繰越金額", N, N, I(50000)));
        Add(P, 12, L(1, 2005, 2, 1, "部品", I(25000), N, I(75000)));
        Add(P, 12, L(0, 2005, 4, 1, "前期繰越金額", N, N, I(99999)));
        Party(S, 1, "青木商会", I(80000), "末日");
        Add(S, 1, L(0, 2004, 10, 1, "前期繰越金額", N, N, I(80000)));
        Add(S, 1, L(1, 2004, 10, 20, "製品", I(46200), N, I(126200)));
        Add(S, 1, L(2, 2004, 10, 21, "入金", N, I(80000), I(46200)));
        Add(S, 1, L(3, 2005, 3, 20, "製品", I(33000), N, I(79200)));
        Add(S, 1, L(4, 2005, 3, 21, "送料", I(1650), N, I(80850)));
        Add(S, 1, Carry(0, 2005, 4, 1, 0));
        Add(S, 1, L(1, 2005, 4, 10, "製品", I(5000), N, I(5000)));
        Party(S, 3, "佐藤販売", I(10000), "末日");
        Add(S, 3, L(9, 2004, 3, 31, "入金", N, I(999), I(-999)));
        Add(S, 3, L(0, 2004, 10, 1, "前期繰越金額", N, N, I(10000)));
        Add(S, 3, L(1, 2005, 1, 31, "入金", N, I(25000), I(-15000)));
    }

    // Runs as the own-company screen does: both in the caller's transaction.
    void RunBoth()
    {
        // Both routines share one transaction here, so a failure in gsShimebiSet also undoes the
        // carry already written.
        Transaction t(db);
        sCarryForward(db, settings, bar);
        gsShimebiSet(db, settings, bar);
        t.Commit();
    }

    // Returns the CarryForwardError that run throws. If nothing is thrown, it records a test
    // failure and returns an empty error, so the caller's later checks can still run.
    CarryForwardError Failure(const std::function<void()>& run)
    {
        try {
            run();
        } catch (const CarryForwardError& e) {
            return e;
        }
        ADD_FAILURE() << "no error";
        return CarryForwardError("", "");
    }
};

TEST_F(CarryForward, WorkedExampleShortFirstYear)
{
    BuildExample();
    Snapshot before = Snap();
    sCarryForward(db, settings, bar);

    struct Want {
        JournalSide side;
        int64_t no;
        int64_t carry;
        std::vector<Line> newYear;
    } wants[] = {
        // A year that starts with a booked line opens on the amount brought
        // forward before it.
        {P, 1, 113400, {Carry(-1, 2005, 4, 1, 113400), L(0, 2005, 4, 1, "ボルト", I(10000), N, I(10000))}},
        {P, 2, 62345, {Carry(0, 2005, 4, 1, 62345)}},
        {P, 7, 30000, {Carry(0, 2005, 4, 1, 30000)}},
        {P, 12, 75000, {L(0, 2005, 4, 1, "前期繰越金額", N, N, I(99999))}},
        {S, 1, 80850, {Carry(0, 2005, 4, 1, 80850), L(1, 2005, 4, 10, "製品", I(5000), N, I(5000))}},
        {S, 3, -15000, {Carry(0, 2005, 4, 1, -15000)}},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(std::to_string(static_cast<int>(w.side)) + "/" + std::to_string(w.no));
        // Supplier 12's registered amount becomes 75,000 (50,000 + 25,000) while its existing 4/1
        // line keeps 99,999.
        EXPECT_EQ(PartyValue(w.side, w.no, "繰越金額"), I(w.carry));
        EXPECT_EQ(LinesFrom(w.side, w.no, 2005, 4, 1), w.newYear);
    }

    // Every other value is as it was: only 繰越金額 and customer 1's carry
    // line changed, and four lines were added (years without lines, and the
    // one before ボルト).
    Snapshot after = Snap();
    size_t added = 0;
    // Rows that are new are counted. Every other row must match its earlier copy, except index 11,
    // which is taken from the new row for both party tables.
    for (auto& [table, rows] : after) {
        for (auto& [id, row] : rows) {
            auto old = before[table].find(id);
            if (old == before[table].end()) {
                ++added;
                continue;
            }
            std::vector<DbValue> expect = old->second;
            if (table == kTableSuppliers || table == kTableCustomers) expect[11] = row[11];
            // For customer 1's row holding kCarryLineName at index 5, index 11 is expected to
            // change from 0 to 80,850.
            if (table == kTableSales && expect[0] == I(1) && expect[5] == DbValue{std::string(kCarryLineName)})
                expect[11] = I(80850);
            EXPECT_EQ(row, expect) << table << " row " << id;
        }
    }
    // The four new rows are supplier 1's carry before ボルト, suppliers 2 and 7, and customer 3.
    EXPECT_EQ(added, 4u);
    // sCarryForward alone leaves the closing day as registered.
    EXPECT_EQ(PartyValue(P, 12, "〆切期日"), DbValue{std::string("２５日")});

    // Each party: the previous year's query, then the new year's.
    ASSERT_EQ(bar.texts.size(), 6u * 4u);
    // Six parties times two queries times two texts gives 24 entries. Every even entry starts a
    // query and every odd entry ends one.
    for (size_t i = 0; i < bar.texts.size(); i += 2) {
        EXPECT_EQ(bar.texts[i], "データ処理中");
        EXPECT_EQ(bar.texts[i + 1], "検索終了");
    }

    // A second run must change nothing, and the routine must leave no transaction open when it was
    // called outside one.
    sCarryForward(db, settings, bar);
    EXPECT_EQ(Snap(), after) << "a second run changed something";
    EXPECT_EQ(db.TransactionDepth(), 0);
}

TEST_F(CarryForward, ClosingDaysCopiedAsExactTexts)
{
    BuildExample();
    Snapshot before = Snap();
    gsShimebiSet(db, settings, bar);
    // The texts are copied as they are: "末日" for suppliers and the full-width "２０日" for customers.
    for (int64_t no : {1, 2, 7, 12}) EXPECT_EQ(PartyValue(P, no, "〆切期日"), DbValue{std::string("末日")}) << no;
    for (int64_t no : {1, 3}) EXPECT_EQ(PartyValue(S, no, "〆切期日"), DbValue{std::string("２０日")}) << no;
    Snapshot after = Snap();
    for (const char* t : {kTablePurchases, kTableSales}) EXPECT_EQ(after[t], before[t]);
    for (const char* t : {kTableSuppliers, kTableCustomers})
        for (auto& [id, row] : after[t]) {
            std::vector<DbValue> expect = before[t][id];
            // Only index 8 of a party row may differ. The line tables and the status bar stay
            // untouched.
            expect[8] = row[8];
            EXPECT_EQ(row, expect);
        }
    EXPECT_TRUE(bar.texts.empty());
}

// The year before as the books hold it: from the start in force to the day
// before the new one; without one before the new start (none known, or a
// start typed backwards), the new start less one year.
TEST_F(CarryForward, PreviousYearIsTheYearBeforeTheStart)
{
    // inForce is the start date already in force. When it is empty, the previous year is simply
    // the new start less one year.
    struct Case {
        LineDate start, from, to;
        std::optional<LineDate> inForce = {};
    } cases[] = {
        {{2005, 4, 1}, {2004, 4, 1}, {2005, 3, 31}},
        {{2005, 1, 1}, {2004, 1, 1}, {2004, 12, 31}},
        {{2005, 4, 16}, {2004, 4, 16}, {2005, 4, 15}},
        {{2008, 2, 29}, {2007, 3, 1}, {2008, 2, 28}},
        {{2009, 3, 1}, {2008, 3, 1}, {2009, 2, 28}},
        {{2004, 3, 1}, {2003, 3, 1}, {2004, 2, 29}},
        {{2005, 4, 16}, {2004, 4, 1}, {2005, 4, 15}, LineDate{2004, 4, 1}},
        {{2005, 4, 1}, {2004, 10, 1}, {2005, 3, 31}, LineDate{2004, 10, 1}},
        {{2024, 2, 29}, {2023, 3, 1}, {2024, 2, 28}, LineDate{2025, 3, 16}},
        {{2025, 3, 16}, {2024, 3, 16}, {2025, 3, 15}, LineDate{2025, 3, 16}},
    };
    // Worked cases. For a start of 2008/2/29, the date 2007/2/29 does not exist, so the previous
    // year runs from 2007/3/1 to 2008/2/28. For 2004/3/1, the end is the leap day 2004/2/29. An
    // in-force start that is later than or equal to the new start (2025/3/16) falls back to the
    // start less a year.
    for (const Case& c : cases) {
        FiscalPeriod p = PreviousFiscalYear(c.start, c.inForce);
        EXPECT_EQ(std::tie(p.Start.year, p.Start.month, p.Start.day), std::tie(c.from.year, c.from.month, c.from.day));
        EXPECT_EQ(std::tie(p.End.year, p.End.month, p.End.day), std::tie(c.to.year, c.to.month, c.to.day));
    }
}

// A firm moves its start from 2004/4/1 to 2005/4/16: the year carried is
// 2004/4/1-2005/4/15, whole. Balances as the journal keeps them before its
// 残高更新 (0 on the lines typed since): the year less one from the new start
// (2004/4/16-2005/4/15) would begin at the 0 of 5/20 and give the supplier
// 5,000, and would find no line of the customer's.
TEST_F(CarryForward, AYearWhoseStartDayMovedIsCarriedWhole)
{
    SetYear(2005, 4, 16, 2006, 4, 15);
    Party(P, 1, "山田商店", I(100000));
    Add(P, 1, L(0, 2004, 4, 1, "前期繰越金額", N, N, I(100000)));
    Add(P, 1, L(1, 2004, 4, 10, "鋼材", I(20000), N, I(0)));
    Add(P, 1, L(2, 2004, 5, 20, "振込", N, I(30000), I(0)));
    Add(P, 1, L(3, 2005, 4, 15, "鋼材", I(5000), N, I(0)));
    Party(S, 1, "青木商会", I(50000));
    Add(S, 1, L(0, 2004, 4, 1, "前期繰越金額", N, N, I(50000)));
    Add(S, 1, L(1, 2004, 4, 15, "製品", I(12000), N, I(0)));
    Add(S, 1, L(0, 2005, 4, 16, "製品", I(3000), N, I(0)));
    // The last argument is the start in force, 2004/4/1, so the year carried runs from there up to
    // the day before the new start.
    EXPECT_EQ(sCarryForward(db, settings, bar, LineDate{2004, 4, 1}), 2);
    // 100,000 + 20,000 - 30,000 + 5,000 and 50,000 + 12,000.
    EXPECT_EQ(PartyValue(P, 1, "繰越金額"), I(95000));
    EXPECT_EQ(LinesFrom(P, 1, 2005, 4, 16), std::vector<Line>{Carry(0, 2005, 4, 16, 95000)});
    EXPECT_EQ(PartyValue(S, 1, "繰越金額"), I(62000));
    // The customer's new year begins with a booked line of データ数 0 on the start day, so the carry
    // line is put before it at −1.
    EXPECT_EQ(LinesFrom(S, 1, 2005, 4, 16),
              (std::vector<Line>{Carry(-1, 2005, 4, 16, 62000), L(0, 2005, 4, 16, "製品", I(3000), N, I(0))}));
    // Run again, nothing more changes.
    EXPECT_EQ(sCarryForward(db, settings, bar, LineDate{2004, 4, 1}), 0);
}

TEST_F(CarryForward, WholeDatesForALateStartDayAndACalendarYear)
{
    // Start day 16: 2004/5/3 and 2005/4/10 belong to the year before.
    SetYear(2005, 4, 16, 2006, 3, 31);
    Party(P, 5, "中村", I(1000));
    // This line falls before the previous year's start of 4/16, so it is left out: the carry is
    // 3,500, not 3,577.
    Add(P, 5, L(0, 2004, 4, 15, "前年", I(77), N, I(77)));
    Add(P, 5, L(0, 2004, 4, 16, "前期繰越金額", N, N, I(1000)));
    Add(P, 5, L(1, 2004, 5, 3, "鋼材", I(2000), N, I(3000)));
    Add(P, 5, L(2, 2005, 4, 10, "鋼材", I(500), N, I(3500)));
    sCarryForward(db, settings, bar);
    EXPECT_EQ(PartyValue(P, 5, "繰越金額"), I(3500));
    EXPECT_EQ(LinesFrom(P, 5, 2005, 4, 16), std::vector<Line>{Carry(0, 2005, 4, 16, 3500)});

    // January to December takes the whole previous calendar year.
    SetYear(2005, 1, 1, 2005, 12, 31);
    Party(S, 9, "森", I(100));
    // The 2003/12/31 line falls outside the previous calendar year and does not count toward the
    // 115.
    Add(S, 9, L(0, 2003, 12, 31, "前年", I(9), N, I(9)));
    Add(S, 9, L(0, 2004, 1, 1, "前期繰越金額", N, N, I(100)));
    Add(S, 9, L(1, 2004, 6, 30, "製品", I(20), N, I(120)));
    Add(S, 9, L(2, 2004, 12, 31, "入金", N, I(5), I(115)));
    sCarryForward(db, settings, bar);
    EXPECT_EQ(PartyValue(S, 9, "繰越金額"), I(115));
    EXPECT_EQ(LinesFrom(S, 9, 2005, 1, 1), std::vector<Line>{Carry(0, 2005, 1, 1, 115)});
}

// A year that already holds lines keeps them as they are; one that starts
// with a booked line opens on the amount brought forward before it, and only
// a "繰越金額" opening takes the balance.
TEST_F(CarryForward, AYearWithLinesKeepsThemAndOpensOnTheAmountBroughtForward)
{
    const struct {
        std::vector<Line> newYear;
        // Worked numbers for the carry line's データ数. A first line on 4/10 at 0 gives 0. Start-day
        // lines at 3 and 5 give 0. A start-day line at −4 gives −5. A start-day line at 0 gives
        // −1. When the year opens with "前期繰越金額" or "繰越金額 ", no carry line is added.
        std::optional<int64_t> carryDataNo;   // the line put before them
    } cases[] = {
        {{L(0, 2005, 4, 10, "鋼材", I(1), N)}, 0},
        {{L(3, 2005, 4, 1, "鋼材", I(1), N), L(5, 2005, 4, 1, "鋼材", I(1), N)}, 0},
        {{L(-4, 2005, 4, 1, "鋼材", I(1), N), L(2, 2005, 4, 1, "鋼材", I(1), N)}, -5},
        {{L(0, 2005, 4, 1, "支払", N, I(300), I(400))}, -1},
        {{L(0, 2005, 4, 1, "前期繰越金額", N, N, I(0)), L(1, 2005, 4, 2, "鋼材", I(1), N)}, {}},
        {{L(0, 2005, 4, 1, "繰越金額 ", N, N, I(1)), L(1, 2005, 4, 2, "鋼材", I(1), N)}, {}},
    };
    int64_t no = 100;
    for (const auto& c : cases) {
        Party(P, ++no, "", I(0));
        // Each party's previous year holds only an opening of 700, so 700 is the amount carried in
        // every case.
        Add(P, no, L(0, 2004, 5, 1, "前期繰越金額", N, N, I(700)));
        for (const Line& l : c.newYear) Add(P, no, l);
    }
    sCarryForward(db, settings, bar);
    no = 100;
    for (const auto& c : cases) {
        std::vector<Line> want = c.newYear;
        // A first line named "繰越金額 " (with a trailing space) gets its balance set to 700, while a
        // "前期繰越金額" opening keeps its 0.
        if (TextOf(want[0][4]) == "繰越金額 ") want[0][7] = I(700);
        if (c.carryDataNo) want.insert(want.begin(), Carry(*c.carryDataNo, 2005, 4, 1, 700));
        EXPECT_EQ(LinesFrom(P, ++no, 2005, 4, 1), want) << no;
        EXPECT_EQ(PartyValue(P, no, "繰越金額"), I(700));
    }
    // Carried again, nothing more changes.
    const Snapshot carried = Snap();
    sCarryForward(db, settings, bar);
    EXPECT_EQ(Snap(), carried);
}

// A start moved back before the start in force (2006/4/1): the 繰越金額
// held is that later year's. The earlier year takes what was carried into
// it: the lines of the year before it, else its opening, else (a firm's
// first year) the amount registered. The count is of parties whose earlier
// opening the carry rewrites.
TEST_F(CarryForward, AStartMovedBackTakesWhatWasCarriedIntoThatYear)
{
    const struct {
        const char* what;
        int64_t held;
        // Worked example for the third case: 1,000 + 2,000 gives 3,000, which replaces the 2,500
        // already on its 2005/4/1 carry line. That is the only rewrite counted.
        std::vector<Line> lines;   // of 2004/4/1-2006/3/31
        int64_t carry;
        std::vector<Line> year;    // from 2005/4/1 after the carry
    } cases[] = {
        {"opened at 0 on its first year", 7000,
         {L(0, 2005, 4, 1, "前期繰越金額", N, N, I(0)), L(1, 2005, 6, 1, "定食", I(10000), N, I(10000)),
          L(2, 2006, 1, 20, "入金", N, I(3000), I(7000))},
         0,
         {L(0, 2005, 4, 1, "前期繰越金額", N, N, I(0)), L(1, 2005, 6, 1, "定食", I(10000), N, I(10000)),
          L(2, 2006, 1, 20, "入金", N, I(3000), I(7000))}},
        {"opened at a registered amount", 55000, {L(0, 2005, 4, 1, "前期繰越金額", N, N, I(50000))}, 50000,
         {L(0, 2005, 4, 1, "前期繰越金額", N, N, I(50000))}},
        {"lines in the year before", 90000,
         {L(0, 2004, 4, 1, "前期繰越金額", N, N, I(1000)), L(1, 2005, 3, 1, "定食", I(2000), N, I(3000)),
          Carry(0, 2005, 4, 1, 2500)},
         3000, {Carry(0, 2005, 4, 1, 3000)}},
        {"registered in the later year", 30000, {}, 30000, {Carry(0, 2005, 4, 1, 30000)}},
    };
    int64_t no = 0;
    for (const auto& c : cases) {
        Party(S, ++no, c.what, I(c.held));
        for (const Line& l : c.lines) Add(S, no, l);
    }
    EXPECT_EQ(sCarryForward(db, settings, bar, LineDate{2006, 4, 1}), 1);   // the stale 2,500
    no = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PartyValue(S, ++no, "繰越金額"), I(c.carry));
        EXPECT_EQ(LinesFrom(S, no, 2005, 4, 1), c.year);
    }
    EXPECT_EQ(sCarryForward(db, settings, bar, LineDate{2006, 4, 1}), 0);
}

TEST_F(CarryForward, EmptySupplierTableStillCarriesCustomersInNumberOrder)
{
    // Party numbers are inserted out of order. Two of them, 32768 and 70000, need more than 16
    // bits. Each opening is dated 2005/1/1, inside the previous year, at number + 1.
    for (int64_t no : {70000, 0, 32768}) {
        Party(S, no, "", I(no));
        Add(S, no, L(0, 2005, 1, 1, "前期繰越金額", N, N, I(no + 1)));
    }
    sCarryForward(db, settings, bar);
    // Ordering by rowid shows the order of insertion, which must follow ascending party number.
    auto added = db.Query("SELECT \"売上先No\", \"差引残高\" FROM \"売上げデータ\" WHERE \"年\" = 2005 AND \"月\" = 4 "
                          "ORDER BY _rowid_");
    EXPECT_EQ(added, (std::vector<std::vector<DbValue>>{{I(0), I(1)}, {I(32768), I(32769)}, {I(70000), I(70001)}}));
    gsShimebiSet(db, settings, bar);
    EXPECT_EQ(PartyValue(S, 70000, "〆切期日"), DbValue{std::string("２０日")});
}

TEST_F(CarryForward, BalancesWithinTheLongRange)
{
    // A balance must stay within −2,147,483,648 to 2,147,483,647. For example, 2,147,483,000 + 647
    // reaches the top exactly, while + 648 goes one past it.
    struct Case {
        int64_t opening, amount, settle;
        bool fits;
    } cases[] = {
        {2147483000, 647, 0, true},
        {2147483000, 648, 0, false},
        {-2147483000, 0, 648, true},
        {-2147483000, 0, 649, false},
        {2147483647, 1000000, 1000000, true},   // beyond a Long only half way
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case uses a new database file, so parties and lines from earlier cases do not add
        // up.
        std::string p = dir.file("range" + std::to_string(++n) + ".db");
        CreateEmptyLedgerDatabase(p);
        db = OpenLedgerDatabase(p);
        db.Execute("PRAGMA synchronous = OFF");
        Party(P, 4, "大口", I(0));
        Add(P, 4, L(0, 2004, 4, 1, "前期繰越金額", N, N, I(c.opening)));
        Add(P, 4, L(1, 2004, 5, 1, "品", I(c.amount), I(c.settle)));
        if (c.fits) {
            sCarryForward(db, settings, bar);
            EXPECT_EQ(PartyValue(P, 4, "繰越金額"), I(c.opening + c.amount - c.settle));
        } else {
            CarryForwardError e = Failure([&] { sCarryForward(db, settings, bar); });
            EXPECT_EQ(e.Step(), kZandakaCalcError);
            ASSERT_TRUE(e.Party());
            EXPECT_EQ(e.Party()->Number, 4);
            // When the calculation fails, the registered amount stays at the 0 it was given.
            EXPECT_EQ(PartyValue(P, 4, "繰越金額"), I(0));
        }
    }
}

TEST_F(CarryForward, AFailureAnywhereLeavesEverythingAsItWas)
{
    struct Case {
        const char* what;
        std::string trigger;   // SQL run before
        bool both;             // with the closing days in the caller's transaction
        std::string step;
        JournalSide side;
        int64_t party;
    } cases[] = {
        {"carry of the last customer", "CREATE TRIGGER t BEFORE UPDATE ON \"売上げ先\" WHEN OLD.\"売上先No\" = 3 "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END",
         true, "繰越金額の書き込み", S, 3},
        {"carry alone", "CREATE TRIGGER t BEFORE UPDATE ON \"売上げ先\" WHEN OLD.\"売上先No\" = 3 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END",
         false, "繰越金額の書き込み", S, 3},
        {"closing day of the last customer",
         "CREATE TRIGGER t BEFORE UPDATE OF \"〆切期日\" ON \"売上げ先\" WHEN OLD.\"売上先No\" = 3 "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
         true, "〆切期日の書き込み", S, 3},
        {"carry line of a new year", "CREATE TRIGGER t BEFORE INSERT ON \"売上げデータ\" WHEN NEW.\"売上先No\" = 3 "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END",
         true, "繰越金額行の書き込み", S, 3},
        {"null first balance", "UPDATE \"仕入れデータ\" SET \"差引残高\" = NULL WHERE \"仕入先No\" = 2 AND \"月\" = 10",
         false, kZandakaCalcError, P, 2},
        {"previous-year query", "DROP TABLE \"売上げデータ\"", true, "前期データの検索", S, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The database is rebuilt for each case, so the trigger or damage from the previous case
        // is gone.
        TearDown();
        std::filesystem::remove(path);
        SetUp();
        BuildExample();
        // Each trigger aborts at one write point. The null balance and the dropped table instead
        // make a read or a calculation fail.
        db.Execute(c.trigger);
        Snapshot before = Snap();
        bar.texts.clear();
        CarryForwardError e = Failure([&] {
            if (c.both) RunBoth();
            else sCarryForward(db, settings, bar);
        });
        EXPECT_EQ(e.Step(), c.step) << e.what();
        ASSERT_TRUE(e.Party()) << e.what();
        EXPECT_EQ(e.Party()->Side, c.side);
        EXPECT_EQ(e.Party()->Number, c.party);
        EXPECT_NE(std::string(e.what()).find(std::string(c.side == S ? "売上先 " : "仕入先 ") + std::to_string(c.party)),
                  std::string::npos)
            << e.what();
        // The matching snapshot shows that everything written before the failure was rolled back,
        // whether the transaction was the routine's own or RunBoth's.
        EXPECT_EQ(Snap(), before);
        EXPECT_EQ(db.TransactionDepth(), 0);
    }
    // The last case fails in the previous-year query, so the last status text is "検索失敗".
    EXPECT_EQ(bar.texts.back(), "検索失敗");
}

TEST_F(CarryForward, ReadOnlyAndLockedDatabasesChangeNothing)
{
    BuildExample();
    Snapshot before = Snap();
    {
        // A read-only connection makes sCarryForward fail with a message containing "書き込めません".
        // gsShimebiSet must throw as well.
        Database ro = Database::Open(path, OpenMode::ReadOnly);
        CarryForwardError e = Failure([&] { sCarryForward(ro, settings, bar); });
        EXPECT_NE(std::string(e.what()).find("書き込めません"), std::string::npos) << e.what();
        Failure([&] { gsShimebiSet(ro, settings, bar); });
    }
    Database other = Database::Open(path);
    other.BeginTrans();
    // The other connection's open update holds the database's write lock until its rollback.
    other.Execute("UPDATE \"品名\" SET \"品名\" = 'x'");
    // With a 100 ms busy timeout, each routine gives up quickly at "書き込みの開始", with "使用中" in its
    // cause.
    db.SetBusyTimeout(100);
    using Run = std::function<void(Database&, const CompanySettings&, StatusBarPanels&)>;
    for (const Run& run : {Run([](auto& d, auto& s, auto& b) { sCarryForward(d, s, b); }), Run(gsShimebiSet)}) {
        auto t0 = std::chrono::steady_clock::now();
        CarryForwardError e = Failure([&] { run(db, settings, bar); });
        auto waited = std::chrono::steady_clock::now() - t0;
        EXPECT_EQ(e.Step(), "書き込みの開始");
        EXPECT_NE(e.Cause().find("使用中"), std::string::npos) << e.what();
        EXPECT_LT(waited, std::chrono::seconds(5));   // a hang guard, not a timing
    }
    other.Rollback();
    EXPECT_EQ(Snap(), before);
}

TEST_F(CarryForward, SettingsThatAreNotADateAreRefused)
{
    BuildExample();
    Snapshot before = Snap();
    // Month 13 is refused at "会計期間の確認", before any party is read, so the error names no party.
    SetYear(2005, 13, 1, 2006, 3, 31);
    CarryForwardError e = Failure([&] { sCarryForward(db, settings, bar); });
    EXPECT_EQ(e.Step(), "会計期間の確認");
    EXPECT_FALSE(e.Party());
    EXPECT_EQ(Snap(), before);
}

TEST_F(CarryForward, RunsInsideTheCallersTransaction)
{
    BuildExample();
    Snapshot before = Snap();
    db.BeginTrans();
    sCarryForward(db, settings, bar);
    gsShimebiSet(db, settings, bar);
    // Inside an open transaction, the routines commit nothing themselves: the depth stays at 1,
    // and the rollback undoes the carry.
    EXPECT_EQ(db.TransactionDepth(), 1);
    EXPECT_EQ(PartyValue(P, 1, "繰越金額"), I(113400));
    db.Rollback();
    EXPECT_EQ(Snap(), before);
}

TEST_F(CarryForward, ZenkiDataAndZandakaCalcAlone)
{
    BuildExample();
    // Customer 3's previous-year query gives its 2004/10/1 opening and its 2005/1/31 payment,
    // which balance to 10,000 − 25,000 = −15,000.
    Recordset rs = gsOpenZenkiData(db, settings, bar, S, 3);
    EXPECT_EQ(rs.RecordCount(), 2);   // the line of 2004/3/31 is outside
    EXPECT_EQ(gsZandakaCalc(S, rs), -15000);
    Recordset none = gsOpenZenkiData(db, settings, bar, P, 7);
    // Supplier 7 has no previous-year lines, so calculating its balance fails at
    // kZandakaCalcError.
    CarryForwardError e = Failure([&] { gsZandakaCalc(P, none); });
    EXPECT_EQ(e.Step(), kZandakaCalcError);
    EXPECT_EQ(std::vector<std::string>(bar.texts.begin(), bar.texts.begin() + 2),
              (std::vector<std::string>{"データ処理中", "検索終了"}));
}

} // namespace
