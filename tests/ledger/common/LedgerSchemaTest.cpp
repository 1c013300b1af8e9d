/*
 * Tests the ledger database's schema and the rules for opening it over SQLite. It covers the
 * tables and columns, the constraints that refuse bad dates and amounts, and journal order served
 * by an index. It covers the messages for a file of another shape or version, a missing file, or
 * one left in WAL mode, and how new books and the built template are made. Most tests use the
 * Schema fixture, which creates empty books in a temp folder and opens them. The later tests
 * damage the file's bytes or hold its lock to show how the page check behaves, comparing
 * LedgerDatabaseChecks before and after each open to count the checks run.
 */
#include "ledger/common/LedgerErrors.h"
#include "ledger/common/LedgerSchema.h"
#include "ledger/common/MonthFunctions.h"
#include "ledger/common/PartyRegistrations.h"
#include "platform/core/WaitSteps.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "support/TempDir.h"

#include <filesystem>
#include <functional>
#include <set>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace nv;

namespace {

struct Schema : ::testing::Test {
    nvtest::TempDir dir;
    // path is made from dir, which is declared before it and so already exists.
    std::string path = dir.file("補助簿DB.MDB");
    Database db;

    void SetUp() override
    {
        CreateEmptyLedgerDatabase(path);
        db = OpenLedgerDatabase(path);
    }

