// A new user's first day: the menu started on an empty data folder with the
// real plug-ins of the build tree, every screen driven by keys and clicks,
// every prompt answered through the prompt interface, then the database, the
// preview documents and the printed PDFs read as a person would.
//
// With NIVALO_TEST_PREFIX naming an installed package, the same day runs on
// it: this program copied into <prefix>/bin beside nivalo (what it runs of
// the menu, the plug-ins and the share folder is then the package's), the
// previews shown by the installed pagelook beside it, and the build tree out
// of reach (scripts/test-installed.sh).
#include "support/ChildProcesses.h"
#include "support/PrintedPdf.h"
#include "support/ReportPages.h"
#include "support/TempDir.h"
#include "support/TestApp.h"

#include "engine/core/EngineLog.h"
#include "ledger/common/CompanyFile.h"
#include "ledger/common/LedgerSchema.h"
#include "ledger/shell/window/MenuForm.h"
#include "platform/automation/Automation.h"
#include "platform/core/Cp932.h"
#include "platform/core/FileErrors.h"
#include "platform/core/Paths.h"
#include "platform/db/Database.h"
#include "platform/ui/QtTranslation.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace nv;
namespace fs = std::filesystem;

namespace {

// Works the modal window of that name once it is up; it is closed after
// drive if drive left it open.
void WhenModal(const QString& name, std::function<void(QWidget*)> drive, bool& done)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, name, drive, &done] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name) return;
        poll->stop();
        poll->deleteLater();
        drive(w);
        done = true;
        if (w->isVisible()) QMetaObject::invokeMethod(w, "reject");
    });
    poll->start();
}

