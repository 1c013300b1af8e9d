// The own-company component end to end: created by ProgID, driven as a
// person would, checked in company.w1 and in the database.
#include "RegisterFixture.h"

#include "ledger/common/ModuleGlobal.h"
#include "platform/automation/Automation.h"
#include "platform/core/Cp932.h"

#include <QAction>
#include <QLabel>
#include <QTableWidget>
#include <QMenuBar>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace nv;
using nvtest::Click;
using nvtest::ReadText;
using nvtest::Type;
using Answer = nv::ui::Answer;

namespace {

// Converts a UTF-8 literal to CP932 bytes by dereferencing Utf8ToCp932's result without a check.
// Lines read from company.w1 are compared in these bytes, so every Japanese text expected in the
// file goes through here.
std::string Sjis(const char* utf8)
{
    return *Utf8ToCp932(utf8);
}

// Widgets report their top-level window. Named uses this to tell a form's own controls from those
// of a window it opened and still parents.
QWidget* OwnerWindow(QWidget* c) { return c->window(); }
// Non-widget children such as QAction have no window(), so their parent is taken instead.
// qobject_cast yields null when that parent is not a widget, and null never equals the form.
QWidget* OwnerWindow(QObject* c) { return qobject_cast<QWidget*>(c->parent()); }

// The forms live in the plug-in, so tests reach their controls by name.
struct FormView {
    // The modal top-level form being driven. The view does not own it, and every lookup searches
    // below it.
    QWidget* w;
    // own: the form's own control, not one of a window it opened.
    template <class T> T* Named(const QString& name, bool own = false) const
    {
        // Keeps the first match in findChildren order, skipping matches owned by another window
        // when own is set. A missing control records a non-fatal failure naming the control and
        // returns nullptr.
        T* c = nullptr;
        for (T* found : w->findChildren<T*>(name))
            if (!c && (!own || OwnerWindow(found) == w)) c = found;
        EXPECT_TRUE(c) << name.toStdString();
        return c;
    }
    // Controls follow a "name(index)" pattern, so each accessor formats the index into the object
    // name.
    QLineEdit* Field(int i) const { return Named<QLineEdit>(QString("txtFields(%1)").arg(i)); }
    QLabel* EndLabel(int i) const { return Named<QLabel>(QString("Label2(%1)").arg(i)); }
    QComboBox* ClosingDay(int i) const { return Named<QComboBox>(QString("Cmb〆日(%1)").arg(i)); }
    QRadioButton* Option(int g, int i) const
    {
        // g must be 0 to 3 to index this table, and i is the button's index within that group.
        const char* names[] = {"Opt個人", "Opt課税事業者", "Opti集計表縦", "Opti解像度"};
        return Named<QRadioButton>(QString("%1(%2)").arg(names[g]).arg(i));
    }
    // The buttons pass own = true. A company form that has opened the item-name form also holds
    // that form's cmdClose, Command buttons and Grid below it, and without the filter the first
    // match could belong to the nested form.
    QPushButton* CarryButton() const { return Named<QPushButton>("Command1", true); }
    QPushButton* ItemButton() const { return Named<QPushButton>("Command2", true); }
    QPushButton* CloseButton() const { return Named<QPushButton>("cmdClose", true); }
    QPushButton* DeleteButton() const { return Named<QPushButton>("cmdDelete", true); }
    QTableWidget* Grid() const { return Named<QTableWidget>("Grid", true); }
    // Menu actions are QActions, so Named resolves their window through the QObject overload of
    // OwnerWindow.
    QAction* FileItem(int i) const { return Named<QAction>(QString("mnuFILE(%1)").arg(i)); }
    bool isVisible() const { return w->isVisible(); }
    void close() const { w->close(); }
};
using CompanyForm = FormView;
using ItemNameForm = FormView;

// Each test gets a fresh temporary folder holding company.w1 and a ledger database seeded with one
// purchase party and one sales party. It also gets a scripted prompt that records every message
// and hands out queued answers.
struct CompanyFormTest : ::testing::Test {
    nvtest::TempDir dir;
    // The trailing slash matters because the settings path is built by plain concatenation with
    // kCompanyFileName.
    std::string folder = dir.path().string() + "/";
    std::string dbPath = dir.file("補助簿DB.MDB");
    std::string w1 = folder + kCompanyFileName;
    Database db;
    // A raw pointer is kept so tests can queue answers and read messages, while ownership passes
    // to scope on the next line. script must stay declared before scope, because scope's
    // initializer reads it.
    nv::ui::ScriptedPrompt* script = new nv::ui::ScriptedPrompt;
    nv::ui::ScopedPrompt scope{std::unique_ptr<nv::ui::Prompt>(script)};
    std::string log = dir.file("ime.log");
    // The settings file's bytes exactly as SetUp wrote them. Tests compare against it to prove a
    // failed or declined close wrote nothing.
    std::string before;