    // The values are bound as given, so tests can pass wrong types or NULL and let the database
    // judge them.
    void AddLine(DbValue year, DbValue month, DbValue day, DbValue amount = DbNull)
    {
        db.Execute("INSERT INTO \"仕入れデータ\" (\"仕入先No\", \"年\", \"月\", \"日\", \"仕入金額\") VALUES (1, ?, ?, ?, ?)",
                   {year, month, day, amount});
    }
};

TEST_F(Schema, TablesAndColumnsAsTheComponentsUseThem)
{
    struct Table {
        const char* name;
        std::vector<std::string> columns;
    } tables[] = {
        {kTableSuppliers, {"仕入先No", "検索キー", "ふりがな", "仕入先名", "郵便番号", "住所", "電話", "ファックス",
                           "〆切期日", "請求期日", "支払定日", "繰越金額", "親番", "枝番"}},
        {kTableCustomers, {"売上先No", "検索キー", "ふりがな", "売上先名", "郵便番号", "住所", "電話", "ファックス",
                           "〆切期日", "請求期日", "支払定日", "繰越金額", "親番", "枝番"}},
        {kTablePurchases, {"仕入先No", "データ数", "年", "月", "日", "品名", "数量", "単価", "仕入金額", "支払金額",
                           "借貸", "差引残高"}},
        {kTableSales, {"売上先No", "データ数", "年", "月", "日", "品名", "数量", "単価", "売上金額", "受入金額",
                       "借貸", "差引残高"}},
        {kTableItemNames, {"品名"}},
        {kTablePartyRegistrations, {"取引先", "番号", "登録回"}},
    };
    for (const Table& t : tables) {
        // With no filter and no order, FieldNames reports the columns in their declared order.
        Recordset rs = db.OpenRecordset({t.name, "", {}, ""});
        EXPECT_EQ(rs.FieldNames(), t.columns) << t.name;
    }
    EXPECT_EQ(db.UserVersion(), kLedgerSchemaVersion);
}

TEST_F(Schema, RejectsMonth13AndATextYear)
{
    // The database itself must refuse each of these: month 13 or 0, day 32, a text year, and a
    // fractional amount.
    EXPECT_THROW(AddLine(int64_t{2005}, int64_t{13}, int64_t{1}), DbError);
    EXPECT_THROW(AddLine(int64_t{2005}, int64_t{0}, int64_t{1}), DbError);
    EXPECT_THROW(AddLine(int64_t{2005}, int64_t{4}, int64_t{32}), DbError);
    EXPECT_THROW(AddLine(std::string("平成十七年"), int64_t{4}, int64_t{1}), DbError);
    EXPECT_THROW(AddLine(int64_t{2005}, int64_t{4}, int64_t{1}, 10.5), DbError);   // whole yen only
    // A NULL amount is allowed and stays NULL.
    AddLine(int64_t{2005}, int64_t{4}, int64_t{1}, DbNull);
    Recordset rs = db.OpenRecordset({kTablePurchases, "\"仕入先No\" = ?", {int64_t{1}}, ""});
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_TRUE(IsNull(rs.Fields("仕入金額")));
    rs.Edit();
    // Clearing the day after the insert leaves a date LineDateOf cannot read, so it throws
    // PeriodError.
    rs.SetField("日", DbNull);
    rs.Update();
    EXPECT_THROW(LineDateOf(rs), PeriodError);
}

TEST_F(Schema, JournalOrderAndQuantityTimesPrice)
{
    // The lines are inserted out of order, so the first row read shows that the ORDER BY took
    // effect.
    AddLine(int64_t{2005}, int64_t{5}, int64_t{2});
    AddLine(int64_t{2005}, int64_t{4}, int64_t{30});
    Recordset rs = db.OpenRecordset({kTablePurchases, "\"仕入先No\" = ?", {int64_t{1}},
                                     "\"年\", \"月\", \"日\", \"データ数\""});
    EXPECT_EQ(std::get<int64_t>(rs.Fields("月")), 4);
    LineDate d = LineDateOf(rs);
    EXPECT_EQ(d.year, 2005);
    EXPECT_EQ(d.month, 4);
    EXPECT_EQ(d.day, 30);
    rs.MoveNext();   // 5/2, after April closed
    EXPECT_EQ(FiscalMonthOf(FiscalBounds{2005, 4, 2006, 3}, 31, LineDateOf(rs)), 2);
    rs.MoveFirst();
    rs.Edit();
    // Quantity and price take fractions, while the amount stays whole.
    rs.SetField("数量", 3.0);
    rs.SetField("単価", 12.5);
    rs.SetField("仕入金額", int64_t{38});
    rs.Update();
    EXPECT_DOUBLE_EQ(std::get<double>(rs.Fields("単価")), 12.5);
    // The plan must use an index and no temporary B-tree, so a party's lines come in journal order
    // without a separate sort.
    auto plan = db.Query("EXPLAIN QUERY PLAN SELECT * FROM \"仕入れデータ\" WHERE \"仕入先No\" = 1 "
                         "ORDER BY \"年\", \"月\", \"日\", \"データ数\"");
    std::string text;
    for (auto& row : plan) text += std::get<std::string>(row.back()) + "\n";
    EXPECT_NE(text.find("USING INDEX"), std::string::npos) << text;
    EXPECT_EQ(text.find("TEMP B-TREE"), std::string::npos) << text;
}

TEST_F(Schema, PartyNumbersAreUniqueAndTextsHaveTheirLengths)
{
    auto add = [&](int64_t no, const std::string& name) {
        db.Execute("INSERT INTO \"仕入れ先\" (\"仕入先No\", \"仕入先名\", \"繰越金額\") VALUES (?, ?, 0)", {no, name});
    };
    std::string fifty;
    // Fifty characters fit the name column; fifty-one are refused, and so is a second supplier
    // with the same number.
    for (int i = 0; i < 50; ++i) fifty += "商";
    add(1, fifty);
    EXPECT_THROW(add(1, "重複"), DbError);
    EXPECT_THROW(add(2, fifty + "店"), DbError);
}

TEST_F(Schema, OtherVersionsAndMissingFilesAreRefused)
{
    db.Close();
    // Opened whole once, then changed by another program: the change is
    // said at the next open, in the user's words.
    const struct {
        const char* change;
        const char* lacking;
    } kChanges[] = {
        {"ALTER TABLE \"仕入れ先\" DROP COLUMN \"枝番\"", "仕入れ先 に 枝番"},
        // A table the books make only at the first carry, in another shape.
        {"CREATE TABLE \"自社設定\" (\"行\" INTEGER PRIMARY KEY, \"期首年\" INTEGER)", "自社設定 に 期首月"},
    };
    for (const auto& c : kChanges) {
        SCOPED_TRACE(c.change);
        const std::string changed = dir.file(std::string(c.lacking) + ".MDB");
        CreateEmptyLedgerDatabase(changed);
        // This first open finds the file whole, yet the change made after it must still be caught
        // at the next open.
        OpenLedgerDatabase(changed);
        Database::Open(changed).Execute(c.change);
        try {
            OpenLedgerDatabase(changed);
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            // The message names the table and the missing column, with the file on a line of its
            // own.
            EXPECT_EQ(std::string(e.what()), "補助簿DBの形式が違います: " + std::string(c.lacking) + " がありません\n" + changed);
        }
    }
    {
        Database d = Database::Open(path);
        // Another schema version is refused, and so is a missing file, which the attempt does not
        // create.
        d.SetUserVersion(2);
    }
    EXPECT_THROW(OpenLedgerDatabase(path), DbError);
    EXPECT_THROW(OpenLedgerDatabase(dir.file("none.MDB")), DbError);
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.MDB")));
}

// A file left in WAL mode is read only beside an index file SQLite makes in
// its folder: a folder that takes no new file is said as the cause.
TEST_F(Schema, AFileLeftInWalModeSaysItNeedsAWritableFolder)
{
    db.Query("PRAGMA journal_mode=WAL");
    db.Close();
    const std::string folder = dir.path().string();
    // The folder read-only with what it holds: its mode, or for root a
    // read-only view of it.
    const bool root = ::geteuid() == 0;
    // Root ignores mode bits, so for root the folder is bind-mounted on itself and the mount
    // remounted read-only; other accounts just lose write permission.
    const bool bound = root && ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
    const bool locked = root ? bound && ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0
                             : ::chmod(folder.c_str(), 0555) == 0;
    if (locked) {
        try {
            OpenLedgerDatabase(path);
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            // The message must start with the file, the reason and the folder, with the cause
            // after them.
            EXPECT_EQ(std::string(e.what()).find("補助簿DBを開けません: " + path + ": 先行書き込みログ方式で記録されたファイルは、"
                                                 "書き込めるフォルダになければ読めません: " + folder + ": "),
                      0u) << e.what();
        }
    }
    // The mount is detached and the mode restored before the temp folder is removed; the skip
    // comes last, so this cleanup runs either way.
    if (bound) ::umount2(folder.c_str(), MNT_DETACH);
    if (!root) ::chmod(folder.c_str(), 0755);
    if (!locked) GTEST_SKIP() << "no read-only folder for this account";
}

// New books are made by the one writer: an older file of the name is
// replaced whole, a person's "<path>.new" beside it is not ours and stays,
// nothing else is left, and a folder that takes no file says so and keeps
// what it had.
TEST(LedgerTemplate, NewBooksReplaceTheOldWholeAndLeaveWhatIsBeside)
{
    nvtest::TempDir dir;
    const std::string path = dir.file("補助簿DB.MDB");
    // An older file that is not a ledger sits under the name, with a person's .new file beside it.
    nvtest::WriteFileBytes(path, "older books");
    nvtest::WriteFileBytes(path + ".new", "the person's");
    CreateEmptyLedgerDatabase(path);
    EXPECT_EQ(IntegerOf(OpenLedgerDatabase(path).QueryValue("SELECT count(*) FROM \"仕入れ先\"")).value(), 0);
    EXPECT_EQ(nvtest::ReadFileBytes(path + ".new"), "the person's");
    std::set<std::string> names;
    // Only the two names may remain, so no temporary file is left behind.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"補助簿DB.MDB", "補助簿DB.MDB.new"}));
    std::filesystem::create_directory(dir.file("taken"));
    try {
        // A directory under the name cannot be replaced: the error names the path and the
        // directory stays.
        CreateEmptyLedgerDatabase(dir.file("taken"));
        ADD_FAILURE() << "a folder of the name was replaced";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("データベースファイルを作成できません: " + dir.file("taken")), std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken")));
}

TEST(LedgerTemplate, BuiltFileOpensAsAnEmptyLedger)
{
    std::string path = std::string(NV_BINARY_DIR) + "/share/" + kTemplateDatabaseName;
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    nvtest::TempDir dir;
    std::string copy = dir.file("補助簿DB.MDB");
    std::filesystem::copy_file(path, copy);
    Database db = OpenLedgerDatabase(copy);
    EXPECT_EQ(IntegerOf(db.QueryValue("SELECT count(*) FROM \"仕入れデータ\"")).value(), 0);
    // The template's schema SQL, joined together, must equal that of books created now.
    EXPECT_EQ(std::get<std::string>(db.QueryValue("SELECT group_concat(sql, '') FROM sqlite_schema WHERE sql NOT NULL")),
              std::get<std::string>([] {
                  nvtest::TempDir d;
                  CreateEmptyLedgerDatabase(d.file("x"));
                  return OpenLedgerDatabase(d.file("x")).QueryValue(
                      "SELECT group_concat(sql, '') FROM sqlite_schema WHERE sql NOT NULL");
              }()));
}

} // namespace

TEST_F(Schema, ADamagedDatabaseOpensReadOnlyAndTakesNoWrite)
{
    {
        Transaction t(db);
        // 3000 lines spread the table over many pages.
        for (int i = 0; i < 3000; ++i) AddLine(2006, 1 + i % 12, 1 + i % 28, i);
        t.Commit();
    }
    const int64_t pageSize = IntegerOf(db.QueryValue("PRAGMA page_size")).value();
    const int64_t root = IntegerOf(db.QueryValue("SELECT rootpage FROM sqlite_schema WHERE name = '仕入れデータ'")).value();
    db.Close();
    // The table's first page gets a page type no b-tree has.
    std::string bytes = nvtest::ReadFileBytes(path);
    // Page numbers start at 1, so page n begins at (n - 1) times the page size; for example, root
    // 3 with 4096-byte pages puts the byte at 8192.
    bytes[size_t((root - 1) * pageSize)] = '\x7f';
    nvtest::WriteFileBytes(path, bytes);

    const int checks = LedgerDatabaseChecks();
    Database damaged = OpenLedgerDatabase(path);
    // Exactly one check ran for this open.
    EXPECT_EQ(LedgerDatabaseChecks(), checks + 1);
    EXPECT_TRUE(damaged.IsReadOnly());
    EXPECT_NE(damaged.ReadOnlyNotice().find(path), std::string::npos) << damaged.ReadOnlyNotice();
    EXPECT_NE(damaged.ReadOnlyNotice().find("バックアップ"), std::string::npos) << damaged.ReadOnlyNotice();
    // A delete-and-insert as the journals make it cannot commit.
    EXPECT_THROW(
        {
            Transaction t(damaged);
            damaged.Execute("DELETE FROM \"仕入れデータ\" WHERE \"仕入先No\" = 1");
            damaged.Execute("INSERT INTO \"品名\" (\"品名\") VALUES ('x')");
            t.Commit();
        },
        DbError);
    damaged.Close();
    // The refused transaction leaves the file byte for byte as damaged.
    EXPECT_EQ(nvtest::ReadFileBytes(path), bytes);
}

namespace {

// A SQLite varint at p; n gets its length.
uint64_t Varint(const unsigned char* p, size_t& n)
{
    uint64_t v = 0;
    // Each of the first eight bytes gives 7 bits, with the high bit meaning more follow; a ninth
    // byte gives all 8, so a varint takes 1 to 9 bytes.
    for (n = 0; n < 8; ++n) {
        v = (v << 7) | (p[n] & 0x7f);
        // Stops at the first byte without the high bit; ++n turns its index into the length.
        if (!(p[n] & 0x80)) return ++n, v;
    }
    return (v << 8) | p[n++];
}

// Points one entry of an index leaf at a row that is not there; the pages
// stay well formed and in order.
bool BreakAnIndexEntry(std::string& bytes, size_t pageSize)
{
    // Page 1 is skipped because it opens with the file header, and only whole pages are visited.
    for (size_t page = pageSize; page + pageSize <= bytes.size(); page += pageSize) {
        auto* p = reinterpret_cast<unsigned char*>(bytes.data() + page);
        // The cell count is the two bytes at offsets 3 and 4 of the page header.
        const size_t cells = size_t(p[3]) << 8 | p[4];
        if (p[0] != 0x0a || cells == 0) continue;
        for (size_t c = 0; c < cells; ++c) {
            size_t n = 0;
            // A leaf page's header is 8 bytes, followed by the cells' two-byte big-endian offsets
            // from the page start.
            unsigned char* cell = p + (size_t(p[8 + 2 * c]) << 8 | p[9 + 2 * c]);
            // Skips the payload-size varint, so cell points at the record header.
            cell += (Varint(cell, n), n);
            const unsigned char* header = cell;
            const uint64_t headerSize = Varint(header, n);
            // body starts at the header's end and gathers the lengths of every value but the last,
            // so it ends at the last value's offset.
            size_t at = n, body = headerSize, type = 0;
            while (at < headerSize) {
                type = Varint(header + at, n);
                at += n;
                const size_t sizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
                // Types of 12 and up are text or blobs whose length is derived from the type;
                // smaller types are looked up.
                const size_t len = type < 10 ? sizes[type] : (type - 12 - type % 2) / 2;
                if (at < headerSize) body += len;
            }
            // The row id is the last value.
            if (type != 2) continue;
            // Only a two-byte row id is rewritten, so the new bytes fit in place and the record's
            // layout is unchanged.
            cell[body] = 0x7f;
            cell[body + 1] = 0xff;
            return true;
        }
    }
    // False when no index leaf holds a two-byte row id, which lets callers assert that the damage
    // was made.
    return false;
}

// Closes the books and breaks one index entry in their file.
bool CloseWithABrokenIndexEntry(Database& db, const std::string& path)
{
    // The page size is read first, because the bytes are edited only after the connection is
    // closed.
    const int64_t pageSize = IntegerOf(db.QueryValue("PRAGMA page_size")).value();
    db.Close();
    std::string bytes = nvtest::ReadFileBytes(path);
    if (!BreakAnIndexEntry(bytes, size_t(pageSize))) return false;
    nvtest::WriteFileBytes(path, bytes);
    return true;
}

// Another connection takes the file's lock just as the page check starts,
// and holds it past the checking connection's patience.
sqlite3* gHolder = nullptr;

int LockAtTheCheck(void* db, int action, const char* name, const char*, const char*, const char*)
{
    if (action == SQLITE_PRAGMA && name && std::string(name).ends_with("_check") && gHolder) {
        sqlite3_exec(gHolder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(static_cast<sqlite3*>(db), 0);
        gHolder = nullptr;
    }
    return SQLITE_OK;
}

int WatchTheCheck(sqlite3* db, char**, const sqlite3_api_routines*)
{
    // As an auto-extension this runs for each new connection and installs the authorizer, passing
    // that connection as the callback's data.
    sqlite3_set_authorizer(db, LockAtTheCheck, db);
    return SQLITE_OK;
}

} // namespace

TEST_F(Schema, ADamagedIndexOpensReadOnly)
{
    {
        Transaction t(db);
        for (int64_t i = 0; i < 3000; ++i)
            db.Execute("INSERT INTO \"仕入れデータ\" (\"仕入先No\", \"データ数\", \"年\", \"月\", \"日\") VALUES (1, ?, 2006, 1, 1)",
                       {i});
        t.Commit();
    }
    ASSERT_TRUE(CloseWithABrokenIndexEntry(db, path));

    Database damaged = OpenLedgerDatabase(path);
    EXPECT_TRUE(damaged.IsReadOnly());
    EXPECT_NE(damaged.ReadOnlyNotice().find("壊れています"), std::string::npos) << damaged.ReadOnlyNotice();
}

TEST_F(Schema, ALockDuringTheCheckIsNoDamage)
{
    const std::string path = dir.file("unchecked.MDB");
    CreateEmptyLedgerDatabase(path);
    sqlite3* holder = nullptr;
    // A second, raw SQLite connection to the file, which will hold its lock.
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    gHolder = holder;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(WatchTheCheck));
    const int checks = LedgerDatabaseChecks();
    Database first = OpenLedgerDatabase(path);
    // Cancelled right after the open, so later connections in the process are not watched.
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(WatchTheCheck));
    EXPECT_EQ(gHolder, nullptr) << "the check ran without the lock";
    EXPECT_FALSE(first.IsReadOnly());
    // A lock is no damage: the books open writable and with no notice.
    EXPECT_TRUE(first.ReadOnlyNotice().empty()) << first.ReadOnlyNotice();
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    first.Close();
    // Not known to be whole either: the next open checks again.
    Database second = OpenLedgerDatabase(path);
    // There are two checks across the two opens, because the check cut short did not mark the file
    // whole.
    EXPECT_EQ(LedgerDatabaseChecks(), checks + 2);
    EXPECT_FALSE(second.IsReadOnly());
    EXPECT_TRUE(second.ReadOnlyNotice().empty());
}