void Click(QWidget* window, const char* name)
{
    auto* b = window->findChild<QPushButton*>(name);
    ASSERT_TRUE(b) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Select all, then type: ASCII as keys, Japanese as the input method's commit.
void Type(QLineEdit* e, const QString& text)
{
    ASSERT_TRUE(e);
    e->setFocus();
    e->selectAll();
    bool ascii = true;
    for (QChar c : text) ascii = ascii && c.unicode() < 0x7f;
    if (ascii) {
        QTest::keyClicks(e, text);
    } else {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(e, &commit);
    }
}

// 自社登録 as the menu opens it, on the data folder's database.
void OpenFirmProfile(const std::string& folder)
{
    Variant path(folder + "/"), mode(int16_t(0)), array(MakeArray({Variant(FixedText("補助簿DB.MDB", 50)), Variant()}));
    std::vector<Variant> args{Variant::ByRef(&path), Variant::ByRef(&mode), Variant::ByRef(&array)};
    ObjectRef(CreateObject("FirmProfile.companyClass")).CallArgs("fcFrmOp", args);
}

QLineEdit* Named(QWidget* w, const QString& name)
{
    return w->findChild<QLineEdit*>(name);
}

QTableView* Grid(QWidget* journal)
{
    return journal->findChild<QTableView*>("DBGrid1");
}

QLineEdit* CellEditor(QWidget* journal)
{
    QTableView* g = Grid(journal);
    QWidget* editor = g->indexWidget(g->currentIndex());
    if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->lineEdit();
    return qobject_cast<QLineEdit*>(editor);
}

// One journal line as typed, columns 月 to 差引残高; empty cells are passed by Tab.
struct Line {
    const char* month;
    const char* day;
    const char* item;
    const char* quantity;
    const char* price;
    const char* settlement;
    int64_t balance;   // after 残高更新
};

struct Side {
    int button;                  // the menu's
    const char* registerForm;
    const char* registerButton;  // 登録
    const char* journalForm;
    const char* party;
    const char* kana;
    const char* lineTable;
    const char* partyTable;
    const char* partyNameColumn;
    const char* document;
    const char* pdf;
    Line lines[5];
};

const Side kSides[] = {
    {MenuForm::kSupplier, "F1_仕入先", "cmdTouroku", "F1_仕入データ", "丸山商店", "まるやましょうてん", "仕入れデータ",
     "仕入れ先", "仕入先名", "仕入元帳.tvd", "purchases.pdf",
     {{"4", "10", "鋼材", "10", "1200", "", 112000},
      {"4", "20", "ボルト", "100", "50", "", 117000},
      {"5", "15", "鋼材", "20", "1500", "", 147000},
      {"5", "30", "振込", "", "", "50000", 97000},
      {"6", "5", "ナット", "200", "30", "", 103000}}},
    {MenuForm::kCustomer, "F1_売上先", "cmdUpdate", "F1_売上データ", "青木商会", "あおきしょうかい", "売上げデータ",
     "売上げ先", "売上先名", "売上元帳.tvd", "sales.pdf",
     {{"4", "3", "みかん", "10", "2000", "", 120000},
      {"4", "25", "りんご", "5", "3000", "", 135000},
      {"5", "10", "入金", "", "", "60000", 75000},
      {"6", "1", "みかん", "4", "2500", "", 85000},
      {"6", "30", "ぶどう", "2", "4000", "", 93000}}},
};


// The PDF's text as poppler extracts it, without blanks and thousands commas.
std::string PdfText(const std::string& file)
{
    std::string squeezed;
    for (char c : nvtest::PdfText(file))
        if (c != ' ' && c != ',' && c != '\n') squeezed += c;
    return squeezed;
}

std::string Trimmed(const std::string& s)
{
    return TrimRight(s);
}

// The installed package the day runs on, or empty for the build tree.
std::string InstalledPrefix()
{
    const char* prefix = std::getenv("NIVALO_TEST_PREFIX");
    return prefix && *prefix ? fs::weakly_canonical(prefix).string() : std::string();
}

// A viewer the journals started, as this process's child saw it.
struct ViewerSeen {
    std::string program;
    std::string document;
};

// Closes each viewer this process starts once it has read its report
// document (the document's store then holds its body in a work file), noting
// which program it was and which document it was given.
class ViewerCloser {
public:
    ViewerCloser()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }
    const std::vector<ViewerSeen>& Seen() const { return seen_; }

private:
    void Look()
    {
        std::error_code ec;
        for (pid_t pid : nvtest::ChildProcesses(getpid())) {
            if (closed_.count(pid)) continue;
            const fs::path proc = "/proc/" + std::to_string(pid);
            bool read = false;
            for (const auto& fd : fs::directory_iterator(proc / "fd", ec))
                read = read || fs::read_symlink(fd.path(), ec).string().ends_with(".TMP");
            if (!read) continue;
            std::ifstream cmdline(proc / "cmdline", std::ios::binary);
            std::string program, document;
            std::getline(cmdline, program, '\0');
            std::getline(cmdline, document, '\0');
            seen_.push_back({fs::read_symlink(proc / "exe", ec).string(), document});
            closed_.insert(pid);
            kill(pid, SIGTERM);
        }
    }

    QTimer timer_;
    std::vector<ViewerSeen> seen_;
    std::set<pid_t> closed_;
};

struct FirstStartTest : ::testing::Test {
    const std::string prefix = InstalledPrefix();
    nvtest::TempDir home;
    nv::ui::ScriptedPrompt* script = new nv::ui::ScriptedPrompt;
    nv::ui::ScopedPrompt scope{std::unique_ptr<nv::ui::Prompt>(script)};
    fs::path cwd = fs::current_path();

    void SetUp() override
    {
        nvtest::EnsureWidgetApp();
        nv::ui::LoadQtTranslation(*QApplication::instance());
        setenv("NIVALO_HOME", home.path().c_str(), 1);
        unsetenv("NIVALO_PROGIDS");   // the registry of the real plug-ins beside this program
        unsetenv("LPDEST");
        if (prefix.empty())
            setenv("NIVALO_PAGELOOK", "true", 1);   // the preview viewer ends at once
        else
            unsetenv("NIVALO_PAGELOOK");             // the installed one beside this program
    }
    void TearDown() override
    {
        fs::current_path(cwd);
        unsetenv("NIVALO_HOME");
        unsetenv("NIVALO_PAGELOOK");
        unsetenv("PRINTER");
    }
    std::string Home(const std::string& name) const { return (home.path() / name).string(); }