    void SetUp() override
    {
        // The ProgID file maps each ProgID to a plug-in path and class name, separated by tabs. It
        // is written in binary mode so no line endings are converted, and it is closed before
        // CreateObject reads it through NIVALO_PROGIDS.
        nvtest::EnsureApp();
        const std::string progids = dir.file("progids");
        std::ofstream out(progids, std::ios::binary);
        out << "FirmProfile.companyClass\t" NV_FIRMPROFILE_PLUGIN "\tcompanyClass\t\n"
            << "NvZzIME.imeClass\t" NV_RECORDING_IME_PLUGIN "\timeClass\t\n";
        out.close();
        setenv("NIVALO_PROGIDS", progids.c_str(), 1);
        // The recording input-method plug-in logs to this path. ItemNames checks that the log is
        // not empty.
        setenv("NV_IME_LOG", log.c_str(), 1);

        ModuleGlobal g;
        g.AppFolderPath = folder;
        CompanySettings& s = g.Settings;
        s.OwnerName = FixedText("山田太郎", kOwnerNameWidth);
        s.Term = 3;
        // The fiscal year runs from 2004/10/1 to 2005/3/31. Typing a start of 2005/4 later moves
        // the derived end to 2006/3/31.
        s.StartYear = 2004, s.StartMonth = 10, s.StartDay = 1;
        s.EndYear = 2005, s.EndMonth = 3, s.EndDay = 31;
        s.BusinessForm = -1, s.TaxRate = 5;
        s.PurchaseClosingDay = "２５日";
        s.SalesClosingDay = "末日";
        // Writes company.w1 from these settings. before then captures its exact bytes as the
        // baseline.
        g.gsWriteCompany();
        before = ReadText(w1);

        CreateEmptyLedgerDatabase(dbPath);
        db = OpenLedgerDatabase(dbPath);
        // Purchase balances run 120000 + 35000 = 155000, then - 50000 = 105000, then + 8400 =
        // 113400 on 2005/3/31. Sales balances run 80000 + 46200 = 126200, then - 80000 = 46200.
        // Those closing balances are the carried amounts expected once the start moves to
        // 2005/4/1.
        db.ExecuteScript(
            "INSERT INTO 仕入れ先 (仕入先No, 仕入先名, 〆切期日, 繰越金額) VALUES (1, '山田商店', '２５日', 120000);"
            "INSERT INTO 売上げ先 (売上先No, 売上先名, 〆切期日, 繰越金額) VALUES (1, '青木商会', '末日', 80000);"
            "INSERT INTO 仕入れデータ (仕入先No, データ数, 年, 月, 日, 品名, 仕入金額, 支払金額, 差引残高) VALUES"
            " (1, 0, 2004, 10, 1, '前期繰越金額', NULL, NULL, 120000), (1, 1, 2004, 11, 5, '鋼材', 35000, NULL, 155000),"
            " (1, 2, 2004, 12, 10, '振込', NULL, 50000, 105000), (1, 3, 2005, 3, 31, '鋼材', 8400, NULL, 113400);"
            "INSERT INTO 売上げデータ (売上先No, データ数, 年, 月, 日, 品名, 売上金額, 受入金額, 差引残高) VALUES"
            " (1, 0, 2004, 10, 1, '前期繰越金額', NULL, NULL, 80000), (1, 1, 2004, 10, 20, 'みかん', 46200, NULL, 126200),"
            " (1, 2, 2004, 10, 21, '入金', NULL, 80000, 46200);"
            "INSERT INTO 品名 (品名) VALUES ('みかん');");
    }
    void TearDown() override
    {
        // Unset so later tests in the process do not create objects through this fixture's ProgID
        // file or write to its log.
        unsetenv("NIVALO_PROGIDS");
        unsetenv("NV_IME_LOG");
    }

    // Calls fcFrmOp while drive works the modal form; returns element 0.
    std::string Run(const std::function<void(CompanyForm*)>& drive, std::string name = "補助簿DB.MDB")
    {
        // Stays false when no modal form was active as the timer fired, and the EXPECT_TRUE after
        // the call then reports that drive never ran.
        bool drove = false;
        // fcFrmOp blocks in the form's modal loop until the form closes. A zero-delay timer queued
        // beforehand runs inside that loop, with the form as the active modal widget.
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            FormView v{w};
            drive(&v);
            drove = true;
            // If drive left the form open, the queued Ok dismisses the refusal message and Yes
            // agrees to close without saving. This keeps fcFrmOp from blocking forever.
            if (w->isVisible()) {
                script->Then(Answer::Ok).Then(Answer::Yes);   // the refusal, then close without saving
                w->close();
            }
        });
        ObjectRef o = CreateObject("FirmProfile.companyClass");
        SafeArray a;
        // Element 0 carries the database name padded to kDatabaseNameWidth, and element 1 starts
        // empty. Both are passed by reference so the component can write the chosen name back into
        // element 0.
        a.items = {Variant(FixedText(name, kDatabaseNameWidth)), Variant()};
        Variant folderV(folder), mode(int16_t(1)), arr(a);
        std::vector<Variant> args{Variant::ByRef(&folderV), Variant::ByRef(&mode), Variant::ByRef(&arr)};
        // fcFrmOp is expected to return an empty string after the form closes.
        EXPECT_EQ(o.CallArgs("fcFrmOp", args).ToString(), "");
        EXPECT_TRUE(drove);
        EXPECT_TRUE(arr.Array().items[1].IsEmpty());
        return arr.Array().items[0].ToString();
    }

    // Works the modal item-name form opened by the next click.
    void OnItemForm(const std::function<void(ItemNameForm*)>& drive)
    {
        // drive is captured by value because the timer fires after OnItemForm has returned. The
        // call must come just before the click that opens the nested modal form, so the timer runs
        // in that form's loop. ASSERT_TRUE here leaves only the lambda.
        QTimer::singleShot(0, [drive] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_TRUE(w);
            FormView v{w};
            drive(&v);
            if (w->isVisible()) w->close();
        });
    }

    DbValue Value(const std::string& sql)
    {
        return db.QueryValue(sql);
    }

    // Joins every row of the five ledger tables in rowid order, with each value followed by "|"
    // and each row followed by a newline. Integers and strings are written out, and any other
    // value, null included, adds only the separator. Equal snapshots mean the tables are
    // unchanged.
    std::string Snapshot()
    {
        std::string s;
        for (const char* t : {"仕入れ先", "売上げ先", "仕入れデータ", "売上げデータ", "品名"})
            for (const auto& row : db.Query(std::string("SELECT * FROM \"") + t + "\" ORDER BY _rowid_")) {
                for (const DbValue& v : row) {
                    if (auto i = std::get_if<int64_t>(&v)) s += std::to_string(*i);
                    else if (auto x = std::get_if<std::string>(&v)) s += *x;
                    s += "|";
                }
                s += "\n";
            }
        return s;
    }
};