TEST_F(Schema, EachFileIsCheckedOncePerProcess)
{
    const std::string other = dir.file("other.MDB");
    CreateEmptyLedgerDatabase(other);
    const int checks = LedgerDatabaseChecks();
    for (int i = 0; i < 3; ++i) {
        Database again = OpenLedgerDatabase(other);
        EXPECT_FALSE(again.IsReadOnly());
        EXPECT_TRUE(again.ReadOnlyNotice().empty());
    }
    // Three opens of one unchanged file run a single check.
    EXPECT_EQ(LedgerDatabaseChecks(), checks + 1);
}

TEST_F(Schema, ABookWithoutThePartyRegistrationsOpensAndGetsThemWhereWritable)
{
    db.Execute(std::string("DROP TABLE \"") + kTablePartyRegistrations + "\"");
    db.Close();
    auto has = [](Database& d) {
        return d.QueryValue("SELECT count(*) FROM sqlite_schema WHERE name = ?",
                            {std::string(kTablePartyRegistrations)}) == DbValue(int64_t{1});
    };
    // While the file is read-only the missing table cannot be added, yet the books still open.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    {
        Database locked = OpenLedgerDatabase(path);
        EXPECT_FALSE(has(locked));
    }
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    Database writable = OpenLedgerDatabase(path);
    // Once the file is writable again, the open adds the table.
    EXPECT_TRUE(has(writable));
}

