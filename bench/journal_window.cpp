// Opening a journal window from its ProgID, as a bookkeeper meets it: right
// after an edit saved in the same process, from the fcFrmOp call until the
// window's first paint has ended (lines loaded, balanced, the new line
// offered, the grid drawn), offscreen; beside a program reading the same
// lines through SQLite's own statements (the file opened, the party's rows
// read column by column, closed), in the same rounds. Parties of 1,000 and
// 100,000 lines, in books of about 3 MB (50 parties of 1,000 lines), of the
// least that holds the long party (9 MB) and of 120 MB. Every round follows
// a saved edit of the party's second line (its 品名 changed, through the
// ledger's own connection), so the file has changed since the last open.
// The warm figure is the best round; the cold one the median of rounds
// with other work between the edit and the open (OtherWork).
#include "ledger/common/LedgerSchema.h"
#include "platform/automation/Automation.h"

#include "FirstPaintEnd.h"
#include "LedgerBooks.h"
#include "PeerRatio.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using nvbench::kLinesPerParty;
constexpr int kParties = 50;
// The party of a long journal, after the others.
constexpr int64_t kLongParty = kParties + 1;
int64_t LongPartyLines() { return nvbench::ShortMode() ? 3000 : 100000; }
int64_t LargeBookMegabytes() { return nvbench::ShortMode() ? 12 : 120; }

enum Book { kSmall, kMiddle, kLarge };

struct DataFolder {
    std::filesystem::path dir;
    std::string folders[3];
    DataFolder()
    {
        dir = std::filesystem::temp_directory_path() / ("nv-bench-journal-window-" + std::to_string(getpid()));
        const nvbench::BookSpec specs[] = {{kParties, 0, 0},
                                           {kParties, LongPartyLines(), 0},
                                           {kParties, LongPartyLines(), LargeBookMegabytes()}};
        for (int b = kSmall; b <= kLarge; ++b) {
            const std::filesystem::path folder = dir / ("book" + std::to_string(b));
            nvbench::MakeBooks(folder, specs[b]);
            folders[b] = folder.string() + "/";
        }
        std::ofstream progids(dir / "progids", std::ios::binary);
        progids << "PurchaseJournal.shiiredataClass\t" NV_PURCHASEJOURNAL_PLUGIN "\tshiiredataClass\t\n"
                << "NvZzIME.imeClass\t" NV_IME_PLUGIN "\timeClass\t\n";
        progids.close();
        setenv("NIVALO_PROGIDS", (dir / "progids").c_str(), 1);
    }
    ~DataFolder() { std::filesystem::remove_all(dir); }
    std::string Db(int book) const { return folders[book] + "補助簿DB.MDB"; }
};

nv::Variant Array(std::vector<nv::Variant> items)
{
    return nv::MakeArray(std::move(items));
}

DataFolder& Data()
{
    static DataFolder data;
    return data;
}

// The party's lines read through SQLite's own statements; how many.
int SqliteRead(const std::string& db, int64_t party)
{
    sqlite3* conn = nullptr;
    int rows = 0;
    if (sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(conn, "SELECT _rowid_, * FROM \"仕入れデータ\" WHERE \"仕入先No\" = ?", -1, &st,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(st, 1, party);
            int64_t sum = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                ++rows;
                for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER: sum += sqlite3_column_int64(st, c); break;
                    case SQLITE_FLOAT: sum += int64_t(sqlite3_column_double(st, c)); break;
                    case SQLITE_TEXT: sum += sqlite3_column_bytes(st, c); break;
                    default: break;
                    }
            }
            benchmark::DoNotOptimize(sum);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(conn);
    return rows;
}

// The window opened on `party` from fcFrmOp to the end of its first paint,
// in seconds; the rows its grid showed then (-1: no grid painted).
std::pair<double, int> OpenWindow(int book, int64_t party)
{
    std::vector<nv::Variant> settings(23);
    settings[8] = 2005.0f, settings[9] = 4.0f, settings[10] = 1.0f;
    settings[11] = 2006.0f, settings[12] = 3.0f, settings[13] = 31.0f;
    nv::Variant f(Data().folders[book]), m(int16_t{1}), s = Array(settings), p = nvbench::PartyRecord(party);
    std::vector<nv::Variant> args{nv::Variant::ByRef(&f), nv::Variant::ByRef(&m), nv::Variant::ByRef(&s),
                                  nv::Variant::ByRef(&p)};
    return nvbench::OpenToFirstPaint("PurchaseJournal.shiiredataClass", args);
}