    void FillCompany(QWidget* d)
    {
        Type(Named(d, "txtFields(8)"), "山田太郎");
        Type(Named(d, "txtFields(5)"), "やまだたろう");
        Type(Named(d, "txtFields(9)"), "山田商店");
        Type(Named(d, "txtFields(0)"), "2026");
        Type(Named(d, "txtFields(6)"), "4");
        Type(Named(d, "txtFields(1)"), "1");
        Type(Named(d, "txtFields(11)"), "1");
        EXPECT_EQ(d->findChild<QLabel*>("Label2(2)")->text(), "2027");
        EXPECT_EQ(d->findChild<QLabel*>("Label2(0)")->text(), "3");
        Click(d, "cmdClose");
        EXPECT_FALSE(d->isVisible()) << script->Messages().join("\n").toStdString();
    }

    void KeepJournal(QWidget* j, const Side& side)
    {
        QTableView* g = Grid(j);
        for (const Line& l : side.lines) {
            EXPECT_EQ(g->currentIndex().column(), 3);
            const char* cells[] = {l.month, l.day, l.item, l.quantity, l.price, "", l.settlement, "", ""};
            for (const char* text : cells) {
                if (*text) {
                    g->edit(g->currentIndex());
                    Type(CellEditor(j), QString::fromUtf8(text));
                    QTest::keyClick(CellEditor(j), Qt::Key_Tab);
                } else {
                    QTest::keyClick(g, Qt::Key_Tab);
                }
            }
        }
        Click(j, "cmdZandaka");
        auto* status = j->findChild<QStatusBar*>("stt1");
        ASSERT_TRUE(status && status->findChild<QLabel*>());
        EXPECT_EQ(status->findChild<QLabel*>()->text(), "データ処理終了");
        Click(j, "cmdPrint");
        auto* direct = j->findChild<QAction*>("mnuPRINT_0");
        ASSERT_TRUE(direct);
        direct->trigger();
        Click(j, "cmdClose");
    }

    void KeepSide(QWidget* menu, const Side& side)
    {
        setenv("PRINTER", ("pdf:" + Home(side.pdf)).c_str(), 1);
        bool registerDone = false;
        WhenModal(side.registerForm, [&](QWidget* r) {
            Click(r, "cmdAdd");
            Type(Named(r, "txtFields_0"), side.party);
            Type(Named(r, "txtFields_1"), side.kana);
            Type(Named(r, "txtFields_8"), "ﾏ");
            Type(Named(r, "txtFields_9"), "100000");
            Click(r, side.registerButton);
            bool journalDone = false;
            WhenModal(side.journalForm, [&](QWidget* j) { KeepJournal(j, side); }, journalDone);
            Click(r, "cmdData");
            EXPECT_TRUE(journalDone) << side.journalForm;
            Click(r, "cmdClose");
        }, registerDone);
        QTest::mouseClick(static_cast<MenuForm*>(menu)->Button(side.button), Qt::LeftButton);
        EXPECT_TRUE(registerDone) << side.registerForm;
    }
};

