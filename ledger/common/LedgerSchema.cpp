#include "ledger/common/LedgerSchema.h"

#include "engine/core/EngineLog.h"
#include "ledger/common/PartyRegistrations.h"
#include "ledger/common/SettingsRecord.h"
#include "platform/core/FileErrors.h"
#include "platform/core/FileReplacement.h"
#include "platform/core/OnFailure.h"
#include "platform/core/WaitSteps.h"
#include "platform/db/DbError.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nv {

namespace {

std::string PartyTable(const std::string& table, const std::string& no, const std::string& name)
{
    return "CREATE TABLE \"" + table + "\" (\n"
           "  \"" + no + "\" INTEGER NOT NULL UNIQUE,\n"
           "  \"検索キー\" TEXT CHECK (length(\"検索キー\") <= 1),\n"
           "  \"ふりがな\" TEXT CHECK (length(\"ふりがな\") <= 20),\n"
           "  \"" + name + "\" TEXT CHECK (length(\"" + name + "\") <= 50),\n"
           "  \"郵便番号\" TEXT CHECK (length(\"郵便番号\") <= 10),\n"
           "  \"住所\" TEXT CHECK (length(\"住所\") <= 70),\n"
           "  \"電話\" TEXT CHECK (length(\"電話\") <= 15),\n"
           "  \"ファックス\" TEXT CHECK (length(\"ファックス\") <= 15),\n"
           "  \"〆切期日\" TEXT CHECK (length(\"〆切期日\") <= 10),\n"
           "  \"請求期日\" TEXT CHECK (length(\"請求期日\") <= 10),\n"
           "  \"支払定日\" TEXT CHECK (length(\"支払定日\") <= 10),\n"
           "  \"繰越金額\" INTEGER,\n"
           "  \"親番\" INTEGER,\n"
           "  \"枝番\" INTEGER\n"
           ") STRICT;\n";
}

std::string LineTable(const std::string& table, const std::string& no, const std::string& amount,
                      const std::string& payment)
{
    return "CREATE TABLE \"" + table + "\" (\n"
           "  \"" + no + "\" INTEGER NOT NULL,\n"
           "  \"データ数\" INTEGER,\n"
           "  \"年\" INTEGER,\n"
           "  \"月\" INTEGER CHECK (\"月\" BETWEEN 1 AND 12),\n"
           "  \"日\" INTEGER CHECK (\"日\" BETWEEN 1 AND 31),\n"
           "  \"品名\" TEXT CHECK (length(\"品名\") <= 50),\n"
           "  \"数量\" REAL,\n"
           "  \"単価\" REAL,\n"
           "  \"" + amount + "\" INTEGER,\n"
           "  \"" + payment + "\" INTEGER,\n"
           "  \"借貸\" TEXT CHECK (length(\"借貸\") <= 4),\n"
           "  \"差引残高\" INTEGER\n"
           ") STRICT;\n"
           "CREATE INDEX \"" + table + "_順\" ON \"" + table + "\" (\"" + no +
           "\", \"年\", \"月\", \"日\", \"データ数\");\n";
}

} // namespace

const std::string& LedgerSchemaSql()
{
    static const std::string sql = PartyTable(kTableSuppliers, "仕入先No", "仕入先名") +
                                   PartyTable(kTableCustomers, "売上先No", "売上先名") +
                                   LineTable(kTablePurchases, "仕入先No", "仕入金額", "支払金額") +
                                   LineTable(kTableSales, "売上先No", "売上金額", "受入金額") +
                                   "CREATE TABLE \"品名\" (\n  \"品名\" TEXT CHECK (length(\"品名\") <= 50)\n) STRICT;\n";
    return sql;
}

void CreateLedgerSchema(Database& db)
{
    Transaction t(db);
    db.ExecuteScript(LedgerSchemaSql());
    CreatePartyRegistrations(db);
    db.SetUserVersion(kLedgerSchemaVersion);
    t.Commit();
}

void CreateEmptyLedgerDatabase(const std::string& path)
{
    // Through the one writer: the books are made in a file of its own beside
    // the target, flushed, and renamed over it only when whole.
    FileReplacement file;
    auto fail = [&] {
        const ReplaceFailure& f = file.Failure();
        return DbError(SQLITE_CANTOPEN, "データベースファイルを作成できません: " + f.Text(), f.LogText());
    };
    if (!file.Begin(path, NewFileMode::KeepOrShared)) throw fail();
    const std::string temp = file.TempPath();
    // The journal SQLite keeps beside the new file while it writes it.
    OnFailure removeJournal([&temp] {
        std::error_code ignored;
        std::filesystem::remove(temp + "-journal", ignored);
    });
    Database db = Database::Open(temp, OpenMode::Create);
    CreateLedgerSchema(db);
    db.Close();
    if (!file.Commit()) throw fail();
}