void TypeName(ItemNameForm* f, const QString& name, int key = Qt::Key_Return)
{
    QTableWidget* g = f->Grid();
    // Opens the editor on the current row's first column. findChild then finds the grid's single
    // QLineEdit.
    g->editItem(g->item(g->currentRow(), 0));
    auto* editor = g->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    Type(editor, name);
    // Return by default. ItemNames passes Tab to show that it stores the line the same way.
    QTest::keyClick(editor, Qt::Key(key));
    QApplication::processEvents();   // the editor closes by a queued call
    // Destroys the closed editor so the next findChild<QLineEdit*> cannot return a stale one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::vector<std::string> Names(Database& db)
{
    std::vector<std::string> out;
    for (const auto& row : db.Query("SELECT 品名 FROM 品名 ORDER BY _rowid_")) out.push_back(std::get<std::string>(row[0]));
    return out;
}

TEST_F(CompanyFormTest, WorkedExampleEndToEnd)
{
    // Start 2005/4 makes the end label read 2006 and 3. Closing-day index 1 of the purchase box
    // and index 3 of the sales box are checked afterwards as 末日 and ２０日 in the file and database.
    const std::string name = Run([&](CompanyForm* d) {
        EXPECT_EQ(d->Field(8)->text(), "山田太郎");
        EXPECT_EQ(d->Field(0)->text(), "2004");
        EXPECT_EQ(d->Field(6)->text(), "10");
        EXPECT_EQ(d->EndLabel(2)->text(), "2005");
        EXPECT_EQ(d->EndLabel(0)->text(), "3");
        EXPECT_EQ(d->EndLabel(1)->text(), "31");
        EXPECT_EQ(d->Field(12)->text(), "5");
        EXPECT_TRUE(d->Option(0, 0)->isChecked());
        EXPECT_EQ(d->ClosingDay(0)->currentText(), "２５日");
        Type(d->Field(0), "2005");
        Type(d->Field(6), "4");
        EXPECT_EQ(d->EndLabel(2)->text(), "2006");
        EXPECT_EQ(d->EndLabel(0)->text(), "3");
        d->ClosingDay(0)->setCurrentIndex(1);
        d->ClosingDay(1)->setCurrentIndex(3);
        OnItemForm([](ItemNameForm* f) {
            // The table holds only みかん, so the cursor starts on the fresh line at row 1. Storing
            // 鉄板 and ボルト leaves rows みかん, 鉄板, ボルト and an empty fresh line, which is 4 rows.
            // Deleting row 2 removes ボルト and moves the cursor up to row 1.
            EXPECT_EQ(f->Grid()->currentRow(), 1);
            TypeName(f, "鉄板");
            TypeName(f, "ボルト");
            QTest::keyClick(f->Grid(), Qt::Key_Return);   // the fresh line stays unstored
            EXPECT_EQ(f->Grid()->rowCount(), 4);
            f->Grid()->setCurrentCell(2, 0);
            Click(f->DeleteButton());
            EXPECT_EQ(f->Grid()->currentRow(), 1);
            Click(f->CloseButton());
        });
        Click(d->ItemButton());
        // The start changed, so closing carries forward: purchase to 113400, sales to 46200, and a
        // 繰越金額 line of 113400 dated 2005/4.
        Click(d->CloseButton());
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(name, FixedText("補助簿DB.MDB", kDatabaseNameWidth));
    EXPECT_TRUE(script->Messages().isEmpty()) << script->Messages().join("\n").toStdString();
    const auto was = nvtest::CrlfLines(before), now = nvtest::CrlfLines(ReadText(w1));
    ASSERT_EQ(now.size(), 36u);
    for (size_t i = 0; i < now.size(); ++i) {
        if (i == 17) EXPECT_EQ(now[i], " 2005  4  1 ");
        else if (i == 19) EXPECT_EQ(now[i], " 2006  3  31 ");
        else if (i == 27) EXPECT_EQ(now[i], Sjis("末日"));
        else if (i == 29) EXPECT_EQ(now[i], Sjis("２０日"));
        else EXPECT_EQ(now[i], was[i]) << "line " << i + 1;
    }
    EXPECT_EQ(Value("SELECT 繰越金額 FROM 仕入れ先 WHERE 仕入先No = 1"), DbValue(int64_t(113400)));
    EXPECT_EQ(Value("SELECT 繰越金額 FROM 売上げ先 WHERE 売上先No = 1"), DbValue(int64_t(46200)));
    EXPECT_EQ(Value("SELECT 差引残高 FROM 仕入れデータ WHERE 年 = 2005 AND 月 = 4 AND 品名 = '繰越金額'"),
              DbValue(int64_t(113400)));
    EXPECT_EQ(Value("SELECT 〆切期日 FROM 仕入れ先"), DbValue(std::string("末日")));
    EXPECT_EQ(Value("SELECT 〆切期日 FROM 売上げ先"), DbValue(std::string("２０日")));
    EXPECT_EQ(Names(db), (std::vector<std::string>{"みかん", "鉄板"}));
}

TEST_F(CompanyFormTest, CloseWithoutStartChangeDoesNotCarry)
{
    // Sentinel value: an unwanted carry-forward would overwrite 7 with the computed balance.
    db.Execute("UPDATE 仕入れ先 SET 繰越金額 = 7");
    Run([&](CompanyForm* d) {
        d->ClosingDay(1)->setCurrentIndex(2);
        Click(d->CloseButton());
    });
    EXPECT_EQ(Value("SELECT 繰越金額 FROM 仕入れ先"), DbValue(int64_t(7)));
    EXPECT_EQ(Value("SELECT 〆切期日 FROM 売上げ先"), DbValue(std::string("２５日")));
    EXPECT_EQ(nvtest::CrlfLines(ReadText(w1))[29], Sjis("２５日"));
}

TEST_F(CompanyFormTest, CarryButtonThenCloseRunsOnce)
{
    Run([&](CompanyForm* d) {
        Type(d->Field(0), "2005");
        Type(d->Field(6), "4");
        Click(d->CarryButton());
        // Said when done, and the new start is in company.w1 at once: a
        // crash before 閉じる leaves the two agreeing.
        EXPECT_EQ(script->Messages(), QStringList{"繰越の計算が終わりました (期首 2005年4月1日)。"});
        EXPECT_EQ(nvtest::CrlfLines(ReadText(w1))[17], " 2005  4  1 ");
        EXPECT_EQ(nvtest::CrlfLines(ReadText(w1))[19], " 2006  3  31 ");
        // Closing after the explicit carry must not carry again. If it did, 7 would be replaced by
        // 113400 and a second message would appear.
        db.Execute("UPDATE 仕入れ先 SET 繰越金額 = 7");   // a second run would overwrite it
        Click(d->CloseButton());
    });
    EXPECT_EQ(script->Messages().size(), 1) << script->Messages().join("\n").toStdString();
    EXPECT_EQ(Value("SELECT 繰越金額 FROM 仕入れ先"), DbValue(int64_t(7)));
    EXPECT_EQ(nvtest::CrlfLines(ReadText(w1))[17], " 2005  4  1 ");
}

// Books carried to 2005/4/1, then the start typed back to 2004/10/1: 閉じる
// asks before it carries the year before again, naming the year and the
// parties; the default answer writes nothing, Yes carries.
TEST_F(CompanyFormTest, AStartTypedBackwardsAsksBeforeItCarries)
{
    // A line dated 2004/9/1 with balance 500 falls in the year before a 2004/10/1 start. Carrying
    // back to that start takes 500 as the purchase party's 繰越金額.
    db.Execute("INSERT INTO 仕入れデータ (仕入先No, データ数, 年, 月, 日, 品名, 仕入金額, 支払金額, 差引残高)"
               " VALUES (1, 0, 2004, 9, 1, '前年', 500, NULL, 500)");
    Run([&](CompanyForm* d) {
        Type(d->Field(0), "2005");
        Type(d->Field(6), "4");
        Click(d->CloseButton());
    });
    ASSERT_EQ(Value("SELECT 繰越金額 FROM 仕入れ先"), DbValue(int64_t(113400)));
    const std::string carried = Snapshot(), file = ReadText(w1);
    // No runs first, so the Yes pass starts from the same state carried to 2005/4/1 and must end
    // with 500.
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(int(answer));
        script->Clear();
        if (answer == Answer::Yes) script->Then(Answer::Yes);   // else the default
        Run([&](CompanyForm* d) {
            Type(d->Field(0), "2004");
            Type(d->Field(6), "10");
            Click(d->CloseButton());
            if (answer == Answer::Yes) return;
            // Kept open, and asked whether to close without saving.
            EXPECT_TRUE(d->isVisible());
            // On the second close, No declines the carry again and Yes closes without saving. The
            // No pass then checks that the snapshot and the file are unchanged.
            script->Then(Answer::No).Then(Answer::Yes);
            Click(d->CloseButton());
        });
        ASSERT_GE(script->Messages().size(), 1);
        EXPECT_EQ(script->Messages()[0], "2004年10月1日から2005年9月30日までの事業年度へ繰り越すと、すでに繰り越した繰越金額を"
                                         "書き換えます。繰越金額が変わる取引先は 1 件です。\n繰り越しますか？");
        if (answer == Answer::No) {
            EXPECT_EQ(Snapshot(), carried);
            EXPECT_EQ(ReadText(w1), file);
        } else {
            EXPECT_EQ(script->Messages().size(), 1);
            EXPECT_EQ(Value("SELECT 繰越金額 FROM 仕入れ先"), DbValue(int64_t(500)));
            EXPECT_EQ(nvtest::CrlfLines(ReadText(w1))[17], " 2004  10  1 ");
        }
    }
}

TEST_F(CompanyFormTest, FailuresHalfWayLeaveFileAndDatabase)
{
    const std::string snap = Snapshot();
    // The trigger aborts any update to 売上げ先 partway through the carry-forward. Its message must be
    // shown, and neither the file nor the database may change.
    db.Execute("CREATE TRIGGER no BEFORE UPDATE ON 売上げ先 BEGIN SELECT RAISE(ABORT, '更新できません'); END");
    Run([&](CompanyForm* d) {
        Type(d->Field(0), "2005");
        Type(d->Field(6), "4");
        Click(d->CloseButton());
    });
    EXPECT_TRUE(script->Messages()[0].contains("更新できません")) << script->Messages()[0].toStdString();
    EXPECT_EQ(ReadText(w1), before);
    EXPECT_EQ(Snapshot(), snap);
    db.Execute("DROP TRIGGER no");

    // A settings file its owner marked read-only stops even root: the
    // carry-forward already run in the transaction goes back with it.
    script->Clear();
    // The file write fails after the carry has run, so the database must roll back to its snapshot
    // too. The mode is restored at once so later reads and the temporary folder cleanup work.
    chmod(w1.c_str(), 0444);
    Run([&](CompanyForm* d) {
        Type(d->Field(0), "2005");
        Type(d->Field(6), "4");
        Click(d->CloseButton());
    });
    chmod(w1.c_str(), 0644);
    ASSERT_GE(script->Messages().size(), 1);
    EXPECT_TRUE(script->Messages()[0].contains("読み取り専用")) << script->Messages().join("\n").toStdString();
    EXPECT_EQ(ReadText(w1), before);
    EXPECT_EQ(Snapshot(), snap);

    // The test stops here for root, because a read-only folder cannot make the save fail for root.
    if (geteuid() == 0) return;   // a read-only folder does not stop root
    script->Clear();
    chmod(folder.c_str(), 0555);
    Run([&](CompanyForm* d) {
        Type(d->Field(6), "4");
        Click(d->CloseButton());
    });
    chmod(folder.c_str(), 0755);
    EXPECT_GE(script->Messages().size(), 1);
    EXPECT_EQ(ReadText(w1), before);
    EXPECT_EQ(Snapshot(), snap);
}

TEST_F(CompanyFormTest, AReadOnlyDatabaseIsSaidOnceAndTakesNoEdit)
{
    const std::string snap = Snapshot();
    // The fixture's connection is closed so that only the form holds the file, and the bytes are
    // compared raw afterwards.
    db.Close();
    ASSERT_EQ(chmod(dbPath.c_str(), 0444), 0);
    const std::string bytes = ReadText(dbPath);
    Run([&](CompanyForm* d) {
        // The check runs inside drive, so the read-only notice must have come while the form
        // opened, before any click. It must name the path and come exactly once.
        ASSERT_EQ(script->Messages().size(), 1) << script->Messages().join("|").toStdString();
        EXPECT_TRUE(script->Messages()[0].contains("読み取り専用")) << script->Messages()[0].toStdString();
        EXPECT_TRUE(script->Messages()[0].contains(QString::fromStdString(dbPath)));
        for (QWidget* w : std::initializer_list<QWidget*>{d->Field(0), d->Field(6), d->ClosingDay(0), d->CarryButton(),
                                                          d->ItemButton(), d->Option(0, 1)})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // The file menu stays enabled so another database can still be chosen.
        EXPECT_TRUE(d->FileItem(0)->isEnabled());
        Click(d->CloseButton());
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(script->Messages().size(), 1) << script->Messages().join("|").toStdString();
    chmod(dbPath.c_str(), 0644);
    EXPECT_EQ(ReadText(w1), before);
    EXPECT_EQ(ReadText(dbPath), bytes);
    // Reopened only after the mode is restored, so the snapshot can be compared.
    db = OpenLedgerDatabase(dbPath);
    EXPECT_EQ(Snapshot(), snap);
}

TEST_F(CompanyFormTest, LockedDatabaseIsNamed)
{
    const std::string snap = Snapshot();
    // The fixture holds an open write transaction, so the form cannot write when it closes. At
    // least one message must appear, and the transaction is rolled back after Run.
    db.BeginTrans();
    db.Execute("UPDATE 品名 SET 品名 = 品名");
    Run([&](CompanyForm* d) { Click(d->CloseButton()); });
    db.Rollback();
    ASSERT_GE(script->Messages().size(), 1);
    EXPECT_EQ(ReadText(w1), before);
    EXPECT_EQ(Snapshot(), snap);
}

TEST_F(CompanyFormTest, FileMenu)
{
    // Cancel: the default name.
    EXPECT_EQ(TrimRight(Run([&](CompanyForm* d) {
                  // An empty optional answers the file dialog as cancelled. The returned name is
                  // 補助簿DB.MDB even though Run passed other.MDB, and TrimRight strips the
                  // fixed-width padding.
                  script->Then(std::optional<QString>());
                  d->FileItem(0)->trigger();
                  d->close();
              }, "other.MDB")),
              "補助簿DB.MDB");
    // A long path outside the folder is refused; the name stays.
    script->Clear();
    // The path has 51 "a" characters plus ".MDB". Its refusal message must mention 50.
    const QString longPath = "/tmp/" + QString(51, 'a') + ".MDB";
    EXPECT_EQ(TrimRight(Run([&](CompanyForm* d) {
                  script->Then(std::optional<QString>(longPath));
                  d->FileItem(0)->trigger();
                  EXPECT_TRUE(script->Messages().join("").contains("50"));
                  d->close();
              })),
              "補助簿DB.MDB");
    // A file inside the folder is kept by its name.
    script->Clear();
    EXPECT_EQ(TrimRight(Run([&](CompanyForm* d) {
                  script->Then(std::optional<QString>(QString::fromStdString(folder + "sample.MDB")));
                  d->FileItem(0)->trigger();
                  d->close();
              })),
              "sample.MDB");
    // A copy onto itself is refused; a copy is then in use.
    script->Clear();
    EXPECT_EQ(TrimRight(Run([&](CompanyForm* d) {
                  // Copying the current database onto itself gives one message, and the name
                  // stays. The second copy, to copy.MDB, becomes the name fcFrmOp returns.
                  script->Then(std::optional<QString>(QString::fromStdString(dbPath)));
                  d->FileItem(1)->trigger();
                  EXPECT_EQ(script->Messages().size(), 1);
                  script->Then(std::optional<QString>(QString::fromStdString(folder + "copy.MDB")));
                  d->FileItem(1)->trigger();
                  Click(d->CloseButton());
              })),
              "copy.MDB");
    Database copy = OpenLedgerDatabase(folder + "copy.MDB");
    EXPECT_EQ(copy.QueryValue("SELECT count(*) FROM 仕入れデータ"), Value("SELECT count(*) FROM 仕入れデータ"));
    // The copy holds the seeded rows. Its sales closing day is the seeded 末日, because closing
    // without a change writes nothing new.
    EXPECT_EQ(copy.QueryValue("SELECT 〆切期日 FROM 売上げ先"), DbValue(std::string("末日")));
}

TEST_F(CompanyFormTest, ItemNames)
{
    db.ExecuteScript("INSERT INTO 品名 (品名) VALUES ('板'), ('釘');");
    Run([&](CompanyForm* d) {
        OnItemForm([&](ItemNameForm* f) {
            QTableWidget* g = f->Grid();
            // With みかん, 板 and 釘 stored, the fresh line is row 3.
            EXPECT_EQ(g->currentRow(), 3);
            g->setCurrentCell(0, 0);
            QTest::keyClick(g, Qt::Key_Return);   // an upper line only moves down
            EXPECT_EQ(g->currentRow(), 1);
            g->setCurrentCell(3, 0);
            TypeName(f, "鉄板", Qt::Key_Tab);   // Tab as Enter
            EXPECT_EQ(g->rowCount(), 5);
            EXPECT_EQ(g->currentRow(), 4);
            g->setCurrentCell(3, 0);   // the last appended line
            Click(f->DeleteButton());
            // Deleting the last stored line moves the cursor up to row 2. Deleting row 0 keeps the
            // cursor at row 0, where 板 now sits. Two more deletes there empty the table, leaving
            // only the fresh line.
            EXPECT_EQ(g->currentRow(), 2);
            g->setCurrentCell(0, 0);   // the first: lands on the next
            Click(f->DeleteButton());
            EXPECT_EQ(g->currentRow(), 0);
            EXPECT_EQ(g->item(0, 0)->text(), "板");
            Click(f->DeleteButton());   // a middle line
            Click(f->DeleteButton());
            EXPECT_EQ(g->rowCount(), 1);
        });
        Click(d->ItemButton());
        Click(d->CloseButton());
    });
    EXPECT_TRUE(Names(db).empty());
    // Deleting みかん from the item names leaves the sales line that uses it in place.
    EXPECT_EQ(Value("SELECT count(*) FROM 売上げデータ WHERE 品名 = 'みかん'"), DbValue(int64_t(1)));
    EXPECT_FALSE(ReadText(log).empty());   // the input method was asked through its other spelling
}

TEST_F(CompanyFormTest, ItemNameRecordIndicatorFollowsTheLine)
{
    Run([&](CompanyForm* d) {
        OnItemForm([&](ItemNameForm* f) {
            QTableWidget* g = f->Grid();
            auto* record = f->Named<QLabel>("Data1", true);
            ASSERT_TRUE(record);
            // The indicator counts from 1. It starts on the fresh line, so the number equals the
            // row count.
            EXPECT_EQ(record->text(), QString("ﾚｺｰﾄﾞ: %1").arg(g->rowCount()));
            g->setCurrentCell(0, 0);
            EXPECT_EQ(record->text(), "ﾚｺｰﾄﾞ: 1");
            QTest::keyClick(g, Qt::Key_Down);
            EXPECT_EQ(record->text(), "ﾚｺｰﾄﾞ: 2");
        });
        Click(d->ItemButton());
        Click(d->CloseButton());
    });
}

TEST_F(CompanyFormTest, AFailedItemWriteKeepsTheEditAndClosingAsks)
{
    db.ExecuteScript("CREATE TRIGGER refuse BEFORE INSERT ON 品名 BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // The local before shadows the fixture member and holds the item names as they were before the
    // refused insert.
    const std::vector<std::string> before = Names(db);
    Run([&](CompanyForm* d) {
        OnItemForm([&](ItemNameForm* f) {
            QTableWidget* g = f->Grid();
            TypeName(f, "鉄板");
            EXPECT_TRUE(script->Messages().last().contains("ｴﾗｰが発生しました:"));
            EXPECT_EQ(g->item(g->currentRow(), 0)->text(), "鉄板");   // the edit stays
            script->Then(Answer::No);
            Click(f->CloseButton());
            EXPECT_TRUE(f->isVisible());
            EXPECT_TRUE(script->Messages().last().contains("保存せずに閉じますか"));
            script->Then(Answer::Yes);
            Click(f->CloseButton());
            EXPECT_FALSE(f->isVisible());
        });
        Click(d->ItemButton());
        Click(d->CloseButton());
    });
    EXPECT_EQ(Names(db), before);
}

// Opens the editor on a line and types, leaving the edit open.
void StartEdit(ItemNameForm* f, int row, const QString& name)
{
    QTableWidget* g = f->Grid();
    g->setCurrentCell(row, 0);
    // Flushes deferred deletes of editors closed earlier, so findChild returns the editor opened
    // next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // editors closed before
    g->editItem(g->item(row, 0));
    auto* editor = g->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    // Selecting all first makes the typed text replace the old name, not add to it.
    editor->selectAll();
    Type(editor, name);
}

TEST_F(CompanyFormTest, AnItemEditIsStoredWhenItsLineIsLeftOrTheScreenCloses)
{
    db.ExecuteScript("DELETE FROM 品名; INSERT INTO 品名 (品名) VALUES ('板'), ('釘'), ('鋲');");
    Run([&](CompanyForm* d) {
        OnItemForm([&](ItemNameForm* f) {
            QTableWidget* g = f->Grid();
            StartEdit(f, 0, "板材");
            // A click on the third line.
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(2, 0)).center());
            QApplication::processEvents();
            EXPECT_EQ(g->currentRow(), 2);
            EXPECT_EQ(Names(db), (std::vector<std::string>{"板材", "釘", "鋲"}));
            StartEdit(f, 1, "釘2");
            // The edit on row 1 is still open, and Close must store 釘2 without asking.
            Click(f->CloseButton());
            EXPECT_FALSE(f->isVisible());
        });
        Click(d->ItemButton());
        Click(d->CloseButton());
    });
    EXPECT_EQ(Names(db), (std::vector<std::string>{"板材", "釘2", "鋲"}));
    EXPECT_TRUE(script->Messages().isEmpty()) << script->Messages().join("|").toStdString();
}

TEST_F(CompanyFormTest, FixedWidthBoxesHoldWhatWasTypedAndTheFileTheWidth)
{
    Run([&](CompanyForm* d) {
        EXPECT_EQ(d->Field(5)->text(), "");
        Type(d->Field(8), "山田太郎商店");
        // Only 10 of the 25 characters are accepted. Six double-byte characters take 12 bytes in
        // CP932, and the file pads them with 14 spaces.
        Type(d->Field(2), QString(25, '1'));
        EXPECT_EQ(d->Field(2)->text(), QString(10, '1'));
        Click(d->CloseButton());
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_TRUE(script->Messages().isEmpty()) << script->Messages().join("\n").toStdString();
    const auto now = nvtest::CrlfLines(ReadText(w1));
    EXPECT_EQ(now[1], Sjis("山田太郎商店") + std::string(14, ' '));
    EXPECT_EQ(now[5], std::string(10, '1'));
}

TEST_F(CompanyFormTest, AMissingOrDamagedSettingsFileOpensTheDefaultsAndClosingWritesAGoodOne)
{
    // Binary bytes without a line feed: one label line broken by bare CRs,
    // which cannot be written back as it stands.
    const std::string garbage("\x89PNG\r\x1a\0\0\0\rIHDR\0\0\x01\0\0\0\x01\x08\x02", 22);
    const std::string empty;
    const std::string damaged = Sjis("'氏名\r\n\"山田\r\n");
    // Beside books whose last save was recorded, the file of that save comes
    // back, and no start the file did not hold is offered a carry-forward;
    // beside books of an earlier version, the defaults show. Either way the
    // screen closes and writes a good file.
    // A record of the save that is not whole, or disagrees with itself, puts
    // nothing back (record: what became of it after the save).
    const struct { const char* what; const std::string* bytes; bool carried; const char* said; const char* record = nullptr; } cases[] = {
        {"missing", nullptr, false, "がありません"},
        {"damaged", &damaged, false, "行目"},
        {"garbage", &garbage, false, "見出しに改行があります"},
        {"missing beside carried books", nullptr, true, "がありませんでした"},
        {"empty beside carried books", &empty, true, "が空でした"},
        {"garbage beside carried books", &garbage, true, "期首がなく"},
        {"empty beside a truncated record", &empty, true, "記録された設定ファイルが壊れています",
         "UPDATE 自社設定 SET 設定ファイル = substr(設定ファイル, 1, 240)"},
        {"empty beside a record that is no hex", &empty, true, "16進の文字ではありません",
         "UPDATE 自社設定 SET 設定ファイル = 'zz' || 設定ファイル"},
        {"empty beside a record whose columns disagree with its bytes", &empty, true,
         "記録された設定ファイルの期首 2004年10月1日 が記録の期首 2005年13月1日 と違います",
         "UPDATE 自社設定 SET 期首年 = 2005, 期首月 = 13"},
        {"empty beside books without a record", &empty, true, "ファイルが途中で終わっています", "DELETE FROM 自社設定"},
    };
    // Every party's 繰越金額 and every line.
    const std::string books = "SELECT (SELECT group_concat(繰越金額) FROM 仕入れ先) || (SELECT group_concat(繰越金額) FROM 売上げ先)"
                              " || (SELECT group_concat(年 || 月 || 日 || 品名 || 差引残高) FROM 仕入れデータ)"
                              " || (SELECT group_concat(年 || 月 || 日 || 品名 || 差引残高) FROM 売上げデータ)";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        script->Clear();
        // The record table is dropped each pass, so a record left by an earlier case cannot change
        // this one.
        db.Execute("DROP TABLE IF EXISTS 自社設定");
        if (c.carried) {
            nvtest::WriteFileBytes(w1, before);
            // The close with the baseline file in place records the books' state and the saved
            // file in 自社設定, with a start of 2004/10/1.
            Run([&](CompanyForm* d) { Click(d->CloseButton()); });   // records the books at 2004/10/1
            script->Clear();
        }
        if (c.record) db.Execute(c.record);
        // Only a carried book with its record left intact brings the last save back. Any record
        // mutation, and every case without carried books, shows the defaults: term 1, start month
        // 1, end month 12.
        const bool restored = c.carried && !c.record;
        const DbValue held = Value(books);
        std::filesystem::remove(w1);
        if (c.bytes) nvtest::WriteFileBytes(w1, *c.bytes);
        Run([&](CompanyForm* d) {
            EXPECT_EQ(d->Field(8)->text(), restored ? "山田太郎" : "");
            EXPECT_EQ(d->Field(11)->text(), restored ? "3" : "1");
            EXPECT_EQ(d->Field(6)->text(), restored ? "10" : "1");
            EXPECT_EQ(d->EndLabel(0)->text(), restored ? "3" : "12");
            Type(d->Field(8), "青木");
            Click(d->CloseButton());
            EXPECT_FALSE(d->isVisible());
        });
        ASSERT_EQ(script->Messages().size(), 1) << script->Messages().join("\n").toStdString();
        const std::string said = script->Messages()[0].toStdString();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        // Opened without the menu, whose start puts the file back: the
        // screen shows the last save and its close writes it.
        EXPECT_NE(said.find(restored ? "最後の設定 (期首 2004年10月1日) を表示します。閉じると" : "初期設定"), std::string::npos)
            << said;
        const CompanyFile read = ReadCompanyFile(w1);
        EXPECT_TRUE(read.Problems.empty());
        EXPECT_EQ(read.Settings.OwnerName, FixedText("青木", kOwnerNameWidth));
        EXPECT_EQ(read.Settings.Term, restored ? 3 : 1);
        EXPECT_EQ(read.Settings.PurchaseClosingDay, restored ? "２５日" : "末日");
        // No carry-forward from a start the file did not hold.
        EXPECT_EQ(Value("SELECT group_concat(繰越金額) FROM 仕入れ先"), DbValue(std::string("120000")));
        EXPECT_EQ(Value("SELECT count(*) FROM 仕入れデータ"), DbValue(int64_t{4}));
        EXPECT_EQ(Value(books), held);
        // The record tells what the books hold, or nothing: never the start
        // the screen filled in.
        if (c.carried) {
            // In carried cases, the recorded start year must not be the one ThisYear() returns,
            // the year of the start the default screen filled in.
            EXPECT_NE(Value("SELECT ifnull(max(期首年), 0) FROM 自社設定"), DbValue(int64_t{ThisYear()}));
        }
    }
}

TEST_F(CompanyFormTest, OneBadValueKeepsEveryOtherSetting)
{
    // Line 28, the purchase closing day, holds a byte CP932 has no character for.
    auto lines = nvtest::CrlfLines(before);
    lines[27] = "\x81\x20";
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\r\n";
    nvtest::WriteFileBytes(w1, bytes);
    Run([&](CompanyForm* d) { Click(d->CloseButton()); });
    ASSERT_EQ(script->Messages().size(), 1);
    EXPECT_TRUE(script->Messages()[0].contains("28 行目 (項目14")) << script->Messages()[0].toStdString();
    const auto now = nvtest::CrlfLines(ReadText(w1));
    for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i], i == 27 ? Sjis("末日") : nvtest::CrlfLines(before)[i]) << i + 1;
}

// The database says which fiscal start it was carried to; a settings file
// that moved on without it (a crash of an earlier version, a backup put
// back) is found as the screen opens, and the carry-forward offered.
TEST_F(CompanyFormTest, AStartTheDatabaseWasNotCarriedToIsOfferedAsTheScreenOpens)
{
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        // This close records a start of 2004/10/1 in the database. The file is then rewritten
        // through ModuleGlobal with 2005/4/1 and its derived end, bypassing any carry.
        Run([&](CompanyForm* d) { Click(d->CloseButton()); });   // the database agrees: 2004/10/1
        ModuleGlobal g;
        g.AppFolderPath = folder;
        g.gsReadCompany();
        g.Settings.StartYear = 2005, g.Settings.StartMonth = 4;
        DeriveFiscalEnd(g.Settings);
        g.gsWriteCompany();
        script->Clear();
        script->Then(answer);
        // The question comes while the screen opens. Yes carries to 113400, and No leaves 120000
        // because the close itself does not carry.
        Run([&](CompanyForm* d) { Click(d->CloseButton()); });
        ASSERT_GE(script->Messages().size(), 1);
        EXPECT_TRUE(script->Messages()[0].contains("期首 2004年10月1日 の事業年度に繰り越されていますが")) << script->Messages()[0].toStdString();
        EXPECT_TRUE(script->Messages()[0].contains("期首 2005年4月1日 へ補助簿DBを繰り越しますか"));
        // Declined, and the start left alone: the close does not carry.
        EXPECT_EQ(Value("SELECT 繰越金額 FROM 仕入れ先"), DbValue(int64_t(answer == Answer::Yes ? 113400 : 120000)));
        // The baseline file is put back so the next pass starts from the start the database holds.
        nvtest::WriteFileBytes(w1, before);
    }
}

TEST_F(CompanyFormTest, WithoutADatabaseTheSettingsAreSavedAndWhatWasNotDoneIsSaid)
{
    // Releases the fixture's connection so each case can remove or replace the database file.
    db = Database();
    // damage: what another program did to a ledger; no record of the save
    // goes into such a file.
    const struct { const char* what; const char* bytes; const char* damage; const char* said; } cases[] = {
        {"missing", nullptr, nullptr, "補助簿DBがありません"},
        {"not a ledger", "not a database at all", nullptr, "補助簿DB.MDB"},
        {"a column dropped", nullptr, "ALTER TABLE 仕入れデータ DROP COLUMN 差引残高",
         "補助簿DBの形式が違います: 仕入れデータ に 差引残高 がありません"},
        {"a table dropped", nullptr, "DROP TABLE 売上げ先", "補助簿DBの形式が違います: 売上げ先 がありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        script->Clear();
        std::filesystem::remove(dbPath);
        if (c.bytes) nvtest::WriteFileBytes(dbPath, c.bytes);
        if (c.damage) {
            CreateEmptyLedgerDatabase(dbPath);
            Database::Open(dbPath).ExecuteScript(c.damage);
        }
        // Raw bytes of whatever file was put in place. They must be unchanged after the close, so
        // nothing, not even a record of the save, is written into a file that is not a usable
        // ledger.
        const std::string stored = c.bytes || c.damage ? nvtest::ReadFileBytes(dbPath) : "";
        Run([&](CompanyForm* d) {
            Type(d->Field(0), "2005");
            Type(d->Field(6), "4");
            Type(d->Field(8), c.what);
            Click(d->CloseButton());
            EXPECT_FALSE(d->isVisible());
        });
        // One message must explain that the carry-forward was not done and why. Owner name and
        // start still reach the file.
        ASSERT_EQ(script->Messages().size(), 1);
        EXPECT_TRUE(script->Messages()[0].contains("繰越の計算")) << script->Messages()[0].toStdString();
        EXPECT_TRUE(script->Messages()[0].contains(c.said)) << script->Messages()[0].toStdString();
        const auto now = nvtest::CrlfLines(ReadText(w1));
        EXPECT_EQ(now[1], FixedText(c.what, kOwnerNameWidth));
        EXPECT_EQ(now[17], " 2005  4  1 ");
        if (!stored.empty()) {
            EXPECT_EQ(nvtest::ReadFileBytes(dbPath), stored);
        }
    }
}

} // namespace