TEST_F(FirstStartTest, FromAnEmptyFolderToPrintedLedgers)
{
    // The usual umask lets everyone read a new file; the books must not.
    const mode_t mask = ::umask(022);
    const std::shared_ptr<void> restoreMask(nullptr, [mask](void*) { ::umask(mask); });
    if (!prefix.empty()) {
        // Run from the package: its share folder and its registry, found from where the program is.
        ASSERT_EQ(ProgramFolderPath(), prefix + "/bin/");
        EXPECT_EQ(ShareFolderPath(), prefix + "/share/nivalo/");
        EXPECT_EQ(FindProgIdFile(), prefix + "/share/nivalo/progids");
    }
    std::optional<ViewerCloser> viewers;
    if (!prefix.empty()) viewers.emplace();
    auto menu = std::make_unique<MenuForm>();
    menu->Load();
    menu->show();
    ASSERT_FALSE(script->Messages().isEmpty());
    EXPECT_TRUE(script->Messages()[0].startsWith("補助簿DBが作成されていません。"));
    EXPECT_EQ(script->Messages().size(), 1) << script->Messages().join("\n").toStdString();
    EXPECT_TRUE(fs::exists(Home("補助簿DB.MDB")));
    EXPECT_TRUE(fs::exists(Home("company.w1")));
    EXPECT_TRUE(menu->Button(MenuForm::kSupplier)->isEnabled());

    bool companyDone = false;
    WhenModal("F1_自社登録", [&](QWidget* d) { FillCompany(d); }, companyDone);
    QTest::mouseClick(menu->Button(MenuForm::kFirm), Qt::LeftButton);
    EXPECT_TRUE(companyDone);
    for (const Side& side : kSides) {
        SCOPED_TRACE(side.party);
        script->Clear();
        KeepSide(menu.get(), side);
        // The only words: the direct print's, naming its file.
        EXPECT_EQ(script->Messages(),
                  QStringList{QString("印刷が終了しました。\nPDFファイル: ") + QString::fromStdString(Home(side.pdf))});
    }
    // The books copied under a new name in 自社登録, which then works on the copy.
    script->Clear();
    script->Then(std::optional<QString>(QString::fromStdString(Home("複写.MDB"))));
    companyDone = false;
    WhenModal("F1_自社登録", [&](QWidget* d) {
        d->findChild<QAction*>("mnuFILE(1)")->trigger();
        Click(d, "cmdClose");
    }, companyDone);
    QTest::mouseClick(menu->Button(MenuForm::kFirm), Qt::LeftButton);
    EXPECT_TRUE(companyDone);
    EXPECT_TRUE(script->Messages().isEmpty()) << script->Messages().join("\n").toStdString();
    menu->close();

    if (!prefix.empty()) {
        // Each preview was shown by the installed viewer, on its document.
        ASSERT_EQ(viewers->Seen().size(), std::size(kSides));
        for (size_t i = 0; i < std::size(kSides); ++i) {
            EXPECT_EQ(viewers->Seen()[i].program, prefix + "/bin/pagelook");
            EXPECT_EQ(fs::weakly_canonical(viewers->Seen()[i].document),
                      fs::weakly_canonical(Home(std::string("PRINT/") + kSides[i].document)));
        }
    }

    // Settings, rows and balances.
    const CompanyFile company = ReadCompanyFile(Home("company.w1"));
    EXPECT_EQ(company.Settings.OwnerName, FixedText("山田太郎", kOwnerNameWidth));
    EXPECT_EQ(company.Settings.StartYear, 2026);
    EXPECT_EQ(company.Settings.StartMonth, 4);
    EXPECT_EQ(company.Settings.EndYear, 2027);
    Database db = Database::Open(Home("補助簿DB.MDB"), OpenMode::ReadOnly);
    for (const Side& side : kSides) {
        SCOPED_TRACE(side.party);
        EXPECT_EQ(db.QueryValue(std::string("SELECT group_concat(") + side.partyNameColumn + ") FROM " + side.partyTable),
                  DbValue(std::string(side.party)));
        auto rows = db.Query(std::string("SELECT 年, 月, 日, 品名, 差引残高 FROM ") + side.lineTable +
                             " ORDER BY データ数");
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_EQ(rows[0][3], DbValue(std::string("前期繰越金額")));
        EXPECT_EQ(rows[0][4], DbValue(int64_t{100000}));
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(rows[i + 1][0], DbValue(int64_t{2026}));
            EXPECT_EQ(rows[i + 1][3], DbValue(std::string(side.lines[i].item)));
            EXPECT_EQ(rows[i + 1][4], DbValue(side.lines[i].balance));
        }
    }

    // The preview documents by object name, and the printed PDFs' text.
    for (const Side& side : kSides) {
        SCOPED_TRACE(side.party);
        auto pages = nvtest::ReportPageTexts(Home(std::string("PRINT/") + side.document));
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(Trimmed(pages[0]["氏名"]), side.party);
        EXPECT_EQ(Trimmed(pages[0]["印刷名"]), "山田商店");
        EXPECT_EQ(pages[0]["hinmei1"], "前期繰越金額");
        EXPECT_EQ(pages[0]["zandaka1"], " 100000");
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(pages[0]["hinmei" + std::to_string(i + 2)], side.lines[i].item);
            EXPECT_EQ(pages[0]["zandaka" + std::to_string(i + 2)], " " + std::to_string(side.lines[i].balance));
        }
        const std::string text = PdfText(Home(side.pdf));
        for (const std::string& want : {std::string(side.party), std::string("山田商店"), std::string(side.lines[0].item),
                                        std::to_string(side.lines[4].balance)})
            EXPECT_NE(text.find(want), std::string::npos) << want << " not in the PDF's text:\n" << text;
    }

    // The exit offered a backup, made under the proposed name.
    std::string backup;
    for (const auto& e : fs::directory_iterator(home.path()))
        if (e.path().filename().string().find("バックアップ") != std::string::npos) backup = e.path().string();
    EXPECT_TRUE(backup.starts_with(Home("複写.MDBバックアップ"))) << backup;

    // Everything that holds the books or the owner's data is the owner's alone.
    // A good day logs nothing; the file is made by a first line as by a failure's.
    if (!fs::exists(LogFilePath())) LogLine("FirstStartTest", "ログを作成します");
    for (const std::string& file : {Home("補助簿DB.MDB"), Home("company.w1"), Home("複写.MDB"), backup, LogFilePath()})
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << file;
}