namespace {

// Files already checked in this process, by identity and version: a file
// replaced (a backup restored) or changed since by anyone but this process
// is checked again.
using FileKey = std::tuple<uint64_t, uint64_t, int64_t, int64_t, int64_t>;
std::mutex gCheckedMutex;
// Told whenever a check on a thread of its own ends.
std::condition_variable gCheckEnded;
std::map<FileKey, bool> gChecked;
// What each known file lacks of the schema, empty for none.
std::map<FileKey, std::string> gShapes;
int gChecks = 0;

FileKey KeyOf(const struct stat& st)
{
    return {uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size), int64_t(st.st_mtim.tv_sec),
            int64_t(st.st_mtim.tv_nsec)};
}

std::optional<FileKey> KeyOfPath(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return KeyOf(st);
}

enum class PageCheck { Whole, Damaged, NotRun };

// The size up to which a file is checked as it opens, in a few milliseconds.
constexpr off_t kCheckAtOpenBytes = off_t(1) << 20;

PageCheck CheckPages(Database& db)
{
    // integrity_check, not quick_check: a damaged index reads as whole
    // pages, and the journals find their lines through the indexes.
    try {
        auto rows = db.Query("PRAGMA integrity_check");
        const bool ok = rows.size() == 1 && !rows[0].empty() && TextOf(rows[0][0]).value_or("") == "ok";
        return ok ? PageCheck::Whole : PageCheck::Damaged;
    } catch (const DbError& e) {
        // Only the check itself finding damage says damaged; a lock or a
        // read that failed says nothing about the file.
        LogLine("LedgerSchema", "integrity_check: " + LogText(e));
        const int primary = e.Code() & 0xff;
        return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? PageCheck::Damaged : PageCheck::NotRun;
    }
}

// A check running on a thread of its own: the connection it checks on (null
// until open), and how far it has gone in SQLite's steps against what a
// file of its pages takes.
struct RunningCheck {
    sqlite3* handle = nullptr;
    std::atomic<int64_t> steps{0};
    std::atomic<int64_t> estimate{0};
};

// SQLite's steps between two looks at how far a check has gone, and about
// how many the integrity check takes for each page of a ledger file.
constexpr int kStepsPerLook = 10000;
constexpr int kCheckNiceness = 5;
constexpr int64_t kStepsPerPage = 2600;

int CountSteps(void* arg)
{
    static_cast<RunningCheck*>(arg)->steps += kStepsPerLook;
    return 0;
}

// Checks running on threads of their own, by the file as it stood when
// each started. At exit a check still running is stopped and waited for:
// it is run again at the next start.
struct BackgroundChecks {
    std::map<FileKey, std::shared_ptr<RunningCheck>> running;
    std::vector<std::thread> threads;
    bool stopping = false;

    ~BackgroundChecks()
    {
        {
            std::lock_guard lock(gCheckedMutex);
            stopping = true;
            for (auto& [key, check] : running)
                if (check->handle) sqlite3_interrupt(check->handle);
        }
        for (std::thread& t : threads) t.join();
    }
};
BackgroundChecks gBackground;

void CheckInBackground(const std::string& path, const FileKey& key, std::shared_ptr<RunningCheck> running)
{
    // On a busy machine the check gives way to the screens' painting.
    ::setpriority(PRIO_PROCESS, pid_t(::gettid()), kCheckNiceness);
    PageCheck check = PageCheck::NotRun;
    try {
        Database db = Database::Open(path, OpenMode::ReadWrite);
        running->estimate = kStepsPerPage * IntegerOf(db.QueryValue("PRAGMA page_count")).value_or(0);
        sqlite3_progress_handler(db.Handle(), kStepsPerLook, CountSteps, running.get());
        bool stopping = false;
        {
            std::lock_guard lock(gCheckedMutex);
            stopping = gBackground.stopping;
            if (!stopping) running->handle = db.Handle(), ++gChecks;
        }
        if (!stopping) check = CheckPages(db);
        std::lock_guard lock(gCheckedMutex);
        running->handle = nullptr;
    } catch (const std::exception& e) {
        // As a lock met by the check at an open: nothing is known of the
        // file, and the next open checks it.
        LogLine("LedgerSchema", "page check of " + path + ": " + LogText(e));
    }
    {
        std::lock_guard lock(gCheckedMutex);
        if (check != PageCheck::NotRun) gChecked[key] = check == PageCheck::Whole;
        gBackground.running.erase(key);
    }
    gCheckEnded.notify_all();
}