TEST_F(Schema, AReadOnlyFileIsSaidSoWhenOpened)
{
    db.Close();
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    Database locked = OpenLedgerDatabase(path);
    EXPECT_TRUE(locked.IsReadOnly());
    EXPECT_NE(locked.ReadOnlyNotice().find("読み取り専用"), std::string::npos);
    EXPECT_NE(locked.ReadOnlyNotice().find(path), std::string::npos);
    // Reads still work on the read-only books.
    EXPECT_EQ(IntegerOf(locked.QueryValue("SELECT count(*) FROM \"品名\"")).value(), 0);
}

// What this process commits into a file it knows whole leaves it known
// whole; what anyone else writes is checked at the next open.
TEST_F(Schema, OnlyChangesByOthersAreCheckedAgain)
{
    const struct {
        const char* change;
        std::function<void(Database&, const std::string&)> make;
        // checks is how many page checks the reopen must run after the change.
        int checks;
    } kChanges[] = {
        {"a transaction of this process",
         [](Database& own, const std::string&) {
             Transaction t(own);
             own.Execute("INSERT INTO \"品名\" (\"品名\") VALUES ('鉛筆')");
             t.Commit();
         },
         0},
        {"a statement of this process outside a transaction",
         [](Database& own, const std::string&) { own.Execute("INSERT INTO \"品名\" (\"品名\") VALUES ('筆')"); }, 0},
        {"another connection's commit",
         [](Database&, const std::string& p) { Database::Open(p).Execute("INSERT INTO \"品名\" (\"品名\") VALUES ('紙')"); },
         1},
        {"its bytes written again", [](Database&, const std::string& p) { nvtest::WriteFileBytes(p, nvtest::ReadFileBytes(p)); },
         1},
    };
    // Even writing back the same bytes makes the next open check again.
    for (const auto& c : kChanges) {
        SCOPED_TRACE(c.change);
        {
            Database own = OpenLedgerDatabase(path);
            // Counted after the first open, so only the reopen's checks are compared.
            const int checks = LedgerDatabaseChecks();
            c.make(own, path);
            own.Close();
            Database again = OpenLedgerDatabase(path);
            EXPECT_EQ(LedgerDatabaseChecks(), checks + c.checks);
            EXPECT_FALSE(again.IsReadOnly());
        }
    }
}