// A crash between the database's commit and the new company.w1, injected
// where a kill would stop 閉じる or 繰越の計算: the next start finds the
// settings file behind the database and finishes it, and the books carry
// forward once.
TEST_F(FirstStartTest, ACrashBetweenTheDatabaseAndTheSettingsIsMendedAtTheNextStart)
{
    for (const char* button : {"cmdClose", "Command1"}) {
        SCOPED_TRACE(button);
        const std::string folder = Home(button);
        setenv("NIVALO_HOME", folder.c_str(), 1);
        script->Clear();
        MenuForm().Load();   // the first start makes the database and company.w1
        const std::string w1 = folder + "/company.w1", dbPath = folder + "/補助簿DB.MDB";
        OpenLedgerDatabase(dbPath).ExecuteScript(
            "INSERT INTO 仕入れ先 (仕入先No, 仕入先名, 〆切期日, 繰越金額) VALUES (1, '山田商店', '末日', 1000);"
            "INSERT INTO 仕入れデータ (仕入先No, データ数, 年, 月, 日, 品名, 仕入金額, 支払金額, 差引残高) VALUES"
            " (1, 0, 2030, 4, 1, '前期繰越金額', NULL, NULL, 1000), (1, 1, 2031, 1, 10, '振込', NULL, 200, 800);");
        const std::string before = nvtest::ReadFileBytes(w1);

        script->Clear();
        nv::SetFaultHandler([](const char* step) {
            if (std::string(step) == "company.w1") throw nv::Failure(std::string("中断しました: ") + step);
        });
        // The stop is said and closing without saving answered yes, as the
        // process would have ended there.
        script->Then(ui::Answer::Ok);
        if (std::string(button) == "Command1") script->Then(ui::Answer::Ok);
        script->Then(ui::Answer::Yes);
        bool done = false;
        WhenModal("F1_自社登録", [&](QWidget* d) {
            Type(Named(d, "txtFields(0)"), "2031");
            Type(Named(d, "txtFields(6)"), "4");
            Click(d, button);
            if (d->isVisible()) Click(d, "cmdClose");
            EXPECT_FALSE(d->isVisible());
        }, done);
        OpenFirmProfile(folder);
        nv::SetFaultHandler(nullptr);
        ASSERT_TRUE(done);
        // The database went on, the settings file did not.
        EXPECT_EQ(nvtest::ReadFileBytes(w1), before);
        Database db = Database::Open(dbPath, OpenMode::ReadOnly);
        EXPECT_EQ(db.QueryValue("SELECT 繰越金額 FROM 仕入れ先"), DbValue(int64_t{800}));

        // A kill inside the save leaves its temporary file beside
        // company.w1; files of the user's of the same shape stay.
        const std::string copyOfUser = folder + "/company.w1.backup", madeByUser = folder + "/company.w1.Ab3dE9";
        nvtest::WriteFileBytes(copyOfUser, before);
        nvtest::WriteFileBytes(madeByUser, before);
        if (const pid_t child = fork(); child == 0) {
            CompanyFileReplacement dying(w1, before + "\r\n");
            raise(SIGKILL);
        } else {
            int status = 0;
            waitpid(child, &status, 0);
        }
        auto leftovers = [&] {
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(folder))
                for (const char* kind : {"company.w1.", ".nivalo-"})
                    if (e.path().filename().string().rfind(kind, 0) == 0) names.push_back(e.path().filename());
            std::sort(names.begin(), names.end());
            return names;
        };
        ASSERT_EQ(leftovers().size(), 3u);

        script->Clear();
        auto next = std::make_unique<MenuForm>();
        next->Load();
        EXPECT_EQ(leftovers(), (std::vector<std::string>{"company.w1.Ab3dE9", "company.w1.backup"}));
        EXPECT_EQ(nvtest::ReadFileBytes(copyOfUser), before);
        fs::remove(copyOfUser);
        fs::remove(madeByUser);
        ASSERT_EQ(script->Messages().size(), 1) << script->Messages().join("\n").toStdString();
        EXPECT_TRUE(script->Messages()[0].contains("書き直しました (期首 2031年4月1日)")) << script->Messages()[0].toStdString();
        const CompanySettings& mended = next->Globals().Settings;
        EXPECT_EQ(std::vector<float>({mended.StartYear, mended.StartMonth, mended.EndYear, mended.EndMonth}),
                  std::vector<float>({2031, 4, 2032, 3}));
        EXPECT_EQ(db.QueryValue("SELECT group_concat(年 || '/' || 月 || '/' || 日 || ' ' || 品名 || ' ' || 差引残高, ', ')"
                                " FROM 仕入れデータ WHERE 年 = 2031 AND 月 = 4"),
                  DbValue(std::string("2031/4/1 繰越金額 800")));
        // Found once: the menu's next look says nothing.
        script->Clear();
        next->Load();
        EXPECT_TRUE(script->Messages().isEmpty()) << script->Messages().join("\n").toStdString();
    }
}