// Starts the check of the file in the state `key` on a thread of its own,
// unless it is known, running or the process is ending (with the lock held).
void StartCheck(const std::string& path, const FileKey& key)
{
    if (gChecked.contains(key) || gBackground.running.contains(key) || gBackground.stopping) return;
    auto running = std::make_shared<RunningCheck>();
    gBackground.running[key] = running;
    gBackground.threads.emplace_back(CheckInBackground, path, key, std::move(running));
}

// How often a write waiting for a check lets the screen paint and say how
// far the check has gone.
constexpr auto kWaitSlice = std::chrono::milliseconds(10);

constexpr const char* kCheckingText = "補助簿DBを検査しています…";

// Waits for the check of the file in the state `key` running on its thread,
// telling the person how far it has gone; one not running is started
// first. What it found; whole when no check could run.
bool AwaitCheck(const std::string& path, const FileKey& key)
{
    std::unique_lock lock(gCheckedMutex);
    StartCheck(path, key);
    bool told = false;
    while (!gChecked.contains(key)) {
        const auto it = gBackground.running.find(key);
        if (it == gBackground.running.end()) break;
        std::shared_ptr<RunningCheck> running = it->second;
        // A check about to end is not said.
        if (gCheckEnded.wait_for(lock, kWaitSlice, [&] { return !gBackground.running.contains(key); })) continue;
        WaitStep step{kCheckingText};
        if (const int64_t estimate = running->estimate; estimate > 0)
            step.percent = int(std::min<int64_t>(99, running->steps * 100 / estimate));
        told = true;
        lock.unlock();
        TellWaitStep(step);
        lock.lock();
    }
    const auto found = gChecked.find(key);
    const bool whole = found == gChecked.end() || found->second;
    lock.unlock();
    if (told) TellWaitStep({kCheckingText, 100, true});
    return whole;
}

// The check of a file in the state `key`: known, waited for when it runs on
// a thread, or run now on `db`. Whole when no check could run.
bool PagesWhole(Database& db, const FileKey& key)
{
    {
        std::unique_lock lock(gCheckedMutex);
        gCheckEnded.wait(lock, [&] { return !gBackground.running.contains(key); });
        if (auto it = gChecked.find(key); it != gChecked.end()) return it->second;
        ++gChecks;
    }
    const PageCheck check = CheckPages(db);
    // A check that could not run is run again at the next open.
    if (check == PageCheck::NotRun) return true;
    std::lock_guard lock(gCheckedMutex);
    return gChecked[key] = check == PageCheck::Whole;
}

// A writable connection's commits, followed: a file known whole before this
// process commits into it stays known whole after, as SQLite's own commit
// leaves it, so the next open needs no check. The file's state is taken
// again once the commit has ended (the statement that committed has ended
// with no transaction open); a change by another program in the
// microseconds between the commit and that look would be taken for ours,
// but never one before the commit, which the look before it finds.
struct CommitWatch {
    std::string path;
    std::optional<FileKey> before; // the file known whole as the commit starts
};

int BeforeCommit(void* arg)
{
    auto* watch = static_cast<CommitWatch*>(arg);
    watch->before.reset();
    if (const auto key = KeyOfPath(watch->path)) {
        std::lock_guard lock(gCheckedMutex);
        if (auto it = gChecked.find(*key); it != gChecked.end() && it->second) watch->before = key;
    }
    return 0;
}

int AfterStatement(unsigned type, void* arg, void* p, void*)
{
    auto* watch = static_cast<CommitWatch*>(arg);
    if (type == SQLITE_TRACE_CLOSE) {
        delete watch;
        return 0;
    }
    if (!watch->before || !sqlite3_get_autocommit(sqlite3_db_handle(static_cast<sqlite3_stmt*>(p)))) return 0;
    const FileKey before = *watch->before;
    watch->before.reset();
    if (const auto after = KeyOfPath(watch->path); after && *after != before) {
        std::lock_guard lock(gCheckedMutex);
        gChecked[*after] = true;
        // That state of the file is gone.
        gChecked.erase(before);
        if (auto shape = gShapes.extract(before)) {
            shape.key() = *after;
            gShapes.insert(std::move(shape));
        }
    }
    return 0;
}

