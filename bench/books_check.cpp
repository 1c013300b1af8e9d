// Screens opened while the check of the books runs beside them, as a
// bookkeeper with years of books meets them: the supplier register and a
// 1,000-line purchase journal, created from their ProgIDs as the menu
// creates them, opened 0 ms and 300 ms after the menu's start has opened
// the books (which starts their check on a thread of its own), and the
// journal opened right after another program saved into books this
// process had checked. Books of about 120 MB against 3 MB (the same 50
// parties, the large ones with a 51st of a long journal) in alternate
// rounds, each timed from the screen's call to the end of its first paint.
// Before each round another program saves into the books, so that the
// process knows them no better than a program just started. Also the
// longest the painting thread went without running its 1 ms timer while a
// check ran: beside the menu before the screen opens, and in a write made
// after the screen that waited for the check with its words on screen.
#include "FirstPaintEnd.h"
#include "LedgerBooks.h"
#include "PeerRatio.h"

#include "ledger/common/EntryVariants.h"
#include "ledger/common/LedgerSchema.h"
#include "platform/automation/Automation.h"
#include "platform/ui/AutoPrompt.h"
#include "platform/ui/QtPrompt.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using nvbench::FirstPaintEnd;
using Clock = FirstPaintEnd::Clock;

enum Screen { kRegister, kJournal };
enum Book { kSmall, kLarge };
// The party whose journal opens: one of 1,000 lines.
constexpr int64_t kParty = 25;
// The delay argument of a journal opened right after another program's
// save, with no menu before it.
constexpr int kAfterOthersSave = -1;

struct DataFolder {
    std::filesystem::path dir;
    std::string folders[2];
    int64_t parties[2] = {};
    DataFolder()
    {
        dir = std::filesystem::temp_directory_path() / ("nv-bench-books-check-" + std::to_string(getpid()));
        // The large books hold the same parties and one more of a long
        // journal (about 55 bytes a line), so the register shows as many
        // rows in both.
        const int64_t longLines = (nvbench::ShortMode() ? 12 : 120) * 18000;
        for (int b = kSmall; b <= kLarge; ++b) {
            const std::filesystem::path folder = dir / ("book" + std::to_string(b));
            nvbench::MakeBooks(folder, {50, b == kLarge ? longLines : 0, 0});
            folders[b] = folder.string() + "/";
            nv::Database d = nv::Database::Open(Db(b), nv::OpenMode::ReadOnly);
            parties[b] = nv::IntegerOf(d.QueryValue("SELECT count(*) FROM \"仕入れ先\"")).value_or(0);
        }
        std::ofstream progids(dir / "progids", std::ios::binary);
        progids << "SupplierBook.shiiresakiClass\t" NV_SUPPLIERBOOK_PLUGIN "\tshiiresakiClass\t\n"
                << "PurchaseJournal.shiiredataClass\t" NV_PURCHASEJOURNAL_PLUGIN "\tshiiredataClass\t\n"
                << "NvZzIME.imeClass\t" NV_IME_PLUGIN "\timeClass\t\n";
        progids.close();
        setenv("NIVALO_PROGIDS", (dir / "progids").c_str(), 1);
    }
    ~DataFolder() { std::filesystem::remove_all(dir); }
    std::string Db(int book) const { return folders[book] + "補助簿DB.MDB"; }
};

DataFolder& Data()
{
    static DataFolder data;
    return data;
}

// Answers every question with its default, as the suite's runs do, but
// shows a write's wait for the check in the window a person sees.
class ShownWaits : public nv::ui::AutoPrompt {
public:
    void ShowProgress(const nv::ui::Progress& p) override { shown_.ShowProgress(p); }

private:
    nv::ui::QtPrompt shown_;
};

// The longest gap between two runs of a 1 ms timer on the painting thread
// while it is started.
class GapWatch {
public:
    GapWatch()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    void Start()
    {
        last_ = Clock::now();
        timer_.start();
    }
    void Stop()
    {
        Tick();
        timer_.stop();
    }
    double LongestMs() const { return longest_; }

private:
    void Tick()
    {
        const Clock::time_point now = Clock::now();
        longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
        last_ = now;
    }
    QTimer timer_;
    Clock::time_point last_;
    double longest_ = 0;
};