// Run unattended, a 自社登録 whose save fails closes with the old settings
// kept and the failure in the log, where the question whether to close
// without saving would have kept the window for ever.
TEST_F(FirstStartTest, AnUnattendedFailedSaveOfTheCompanySettingsCloses)
{
    const std::string folder = Home("auto");
    setenv("NIVALO_HOME", folder.c_str(), 1);
    MenuForm().Load();
    const std::string w1 = folder + "/company.w1";
    const std::string before = nvtest::ReadFileBytes(w1);
    chmod(w1.c_str(), 0400);
    setenv("NIVALO_PROMPTS", "auto", 1);
    bool done = false;
    {
        ui::ScopedPrompt unattended(nullptr);
        WhenModal("F1_自社登録", [&](QWidget* d) {
            Type(Named(d, "txtFields(6)"), "4");
            Click(d, "cmdClose");
            EXPECT_FALSE(d->isVisible());
        }, done);
        OpenFirmProfile(folder);
    }
    unsetenv("NIVALO_PROMPTS");
    chmod(w1.c_str(), 0600);
    EXPECT_TRUE(done);
    EXPECT_EQ(nvtest::ReadFileBytes(w1), before);
    std::string log;
    for (const std::string& line : RecentLogLines()) log += line + "\n";
    EXPECT_NE(log.find("保存せずに閉じました"), std::string::npos) << log;
    EXPECT_NE(log.find("読み取り専用"), std::string::npos) << log;
}

