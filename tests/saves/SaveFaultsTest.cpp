// Every save path fails at its 1st, 2nd, 3rd ... write, flush, rename,
// creation of a file, mode change and link in turn until it goes through,
// once and then on a disk that stays failing from there on: after each
// failure the old file or rows are as they were, byte for byte, nothing is
// left beside them, what a person reads holds no Latin word but file names,
// and the cause is kept.
#include "WriteFaultShim.h"

#include "SampleDocs.h"
#include "Viewer/PagelookDoc.h"
#include "Viewer/PrintLoop.h"
#include "control/OutputDevice.h"
#include "engine/core/EngineLog.h"
#include "ledger/common/CompanyFile.h"
#include "ledger/common/LedgerSchema.h"
#include "ledger/common/ModuleGlobal.h"
#include "ledger/journal/JournalTestDb.h"
#include "ledger/journal/print/JournalPrinting.h"
#include "ledger/master/CompanyEditor.h"
#include "ledger/master/ItemNames.h"
#include "ledger/master/PartyRegister.h"
#include "ledger/shell/MenuBooks.h"
#include "platform/core/Cp932.h"
#include "platform/core/FileErrors.h"
#include "platform/db/DbError.h"
#include "platform/print/FormRegistry.h"
#include "platform/qt/PrinterByName.h"
#include "platform/ui/ScriptedPrompt.h"
#include "support/StoreFixtures.h"

#include <QApplication>
#include <QLineEdit>

#include <cstring>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

using namespace nv;
using namespace nvtest;
namespace fs = std::filesystem;