void FollowCommits(Database& db, const std::string& path)
{
    sqlite3* handle = db.Handle();
    auto* watch = new CommitWatch{path, std::nullopt};
    sqlite3_commit_hook(handle, BeforeCommit, watch);
    sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE | SQLITE_TRACE_CLOSE, AfterStatement, watch);
}

using Shape = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Each table with its columns, in the order they were made.
Shape TablesAndColumns(Database& db)
{
    Shape tables;
    for (const auto& row : db.Query("SELECT m.name, p.name FROM sqlite_schema m, pragma_table_info(m.name) p"
                                    " WHERE m.type = 'table' ORDER BY m.rowid, p.cid")) {
        const std::string table = TextOf(row[0]).value_or("");
        if (tables.empty() || tables.back().first != table) tables.push_back({table, {}});
        tables.back().second.push_back(TextOf(row[1]).value_or(""));
    }
    return tables;
}

// What the components read and write: a database made from the schema text.
const Shape& ExpectedShape()
{
    static const Shape shape = [] {
        Database d = Database::Open(":memory:", OpenMode::Create);
        d.ExecuteScript(LedgerSchemaSql());
        return TablesAndColumns(d);
    }();
    return shape;
}

// The tables made only when first needed (the own-company settings record,
// at the first carry; the parties' registrations, at the first open that may
// write), as their writers make them: a file may lack them, but one it has
// must have their columns.
const Shape& OptionalShape()
{
    static const Shape shape = [] {
        Database d = Database::Open(":memory:", OpenMode::Create);
        WriteSettingsRecord(d, SettingsRecord{});
        CreatePartyRegistrations(d);
        return TablesAndColumns(d);
    }();
    return shape;
}

// The first table or column of the schema the file lacks ("仕入れデータ に
// 差引残高"), empty when all are there; nothing when the schema cannot be
// read for damage, which the page check says.
std::optional<std::string> MissingFromShape(Database& db)
{
    std::map<std::string, std::set<std::string>> present;
    try {
        for (auto& [table, columns] : TablesAndColumns(db)) present[table].insert(columns.begin(), columns.end());
    } catch (const DbError& e) {
        const int primary = e.Code() & 0xff;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return std::nullopt;
        throw;
    }
    for (const Shape* shape : {&ExpectedShape(), &OptionalShape()})
        for (const auto& [table, columns] : *shape) {
            const auto found = present.find(table);
            if (found == present.end()) {
                if (shape == &ExpectedShape()) return table;
                continue;
            }
            for (const std::string& c : columns)
                if (!found->second.contains(c)) return table + " に " + c;
        }
    return std::string();
}

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The header's read and write versions are 2 for a file in WAL mode.
bool LeftInWalMode(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[20] = {};
    return in.read(header, sizeof header) && header[18] == 2 && header[19] == 2;
}

// A file of the right version whose tables another program changed would
// fail at the first query, deep in a screen and in SQLite's English: it is
// refused at open, before anything reads or writes. Known files are not
// looked at again, as for the page check.
void CheckShape(Database& db, const std::string& path, const std::optional<FileKey>& key)
{
    std::optional<std::string> missing;
    if (key) {
        std::lock_guard lock(gCheckedMutex);
        if (auto it = gShapes.find(*key); it != gShapes.end()) missing = it->second;
    }
    if (!missing) {
        missing = MissingFromShape(db);
        if (missing && key) {
            std::lock_guard lock(gCheckedMutex);
            gShapes[*key] = *missing;
        }
    }
    if (missing && !missing->empty())
        throw DbError(0, "補助簿DBの形式が違います: " + *missing + " がありません\n" + path);
}

std::string DamagedNotice(const std::string& path)
{
    return "補助簿DBが壊れています。読み取り専用で開きました。バックアップから復元してください: " + path;
}

// A book made before the parties' registrations were counted gets their
// table at its first open that may write. One that cannot take it now (a
// lock) stays as it is: the register makes it at its first add or delete.
void AddPartyRegistrations(Database& db, const std::string& path)
{
    if (db.IsReadOnly()) return;
    try {
        if (IntegerOf(db.QueryValue("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?",
                                    {std::string(kTablePartyRegistrations)}))
                .value_or(0) == 0)
            CreatePartyRegistrations(db);
    } catch (const DbError& e) {
        LogLine("LedgerSchema", path + ": " + kTablePartyRegistrations + ": " + LogText(e));
    }
}

} // namespace

int LedgerDatabaseChecks()
{
    std::lock_guard lock(gCheckedMutex);
    return gChecks;
}