// An edit of the party's second line saved as a screen saves it: through the
// ledger's own connection, in a transaction.
void SaveAnEdit(int book, int64_t party)
{
    static int edits = 0;
    nv::Database d = nv::OpenLedgerDatabase(Data().Db(book));
    nv::Transaction t(d);
    d.Execute("UPDATE \"仕入れデータ\" SET \"品名\" = ? WHERE \"仕入先No\" = ? AND \"データ数\" = 1",
              {std::string(++edits % 2 ? "品目" : "品物"), party});
    t.Commit();
}

int64_t PartyOf(int64_t lines) { return lines == kLinesPerParty ? 25 : kLongParty; }
int64_t LinesOf(int64_t party) { return party == kLongParty ? LongPartyLines() : kLinesPerParty; }

std::string WrongWindow(int book, int64_t party)
{
    const int64_t lines = LinesOf(party);
    const int shown = OpenWindow(book, party).second, read = SqliteRead(Data().Db(book), party);
    return shown != lines + 1 ? "the first paint showed " + std::to_string(shown) + " rows, not the party's lines and the new line"
           : read != lines    ? "SQLite read " + std::to_string(read) + " lines"
                              : "";
}

// Arguments: 1,000 or 100,000 lines; the book (0 about 3 MB, 1 the least
// that holds the long party, 2 about 120 MB); cold (1) with other work
// between the saved edit and the open.
void BM_OpenJournalWindowAfterASaveVsSqlite(benchmark::State& state)
{
    const int book = int(state.range(1));
    const int64_t party = PartyOf(state.range(0)), lines = LinesOf(party);
    const std::string db = Data().Db(book);
    if (!nvbench::Checked(state, WrongWindow(book, party))) return;
    state.counters["book_MB"] = double(nvbench::FileBytes(db)) / 1e6;
    bool right = true;
    nvbench::AgainstPeerTimed(
        state, "sqlite3",
        [&] {
            SaveAnEdit(book, party);
            if (state.range(2)) nvbench::OtherWork();
        },
        [&] {
            const auto [seconds, rows] = OpenWindow(book, party);
            right = rows == lines + 1 && right;
            return seconds;
        },
        [&] { right = SqliteRead(db, party) == lines && right; });
    if (!right) state.SkipWithError("a round showed or read the wrong lines");
}
BENCHMARK(BM_OpenJournalWindowAfterASaveVsSqlite)
    ->Args({1000, kSmall, 0})
    ->Args({1000, kSmall, 1})
    ->Args({1000, kLarge, 0})
    ->Args({1000, kLarge, 1})
    ->Args({100000, kMiddle, 0})
    ->Args({100000, kMiddle, 1})
    ->Args({100000, kLarge, 0})
    ->Args({100000, kLarge, 1})
    ->Unit(benchmark::kMillisecond);

// The same 1,000-line party's window after a saved edit, in the 120 MB book
// against the 3 MB one, in alternate rounds: what the size of the whole book
// adds to a screen's open. "large_over_small" is the 120 MB book's time over
// the 3 MB book's, best round against best round ("_med": median against
// median). Argument: cold (1).
void BM_JournalWindowLargeBookVsSmall(benchmark::State& state)
{
    const int64_t party = PartyOf(kLinesPerParty);
    if (!nvbench::Checked(state, WrongWindow(kLarge, party) + WrongWindow(kSmall, party))) return;
    std::vector<double> large, small;
    bool right = true;
    auto round = [&](int book) {
        SaveAnEdit(book, party);
        if (state.range(0)) nvbench::OtherWork();
        const auto [seconds, rows] = OpenWindow(book, party);
        right = rows == kLinesPerParty + 1 && right;
        return seconds;
    };
    if (!nvbench::ShortMode()) round(kLarge), round(kSmall);
    for (auto _ : state) {
        large.push_back(round(kLarge));
        small.push_back(round(kSmall));
    }
    nvbench::ReportLargeOverSmall(state, large, small);
    if (!right) state.SkipWithError("a round showed the wrong lines");
}
BENCHMARK(BM_JournalWindowLargeBookVsSmall)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("NIVALO_PROMPTS", "auto", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