// The menu's start reads a damaged file while its pages are checked beside
// it: that connection takes no write, and the next open says the damage.
TEST_F(Schema, ACheckBesideTheReadTakesNoWriteAndTheNextOpenSaysWhatItFound)
{
    {
        Transaction t(db);
        for (int i = 0; i < 3000; ++i) AddLine(2006, 1 + i % 12, 1 + i % 28, i);
        t.Commit();
    }
    ASSERT_TRUE(CloseWithABrokenIndexEntry(db, path));
    const std::string bytes = nvtest::ReadFileBytes(path);

    const int checks = LedgerDatabaseChecks();
    // The check runs beside this connection, which can read but takes no write.
    Database reading = OpenLedgerDatabase(path, LedgerPageCheck::Background);
    EXPECT_EQ(IntegerOf(reading.QueryValue("SELECT count(*) FROM \"品名\"")).value(), 0);
    EXPECT_THROW(reading.Execute("INSERT INTO \"品名\" (\"品名\") VALUES ('x')"), DbError);
    Database damaged = OpenLedgerDatabase(path);
    // Only the background check ran; the second open reports what it found without checking again.
    EXPECT_EQ(LedgerDatabaseChecks(), checks + 1);
    EXPECT_TRUE(damaged.IsReadOnly());
    EXPECT_NE(damaged.ReadOnlyNotice().find("壊れています"), std::string::npos) << damaged.ReadOnlyNotice();
    reading.Close();
    damaged.Close();
    // Neither connection changed a byte.
    EXPECT_EQ(nvtest::ReadFileBytes(path), bytes);
}