namespace {

// What a save gave: nothing when it went through, else the words a person
// reads and the cause the error carries.
struct Outcome {
    bool saved = true;
    std::string said, detail;
};

Outcome Attempt(const std::function<void()>& save)
{
    try {
        save();
        return {};
    } catch (const DbError& e) {
        return {false, e.what(), e.Detail()};
    } catch (const CException& e) {
        // The engine's words are CP932, and the control logs them as they are.
        return {false, Cp932ToUtf8(e.what()), Cp932ToUtf8(e.what())};
    } catch (const std::exception& e) {
        return {false, e.what(), {}};
    }
}

std::string Books(const fs::path& home) { return (home / "補助簿DB.MDB").string(); }

Outcome Of(const StepOutcome& step)
{
    return {bool(step), step.said, step.cause};
}

// What 更新 after a typed cell, and 残高更新, run on the book.
Outcome SaveJournal(const fs::path& home, bool balance)
{
    JournalTestDb t(JournalSide::Purchases, Books(home));
    JournalBook book(t.db, t.Entry(7, 1000));
    book.SearchPeriod();
    JournalFollow follow;
    if (balance) {
        const JournalBook::Rebalanced out = book.UpdateBalances(follow);
        return Of(out.balance ? out.newLine : out.balance);
    }
    book.SetCell(1, JournalColumn::Item, "ナット");
    return Of(book.SaveTyped(follow));
}


struct SavePath {
    const char* name;
    const char* file; // whose bytes are the state; none: the journal's rows
    std::function<void(const fs::path& home)> setUp;
    std::function<Outcome(const fs::path& home)> save;
    std::function<std::string(const fs::path& home)> rows = {}; // the state's rows, when not the journal's
    bool widgets = true; // false: the books' and the settings' own classes, run before any application exists
    // What the save left is finished once the disk works again (the next start).
    std::function<Outcome(const fs::path& home, const Outcome& out)> finish = {};
};

void JournalBooks(const fs::path& home)
{
    JournalTestDb t(JournalSide::Purchases, Books(home), true);
    t.AddParty(7, "山田商店", 1000);
    t.AddLine(7, {2005, 4, 1, "前期繰越金額", {}, {}, {}, {}, 1000});
    // Balances not yet counted: 残高更新 writes them.
    for (int d = 2; d < 12; ++d) t.AddLine(7, {2005, 4, d, "ボルト", {}, {}, 100, {}, 0});
}

void OldFile(const fs::path& home, const char* name) { WriteFileBytes(home / name, "an older file"); }

// The journal's books with balances counted: printing the ledger writes no row.
void BalancedJournalBooks(const fs::path& home)
{
    JournalBooks(home);
    JournalTestDb t(JournalSide::Purchases, Books(home));
    JournalBook book(t.db, t.Entry(7, 1000));
    book.SearchPeriod();
    book.CalcRunningBalance();
    OldFile(home, "元帳.pdf");
}

// The print menu's 仕入張印刷 on the PDF printer, through the control its
// ProgID makes; the drawing's failure is said through the prompt.
Outcome PrintLedgerToPdf(const fs::path& home)
{
    TempDir data; // the PRINT folder the control's printer keeps
    setenv("NIVALO_HOME", data.path().c_str(), 1);
    setenv("NIVALO_PROGIDS", NV_BINARY_DIR "/share/progids", 1);
    setenv("PRINTER", ("pdf:" + (home / "元帳.pdf").string()).c_str(), 1);
    auto* script = new ui::ScriptedPrompt;
    ui::ScopedPrompt prompt{std::unique_ptr<ui::Prompt>(script)};
    Outcome out;
    {
        JournalTestDb t(JournalSide::Purchases, Books(home));
        JournalBook book(t.db, t.Entry(7, 1000));
        book.SearchPeriod();
        ModuleGlobal g;
        JournalPrinting printing(book, t.db, g.Settings, false, {});
        out = Of(printing.PrintMenu(0));
    }
    for (const auto& asked : script->AllAsked())
        if (asked.icon == ui::Icon::Warning || asked.icon == ui::Icon::Error) out.said += asked.text.toStdString();
    unsetenv("PRINTER");
    unsetenv("NIVALO_PROGIDS");
    unsetenv("NIVALO_HOME");
    return out;
}

// Books of some pages to copy, and an older copy of the name.
void BooksToCopy(const fs::path& home, const char* copy)
{
    CreateEmptyLedgerDatabase(Books(home));
    Database db = Database::Open(Books(home));
    Transaction t(db);
    for (int i = 0; i < 200; ++i)
        db.Execute("INSERT INTO \"品名\" (\"品名\") VALUES (?)", {std::string(50, char('a' + i % 26))});
    t.Commit();
    OldFile(home, copy);
}

// 自社登録's books: a supplier and a customer with a year to carry forward,
// and the settings file of that year.
void CompanyBooks(const fs::path& home)
{
    ModuleGlobal g;
    g.AppFolderPath = home.string() + "/";
    CompanySettings& s = g.Settings;
    s.StartYear = 2004, s.StartMonth = 10, s.StartDay = 1;
    s.EndYear = 2005, s.EndMonth = 3, s.EndDay = 31;
    s.PurchaseClosingDay = "２５日", s.SalesClosingDay = "末日";
    g.gsWriteCompany();
    CreateEmptyLedgerDatabase(Books(home));
    OpenLedgerDatabase(Books(home)).ExecuteScript(
        "INSERT INTO 仕入れ先 (仕入先No, 仕入先名, 〆切期日, 繰越金額) VALUES (1, '山田商店', '２５日', 120000);"
        "INSERT INTO 売上げ先 (売上先No, 売上先名, 〆切期日, 繰越金額) VALUES (1, '青木商会', '末日', 80000);"
        "INSERT INTO 仕入れデータ (仕入先No, データ数, 年, 月, 日, 品名, 仕入金額, 支払金額, 差引残高) VALUES"
        " (1, 0, 2004, 10, 1, '前期繰越金額', NULL, NULL, 120000), (1, 1, 2004, 11, 5, '鋼材', 35000, NULL, 155000);"
        "INSERT INTO 売上げデータ (売上先No, データ数, 年, 月, 日, 品名, 売上金額, 受入金額, 差引残高) VALUES"
        " (1, 0, 2004, 10, 1, '前期繰越金額', NULL, NULL, 80000), (1, 1, 2004, 10, 20, 'みかん', 46200, NULL, 126200);"
        "INSERT INTO 品名 (品名) VALUES ('みかん');");
}

std::string LedgerRows(const fs::path& home)
{
    Database db = OpenLedgerDatabase(Books(home));
    std::ostringstream out;
    for (const auto& table : db.Query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        out << *TextOf(table[0]) << '\n';
        for (const auto& row : db.Query("SELECT * FROM \"" + *TextOf(table[0]) + "\" ORDER BY _rowid_"))
            for (const DbValue& v : row) out << TextOf(v).value_or("") << NumberOf(v).value_or(0) << '\t';
    }
    return out.str();
}

ModuleGlobal CompanyOf(const fs::path& home)
{
    ModuleGlobal g;
    g.AppFolderPath = home.string() + "/";
    g.Settings.DatabaseName = FixedText("補助簿DB.MDB", kDatabaseNameWidth);
    return g;
}

struct NoStatus : StatusBarPanels {
    void SetPanelText(int, const std::string&) override {}
};

// What 自社登録's editor returned, as its screen shows it: a failure is what
// it says as an error.
Outcome Said(const StepOutcome& out)
{
    if (out.tone != StepOutcome::Tone::Error) return {};
    return {false, out.said, out.cause};
}

// The menu's next start, which puts a settings file left behind committed
// books in place.
Outcome ReopenedAtTheNextStart(const fs::path& home, const Outcome& out,
                               const std::function<bool(const CompanySettings&)>& saved)
{
    MenuBooks reopened(home.string() + "/");
    reopened.CheckDatabase();
    reopened.ReadSettings();
    return {saved(reopened.Globals().Settings), out.said, out.detail};
}

// 閉じる after a name and a closing day were typed.
Outcome SaveCompany(const fs::path& home)
{
    ModuleGlobal g = CompanyOf(home);
    NoStatus status;
    CompanyEditor editor(g, status);
    editor.Open();
    editor.SetField(8, "青木");
    editor.SetClosingDay(1, "２０日");
    return Said(editor.Save());
}

Outcome FinishSaveAtNextStart(const fs::path& home, const Outcome& out)
{
    if (out.said.find("次に開いたときに書き直します") == std::string::npos) return out;
    return ReopenedAtTheNextStart(home, out, [](const CompanySettings& s) { return TrimRight(s.OwnerName) == "青木"; });
}

// The carry button after a new start was typed.
Outcome CarryToNewStart(const fs::path& home)
{
    ModuleGlobal g = CompanyOf(home);
    NoStatus status;
    CompanyEditor editor(g, status);
    editor.Open();
    editor.SetField(0, "2005");
    editor.SetField(6, "4");
    return Said(editor.Carry());
}

// A settings file left behind a committed carry is the designed two-step
// state: the books carried, the file still the old one, and the person told
// that the next start finishes it. Through when that start puts it in place.
int gFinishedAtNextStart = 0;

Outcome FinishCarryAtNextStart(const fs::path& home, const Outcome& out)
{
    if (out.said.find("次に開いたときに書き直します") == std::string::npos) return out;
    ++gFinishedAtNextStart;
    const CompanySettings old = ReadCompanyFile((home / "company.w1").string()).Settings;
    EXPECT_EQ(old.StartYear, 2004) << "the settings file is still the old year's";
    TempDir fresh;
    CompanyBooks(fresh.path());
    EXPECT_NE(LedgerRows(home), LedgerRows(fresh.path())) << "the books were carried";
    return ReopenedAtTheNextStart(home, out,
                                  [](const CompanySettings& s) { return s.StartYear == 2005 && s.StartMonth == 4; });
}

// What a step of a screen without its window gave.
// A name typed on the line being appended, and Enter.
Outcome EnterItemName(const fs::path& home)
{
    Database db = OpenLedgerDatabase(Books(home));
    ItemNames names(db);
    if (const StepOutcome loaded = names.Load(); !loaded) return Of(loaded);
    const int appended = names.LineCount() - 1;
    names.Edit(appended, "鉄板");
    return Of(names.Store(appended));
}

// A register opened on 自社登録's books with their settings, as the menu
// opens it.
std::optional<Outcome> OpenRegister(PartyRegister& parties)
{
    if (const StepOutcome opened = parties.Open(); !opened) return Of(opened);
    parties.Setup();
    return std::nullopt;
}

CompanySettings BooksSettings(const fs::path& home)
{
    CompanySettings s = ReadCompanyFile((home / "company.w1").string()).Settings;
    s.DatabaseName = FixedText("補助簿DB.MDB", kDatabaseNameWidth);
    return s;
}

// 追加, a name and an amount typed, and 登録: the party with its opening
// line, or neither.
Outcome RegisterSupplier(const fs::path& home)
{
    PartyRegister parties(JournalSide::Purchases, home.string() + "/", BooksSettings(home));
    if (auto failed = OpenRegister(parties)) return *failed;
    if (const StepOutcome added = parties.Add(); !added) return Of(added);
    parties.EditField(kName, "丸山商店");
    parties.EditField(kCarryForward, "12500");
    return Of(parties.Register());
}

// A customer's address typed, and 閉じる, which writes it.
Outcome EditCustomer(const fs::path& home)
{
    PartyRegister parties(JournalSide::Sales, home.string() + "/", BooksSettings(home));
    if (auto failed = OpenRegister(parties)) return *failed;
    parties.EditField(kAddress, "大阪市北区");
    return Of(parties.SaveAll());
}

// 削除 of a customer, answered OK: the customer with every line, or nothing.
Outcome DeleteCustomer(const fs::path& home)
{
    PartyRegister parties(JournalSide::Sales, home.string() + "/", BooksSettings(home));
    if (auto failed = OpenRegister(parties)) return *failed;
    return Of(parties.Delete(parties.Current(), true));
}

const SavePath kPaths[] = {
    {"仕訳の保存", nullptr, JournalBooks, [](auto& home) { return SaveJournal(home, false); }, {}, false},
    {"残高更新", nullptr, JournalBooks, [](auto& home) { return SaveJournal(home, true); }, {}, false},
    {"自社登録の保存", "company.w1", CompanyBooks, SaveCompany, LedgerRows, false, FinishSaveAtNextStart},
    {"自社登録の繰越", "company.w1", CompanyBooks, CarryToNewStart, LedgerRows, false, FinishCarryAtNextStart},
    // A first start's new files, each made beside and linked into place.
    {"初回起動の補助簿DB", "補助簿DB.MDB", [](auto&) {},
     [](auto& home) { return Of(MenuBooks(home.string() + "/").CreateDatabase(true)); }, {}, false},
    {"初回起動の設定ファイル", "company.w1", [](auto&) {},
     [](auto& home) { return Of(MenuBooks(home.string() + "/").CreateSettings({2005, 4, 1})); }, {}, false},
    {"品名の登録", nullptr, CompanyBooks, EnterItemName, LedgerRows, false},
    {"仕入先の登録", nullptr, CompanyBooks, RegisterSupplier, LedgerRows, false},
    {"売上先の書き換え", nullptr, CompanyBooks, EditCustomer, LedgerRows, false},
    {"売上先の削除", nullptr, CompanyBooks, DeleteCustomer, LedgerRows, false},
    {"終了時のバックアップ", "控え.MDB", [](auto& home) { BooksToCopy(home, "控え.MDB"); },
     [](auto& home) {
         // What the menu runs once the person has chosen the file.
         return Of(MenuBooks(home.string() + "/").Backup((home / "控え.MDB").string()));
     },
     {}, false},
    {"複写", "複写.MDB", [](auto& home) { BooksToCopy(home, "複写.MDB"); },
     [](auto& home) {
         // What 自社登録's 複写 runs once the person has chosen the file.
         ModuleGlobal g = CompanyOf(home);
         NoStatus status;
         CompanyEditor editor(g, status);
         editor.Open();
         return Said(editor.CopyDatabase((home / "複写.MDB").string()));
     },
     {}, false},
    {"用紙の登録", "paper-forms", [](auto& home) { OldFile(home, "paper-forms"); },
     [](auto& home) {
         const FormInfo1 form{0, "請求書", 210000, 297000, 0, 0, 210000, 297000};
         return Outcome{FormRegistry((home / "paper-forms").string()).Add(form) == SpoolStatus::Ok, "", ""};
     }},
    {"ドキュメントの出力", "Tvdoc1.tvd", [](auto& home) { OldFile(home, "Tvdoc1.tvd"); },
     [](auto& home) {
         return Attempt([&] {
             TvDocStore store;
             store.Create((home / "Tvdoc1.tvd").string());
             store.WriteForm(*store::MakeForm("F"));
             store.Close();
         });
     }},
    {"PDF の印刷", "元帳.pdf", BalancedJournalBooks, PrintLedgerToPdf},
    {"表示プログラムの PDF 印刷", "表示.pdf",
     [](auto& home) {
         OldFile(home, "表示.pdf");
         samples::WriteSampleDoc((home / "doc.tvd").string(), {.pages = 2});
     },
     [](auto& home) {
         auto doc = viewer::PagelookDoc::Open(QString::fromStdString((home / "doc.tvd").string()));
         const QString pdf = PdfPrinterName(QString::fromStdString((home / "表示.pdf").string()));
         const viewer::PrintLoop::Outcome out = viewer::PrintLoop(*doc).Run({.printer = pdf, .pages = {1, 2}});
         return Outcome{out.printed, out.error.toStdString(), ""};
     }},
};

std::string State(const SavePath& path, const fs::path& home)
{
    const std::string file = !path.file ? "" : fs::exists(home / path.file) ? ReadFileBytes(home / path.file) : "(none)";
    if (path.rows) return file + path.rows(home);
    if (path.file) return file;
    std::ostringstream out;
    for (const auto& row : JournalTestDb(JournalSide::Purchases, Books(home)).Dump())
        for (const DbValue& v : row) out << TextOf(v).value_or("") << NumberOf(v).value_or(0) << '\t';
    return out.str();
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Latin letters left once the files it names are taken out of a message
// ("PDF" is the word Japanese has for the kind of file; a failure of the
// drawing control is said in its own fixed words, the method it called and
// the control's text for the result, "Err:EndPrinter(印刷JOB終了処理エラー)").
bool HasLatin(std::string text, const fs::path& home, const std::vector<std::string>& names)
{
    text = std::regex_replace(text, std::regex(R"(Err:[A-Za-z]+\([^)]*\))"), "");
    std::vector<std::string> words{"PDF"};
    for (const std::string& name : names) words.insert(words.begin(), {(home / name).string(), name});
    for (const std::string& file : words)
            for (size_t at; (at = text.find(file)) != std::string::npos;) text.erase(at, file.size());
    return std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

// The system's words, SQLite's for them, the user's words for them, or what
// the check says of a PDF whose writer kept a failed write to itself. A new
// file SQLite could not make it opens again read-only, and tells that try's
// words: its account of the call and the file is the cause then.
bool HoldsCause(const std::string& kept, int err)
{
    if (kept.find("SQLite: os_unix.c:") != std::string::npos && kept.find(") open(/") != std::string::npos) return true;
    for (const std::string& w : {std::string(std::strerror(err)), FileErrorText(err), std::string("disk I/O error"),
                                 std::string("database or disk is full"), std::string("check: not whole")})
        if (kept.find(w) != std::string::npos) return true;
    return false;
}

} // namespace

TEST(SaveFaults, EverySavePathKeepsTheOldStateAtEveryFailedWrite)
{
    int argc = 1;
    char program[] = "test_saves";
    char* argv[] = {program, nullptr};
    std::optional<QApplication> app;
    std::string log;
    SetLogSink([&](std::string_view line) { log.append(line).append("\n"); });
    // Failures held, by path, then step and mode.
    std::map<std::string, std::map<std::string, int>> failed;
    for (const SavePath& path : kPaths) {
        SCOPED_TRACE(path.name);
        if (path.widgets && !app) app.emplace(argc, argv);
        EXPECT_EQ(path.widgets, QCoreApplication::instance() != nullptr);
        for (const bool persistent : {false, true}) {
            SCOPED_TRACE(persistent ? "persistent" : "once");
            for (const WriteStep step : kWriteSteps) {
                SCOPED_TRACE(StepName(step));
                for (int nth = 1; nth < 500; ++nth) {
                    SCOPED_TRACE(nth);
                    TempDir dir;
                    const fs::path home = fs::canonical(dir.path());
                    path.setUp(home);
                    const std::string before = State(path, home);
                    const std::vector<std::string> names = Names(home);
                    log.clear();
                    FailNthStep(home.string(), step, nth, persistent);
                    Outcome out = path.save(home);
                    const bool hit = StopFailing();
                    if (path.finish) out = path.finish(home, out);
                    if (out.saved) {
                        // Through, with or without a failure it got past.
                        EXPECT_NE(State(path, home), before);
                        if (hit) continue;
                        break;
                    }
                    ASSERT_TRUE(hit) << out.said;
                    ++failed[path.name][std::string(StepName(step)) + (persistent ? "+" : "")];
                    EXPECT_EQ(State(path, home), before);
                    EXPECT_EQ(Names(home), names);
                    std::vector<std::string> named = names; // the file being made is named too
                    if (path.file) named.push_back(path.file);
                    EXPECT_FALSE(HasLatin(out.said, home, named)) << out.said;
                    EXPECT_TRUE(HoldsCause(out.detail + log, FailedStepErrno(step))) << out.detail << log;
                }
            }
        }
    }
    SetLogSink(nullptr);
    // "+": the step failed from the nth on.
    for (const auto& [name, steps] : failed) {
        std::printf("%s:", name.c_str());
        for (const auto& [step, n] : steps) std::printf(" %s %d", step.c_str(), n);
        std::printf(", each held\n");
    }
    std::printf("自社登録の繰越: %d left carried with the old settings file, said, and finished at the next start\n",
                gFinishedAtNextStart);
    EXPECT_GT(gFinishedAtNextStart, 0);
}