// The event loop run for `ms` milliseconds, as the menu waits for a click.
void Idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Another program's save into the books; false when it failed.
bool OtherProgramSaves(const std::string& db)
{
    const std::string party = std::to_string(kParty);
    char* argv[] = {const_cast<char*>(NV_OTHER_SAVE), const_cast<char*>(db.c_str()), const_cast<char*>(party.c_str()),
                    nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, NV_OTHER_SAVE, nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The screen created from its ProgID and opened on the book, from the call
// until its first paint has ended: seconds, and the rows its grid showed
// then (-1: no grid painted).
std::pair<double, int> OpenScreen(Screen screen, int book)
{
    nv::CompanySettings s;
    s.StartYear = 2005, s.StartMonth = 4, s.StartDay = 1;
    s.EndYear = 2006, s.EndMonth = 3, s.EndDay = 31;
    s.PurchaseClosingDay = "末日";
    nv::Variant folder(Data().folders[book]), mode(int16_t{1}), settings = nv::SettingsArrayOf(s);
    nv::Variant party = nvbench::PartyRecord(kParty);
    std::vector<nv::Variant> args{nv::Variant::ByRef(&folder), nv::Variant::ByRef(&mode),
                                  nv::Variant::ByRef(&settings)};
    if (screen == kJournal) args.push_back(nv::Variant::ByRef(&party));
    return nvbench::OpenToFirstPaint(screen == kJournal ? "PurchaseJournal.shiiredataClass" : "SupplierBook.shiiresakiClass",
                                     args);
}

struct Round {
    double seconds = 0;
    double blockedMs = 0;  // the longest the painting thread was kept from its timer
    std::string problem;
};

// One round: another program saves; the menu's start opens the books and
// the screen opens `delay` ms later (or at once, without the menu, after
// kAfterOthersSave); then a write through the menu's connection, which
// waits for the check when it still runs.
Round RunRound(Screen screen, int book, int delay, bool cold)
{
    Round r;
    const std::string db = Data().Db(book);
    if (!OtherProgramSaves(db)) r.problem = "another program could not save into " + db;
    if (cold) nvbench::OtherWork();
    GapWatch gaps;
    nv::Database menu;
    if (delay != kAfterOthersSave) {
        menu = nv::OpenLedgerDatabase(db, nv::LedgerPageCheck::Background);
        gaps.Start();
        Idle(delay);
        gaps.Stop();
    }
    const auto [seconds, rows] = OpenScreen(screen, book);
    r.seconds = seconds;
    const int64_t want = screen == kJournal ? nvbench::kLinesPerParty + 1 : Data().parties[book];
    if (rows != want)
        r.problem = "the first paint showed " + std::to_string(rows) + " rows, not " + std::to_string(want);
    if (!menu.IsOpen()) menu = nv::OpenLedgerDatabase(db, nv::LedgerPageCheck::Background);
    gaps.Start();
    try {
        menu.Execute("UPDATE \"仕入れ先\" SET \"仕入先名\" = \"仕入先名\" WHERE \"仕入先No\" = 1");
    } catch (const nv::Failure& e) {
        r.problem = std::string("the write after the screen was refused: ") + e.what();
    }
    gaps.Stop();
    r.blockedMs = gaps.LongestMs();
    return r;
}

// Arguments: the screen (0 the register, 1 the journal); the delay after
// the menu's start in ms (-1: the journal right after another program's
// save); cold (1) with other work before the open. "ms" is the 120 MB
// book's best round, "small_ms" the 3 MB book's, "large_over_small" the
// one over the other ("_med": medians); "blocked_ms" the longest the
// painting thread was kept from its timer while a check ran, in any round.
void BM_ScreenOpenLargeBookVsSmall(benchmark::State& state)
{
    const auto screen = Screen(state.range(0));
    const int delay = int(state.range(1));
    const bool cold = state.range(2) != 0;
    std::string problem = RunRound(screen, kLarge, delay, cold).problem;
    if (problem.empty()) problem = RunRound(screen, kSmall, delay, cold).problem;
    if (!nvbench::Checked(state, problem)) return;
    state.counters["large_MB"] = double(nvbench::FileBytes(Data().Db(kLarge))) / 1e6;
    state.counters["small_MB"] = double(nvbench::FileBytes(Data().Db(kSmall))) / 1e6;
    std::vector<double> large, small;
    double blocked = 0;
    for (auto _ : state) {
        for (int book : {kLarge, kSmall}) {
            const Round r = RunRound(screen, book, delay, cold);
            if (!r.problem.empty()) problem = r.problem;
            (book == kLarge ? large : small).push_back(r.seconds);
            blocked = std::max(blocked, r.blockedMs);
        }
    }
    nvbench::ReportLargeOverSmall(state, large, small);
    state.counters["blocked_ms"] = blocked;
    if (!problem.empty()) state.SkipWithError(problem.c_str());
}
BENCHMARK(BM_ScreenOpenLargeBookVsSmall)
    ->ArgNames({"screen", "delay", "cold"})
    ->ArgsProduct({{kRegister, kJournal}, {0, 300}, {0, 1}})
    ->Args({kJournal, kAfterOthersSave, 0})
    ->Args({kJournal, kAfterOthersSave, 1})
    ->Iterations(nvbench::ShortMode() ? 1 : 9)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("NIVALO_PROMPTS", "auto", 0);
    QApplication app(argc, argv);
    nv::ui::ScopedPrompt prompt(std::make_unique<ShownWaits>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