// Books over a megabyte that another program saved open at once for a
// screen, their check beside it: the first write waits for the check,
// saying so while it waits, and goes in on whole books; on damaged ones it
// is refused with the damage said, and so is every write after it.
TEST_F(Schema, AScreensFirstWriteWaitsForTheCheckOfBigBooks)
{
    {
        Transaction t(db);
        // A recursive query inserts 40000 lines spread over 50 suppliers, which makes the file
        // larger than a megabyte.
        db.Execute("INSERT INTO \"仕入れデータ\" (\"仕入先No\", \"データ数\", \"年\", \"月\", \"日\", \"品名\")"
                   " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000)"
                   " SELECT 1 + i % 50, i, 2006, 1 + i % 12, 1 + i % 28, printf('品物%d', i) FROM n");
        t.Commit();
    }
    ASSERT_GT(std::filesystem::file_size(path), uintmax_t(1) << 20);
    const std::string whole = dir.file("whole.MDB"), damaged = dir.file("damaged.MDB");
    const int64_t pageSize = IntegerOf(db.QueryValue("PRAGMA page_size")).value();
    db.Close();
    std::string bytes = nvtest::ReadFileBytes(path);
    nvtest::WriteFileBytes(whole, bytes);
    // Both files start from the same bytes; only the second has a broken index entry.
    ASSERT_TRUE(BreakAnIndexEntry(bytes, size_t(pageSize)));
    nvtest::WriteFileBytes(damaged, bytes);

    std::vector<WaitStep> steps;
    // Wait steps are recorded for each file, and the previous handler is put back at the end.
    const WaitStepHandler before = SetWaitStepHandler([&](const WaitStep& s) { steps.push_back(s); });
    for (const std::string& file : {whole, damaged}) {
        SCOPED_TRACE(file);
        steps.clear();
        const std::string was = nvtest::ReadFileBytes(file);
        Database screen = OpenLedgerDatabase(file, LedgerPageCheck::Background);
        EXPECT_TRUE(screen.ReadOnlyNotice().empty());
        EXPECT_EQ(IntegerOf(screen.QueryValue("SELECT count(*) FROM \"品名\"")).value(), 0);
        auto write = [&] { screen.Execute("INSERT INTO \"品名\" (\"品名\") VALUES ('ボルト')"); };
        if (file == whole) {
            write();
            EXPECT_EQ(IntegerOf(screen.QueryValue("SELECT count(*) FROM \"品名\"")).value(), 1);
        } else {
            // The refusal repeats on a second write, not just the first.
            for (int again = 0; again < 2; ++again) {
                try {
                    write();
                    ADD_FAILURE() << "written";
                } catch (const DbError& e) {
                    EXPECT_NE(std::string(e.what()).find("補助簿DBが壊れています"), std::string::npos) << e.what();
                    EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
                }
            }
            screen.Close();
            EXPECT_EQ(nvtest::ReadFileBytes(file), was);
        }
        // Steps may be empty if the check ended before the write; any that appear carry the
        // checking text, and the last marks the end.
        for (const WaitStep& s : steps) EXPECT_EQ(s.text, "補助簿DBを検査しています…");
        if (!steps.empty()) {
            EXPECT_TRUE(steps.back().ended);
        }
    }
    SetWaitStepHandler(before);
}