// The README's first command on a fresh machine: the dependency script as
// root where there is no sudo, as a user through sudo, and as a user
// without sudo told how to run it, from the source tree or a clone whose
// path holds what a shell reads (the hint, typed into sh, then runs the
// script as root). apt-get, id, su and sudo are stand-ins that write down
// what they were asked.
TEST(InstallDepsTest, RootInstallsWithoutSudoAndAUserIsRaisedOrToldHow)
{
    const struct {
        const char* who;
        const char* clone; // the folder the script is copied to; none: the source tree
        const char* uid;
        bool sudo;
        int exit;
        const char* asked;
        const char* said;
    } rows[] = {
        {"root without sudo", nullptr, "0", false, 0, "apt-get update\napt-get install\n", ""},
        {"a user with sudo", nullptr, "1000", true, 0, "sudo apt-get update\nsudo apt-get install\n", ""},
        {"a user without sudo", nullptr, "1000", false, 1, "", "su -c '" NV_SOURCE_DIR "/scripts/install-deps.sh'"},
        {"a clone under a space and kana", "my clones/補助簿", "1000", false, 1, "", "su -c \"'"},
        {"a clone under quotes and $", "it's $HOME `x` \"q\" !", "1000", false, 1, "", "su -c ''\\''"},
    };
    for (const auto& r : rows) {
        nvtest::TempDir bin;
        const std::string log = bin.file("asked");
        std::ofstream{log};
        auto stub = [&](const std::string& name, const std::string& body) {
            std::ofstream(bin.file(name)) << "#!/bin/bash\n" << body << "\n";
            chmod(bin.file(name).c_str(), 0755);
        };
        // su runs its -c text in root's shell: id answers 0 there.
        stub("id", std::string("echo ${AS_ROOT:-") + r.uid + "}");
        stub("apt-get", "echo \"apt-get $1\" >> '" + log + "'");
        stub("su", "[ \"$1\" = -c ] && AS_ROOT=0 exec /bin/sh -c \"$2\"");
        if (r.sudo) stub("sudo", "printf 'sudo ' >> '" + log + "'; exec \"$@\"");
        for (const char* tool : {"bash", "cat", "dirname", "basename", "sed"})
            fs::create_symlink("/usr/bin/" + std::string(tool), bin.path() / tool);
        std::string script = NV_SOURCE_DIR "/scripts/install-deps.sh";
        nvtest::TempDir clones;
        if (r.clone) {
            const fs::path folder = clones.path() / fs::u8path(r.clone);
            fs::create_directories(folder);
            for (const char* name : {"install-deps.sh", "packages.txt"})
                fs::copy_file(fs::path(NV_SOURCE_DIR) / "scripts" / name, folder / name);
            script = (folder / "install-deps.sh").string();
        }
        QProcess run;
        QProcessEnvironment env;
        env.insert("PATH", QString::fromStdString(bin.path().string()));
        run.setProcessEnvironment(env);
        run.start("/bin/bash", {QString::fromStdString(script)});
        ASSERT_TRUE(run.waitForFinished(30000)) << r.who;
        const std::string said = run.readAllStandardError().toStdString();
        EXPECT_EQ(run.exitCode(), r.exit) << r.who << ": " << said;
        EXPECT_EQ(nvtest::ReadFileBytes(log), r.asked) << r.who;
        EXPECT_NE(said.find(r.said), std::string::npos) << r.who << ": " << said;
        if (r.exit == 0) continue;
        // The hint as a person types it.
        const size_t hint = said.find("su -c ");
        ASSERT_NE(hint, std::string::npos) << r.who << ": " << said;
        run.start("/bin/sh", {"-c", QString::fromStdString(said.substr(hint, said.find('\n', hint) - hint))});
        ASSERT_TRUE(run.waitForFinished(30000)) << r.who;
        EXPECT_EQ(run.exitCode(), 0) << r.who << ": " << run.readAllStandardError().toStdString();
        EXPECT_EQ(nvtest::ReadFileBytes(log), "apt-get update\napt-get install\n") << r.who;
    }
}

} // namespace