Database OpenLedgerDatabase(const std::string& path, LedgerPageCheck pageCheck)
{
    struct stat st {};
    const bool known = ::stat(path.c_str(), &st) == 0;
    const int statError = known ? 0 : errno;
    // A folder or a named pipe is said as what it is; SQLite would read a
    // pipe for good, or call a folder a disk error.
    if (const std::string what = NotAFileText(path); !what.empty())
        throw DbError(SQLITE_CANTOPEN, "補助簿DBを開けません: " + path + ": " + what);
    if (!known && path != ":memory:")
        throw DbError(SQLITE_CANTOPEN, "補助簿DBを開けません: " + path + ": " + FileErrorText(statError, path));
    // Not writable by this user, or marked read-only: said now, not at the
    // first write.
    const bool locked = known && (!(st.st_mode & S_IWUSR) || ::access(path.c_str(), W_OK) != 0);
    Database db;
    int64_t version = 0;
    try {
        db = Database::Open(path, locked ? OpenMode::ReadOnly : OpenMode::ReadWrite);
        version = db.UserVersion();
    } catch (const DbError& e) {
        const std::string folder = FolderOf(path);
        if ((e.Code() & 0xff) != SQLITE_CANTOPEN || !LeftInWalMode(path) || ::access(folder.c_str(), W_OK) == 0) throw;
        const int folderError = errno;
        // SQLite reads such a file only beside an index file it makes in the
        // folder; "cannot open" alone would not say what to change.
        throw DbError(e.Code(),
                      "補助簿DBを開けません: " + path + ": 先行書き込みログ方式で記録されたファイルは、書き込めるフォルダになければ読めません: " +
                          folder + ": " + FileErrorText(folderError, folder),
                      e.Detail());
    }
    if (version != kLedgerSchemaVersion)
        throw DbError(0, "補助簿DBの形式が違います (版 " + std::to_string(version) + "): " + path);
    const FileKey key = KeyOf(st);
    CheckShape(db, path, known ? std::optional(key) : std::nullopt);
    // SQLite keeps a file of a newer writer read-only too.
    if (locked || db.IsReadOnly()) db.SetReadOnlyNotice("補助簿DBは読み取り専用です。変更は保存できません: " + path);
    if (!known) return db;

    // A small file is checked at its open, in about the time a screen takes
    // to paint once, and its damage said as the screen opens.
    if (pageCheck == LedgerPageCheck::Background && st.st_size > kCheckAtOpenBytes) {
        std::unique_lock lock(gCheckedMutex);
        const auto it = gChecked.find(key);
        const bool unknown = it == gChecked.end(), whole = !unknown && it->second;
        StartCheck(path, key);
        lock.unlock();
        // What the check has not passed takes no write on this connection:
        // its first write waits for the check, and is refused if the check
        // finds damage.
        if (unknown) {
            db.Execute("PRAGMA query_only = 1");
            db.SetWriteGate([path, key](Database& d) {
                if (!AwaitCheck(path, key)) {
                    d.SetReadOnlyNotice(DamagedNotice(path));
                    throw DbError(SQLITE_CORRUPT, DamagedNotice(path));
                }
                d.Execute("PRAGMA query_only = 0");
                if (!d.IsReadOnly()) FollowCommits(d, path);
                AddPartyRegistrations(d, path);
            });
            return db;
        }
        if (whole) {
            if (!db.IsReadOnly()) FollowCommits(db, path);
            AddPartyRegistrations(db, path);
            return db;
        }
    }
    if (PagesWhole(db, key)) {
        if (!db.IsReadOnly()) FollowCommits(db, path);
        AddPartyRegistrations(db, path);
        return db;
    }
    // Damaged: nothing may be written into it; reading what is still there
    // helps the user decide.
    db.Close();
    Database readOnly = Database::Open(path, OpenMode::ReadOnly);
    readOnly.SetReadOnlyNotice(DamagedNotice(path));
    return readOnly;
}

void WaitForLedgerCheck(const std::string& path)
{
    const auto key = KeyOfPath(path);
    if (!key) return;
    {
        std::lock_guard lock(gCheckedMutex);
        if (!gBackground.running.contains(*key)) return;
    }
    AwaitCheck(path, *key);
}

Database& MemoryLedgerDatabase()
{
    static Database db = [] {
        Database d = Database::Open(":memory:", OpenMode::Create);
        CreateLedgerSchema(d);
        return d;
    }();
    return db;
}

} // namespace nv
