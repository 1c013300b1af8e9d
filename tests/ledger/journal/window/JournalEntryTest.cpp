// The journals end to end: created by ProgID from a test registry file,
// fcFrmOp called by name with arguments by reference, the modal window
// driven as a person would, the rows checked in the database.
#include "support/TestApp.h"
#include "JournalFixture.h"

#include "ledger/master/PartyBook.h"

#include <QLabel>

#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

using namespace nv;
using namespace nvtest;

namespace {

// "type=value;..." of an array variant, to see that the caller's arrays are
// handed back as they were.
std::string Describe(const Variant& v)
{
    // Deref first, so a by-reference argument is described by the value it points at. Arrays
    // recurse, and each item is followed by ";". A scalar becomes its base type number, "=", and
    // its text; an empty value keeps only "type=".
    const Variant& d = v.Deref();
    std::string s;
    if (d.IsArray())
        for (const Variant& e : d.Array().items) s += Describe(e) + ";";
    else
        s = std::to_string(int(d.BaseType())) + "=" + (d.IsEmpty() ? "" : d.ToString());
    return s;
}

struct JournalEntryTest : JournalFixture {
    // fcFrmOp of progId while drive works the modal window (closed afterwards
    // whatever drive did); the arrays are checked unchanged.
    Variant Run(const char* progId, int16_t mode, Variant party, const std::function<void(QWidget*)>& drive)
    {
        bool drove = false;
        // The driver is registered before the call because fcFrmOp runs the window modally and
        // does not return until it is closed. The driver can only act from inside that modal loop,
        // and it sets drove once it has run.
        nvtest::DriveNextModal(drive, drove);
        ObjectRef o = CreateObject(progId);
        Variant f(folder), m(mode), s = SettingsArrayOf(settings);
        // The snapshot is taken before the call because all four arguments go by reference.
        // Comparing it afterwards shows whether the callee wrote anything back into the settings
        // or party arrays.
        const std::string before = Describe(s) + "|" + Describe(party);
        std::vector<Variant> args{Variant::ByRef(&f), Variant::ByRef(&m), Variant::ByRef(&s), Variant::ByRef(&party)};
        Variant r = o.CallArgs("fcFrmOp", args);
        EXPECT_TRUE(drove);
        EXPECT_EQ(Describe(s) + "|" + Describe(party), before);
        EXPECT_EQ(f.ToString(), folder);
        EXPECT_EQ(m.ToInteger(), mode);
        return r;
    }

    // The user's session of the worked example, on either side.
    void TypeWorkedExample(QWidget* w, const char* settlementCaption)
    {
        // The window opens with two rows, the opening line and an empty line, with the cursor on
        // row 1, column 3. Column 9's header is the caption of the side's settlement column.
        QTableView* g = GridOf(w);
        ASSERT_EQ(g->model()->rowCount(), 2);
        EXPECT_EQ(g->currentIndex().row(), 1);
        EXPECT_EQ(g->currentIndex().column(), 3);
        EXPECT_EQ(g->model()->headerData(9, Qt::Horizontal).toString(), settlementCaption);
        Press(w, Qt::Key_Tab);              // 月 -> 日
        Enter(w, "12");
        Enter(w, "ボルト");
        Enter(w, "250");
        Enter(w, "36");
        // The amount column is filled in from quantity times price: 250 × 36 = 9,000, shown as
        // "￥9,000".
        EXPECT_EQ(Cell(w, 1, 8), "￥9,000");
        Press(w, Qt::Key_Tab);              // -> 9
        Press(w, Qt::Key_Tab);              // -> 10
        Press(w, Qt::Key_Return);           // -> 11
        EXPECT_EQ(g->currentIndex().column(), 11);
        // Return on the last column, 11, of the last row appends a row. The new row comes
        // prefilled with the previous line's month and day, 4/12.
        Press(w, Qt::Key_Return);           // appends
        ASSERT_EQ(g->model()->rowCount(), 3);
        EXPECT_EQ(g->currentIndex().row(), 2);
        EXPECT_EQ(Cell(w, 2, 3) + "/" + Cell(w, 2, 4), "4/12");
        Press(w, Qt::Key_Tab);
        Enter(w, "30");
        Enter(w, "振込");
        // The third line skips the quantity, price and amount columns and types only into column
        // 9, the settlement column.
        GoTo(w, 2, 9);
        Enter(w, "50000");
        Press(w, Qt::Key_Tab);
        Press(w, Qt::Key_Tab);              // 差引残高 of the newest line
        // Tabbing past the balance of the last row appends another row without Return, and the
        // cursor lands on it.
        ASSERT_EQ(g->model()->rowCount(), 4);
        EXPECT_EQ(g->currentIndex().row(), 3);
        Enter(w, "1");
        Enter(w, "20");
        GoTo(w, 3, 8);
        Enter(w, "15000");
        // Month 1 is typed after a 2005 April line, and the year cell reads 2006. This is the year
        // stored for that line.
        EXPECT_EQ(Cell(w, 3, 2), "2006");
        // After cmdZandaka the balances run forward from the opening 120,000. Adding 9,000 gives
        // 129,000. Taking 50,000 away gives 79,000. Adding 15,000 gives 94,000.
        Click(w, "cmdZandaka");
        EXPECT_EQ(Cell(w, 0, 11), "￥120,000");
        EXPECT_EQ(Cell(w, 1, 11), "￥129,000");
        EXPECT_EQ(Cell(w, 2, 11), "￥79,000");
        EXPECT_EQ(Cell(w, 3, 11), "￥94,000");
        Click(w, "cmdClose");
        EXPECT_FALSE(w->isVisible());
    }
};

TEST_F(JournalEntryTest, PurchaseJournalFromItsProgIdStoresExactlyTheTypedLines)
{
    // Snapshots of every other party's lines and of the other side's table. They prove that saving
    // touches only party 7's purchase lines.
    const auto others = Rows("仕入れデータ", "仕入先No <> 7");
    const auto sales = Rows("売上げデータ");
    // The scenario runs twice, with and without the last element of the party array. Both runs
    // must store the same four rows.
    for (bool withEmpty12 : {false, true}) {
        SCOPED_TRACE(withEmpty12);
        // Party 7's lines after the opening one are removed, including those the first pass
        // stored. The typed session therefore starts again from the same two grid rows.
        if (withEmpty12) db.Execute("DELETE FROM 仕入れデータ WHERE 仕入先No = 7 AND データ数 > 0");
        Variant party = sPartyFromRecord(PurchaseWords(), Party7());
        if (!withEmpty12) party.Array().items.pop_back();
        Variant r = Run("PurchaseJournal.shiiredataClass", 1, party, [&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "仕入帳");
            EXPECT_EQ(w->objectName(), "F1_仕入データ");
            EXPECT_EQ(w->findChild<QLabel*>("Label0_1")->text(), "仕入帳");
            EXPECT_EQ(w->findChild<QLabel*>("LabNo")->text(), "7");
            // The name label is padded to 50 characters and the closing-day label to 10.
            EXPECT_EQ(w->findChild<QLabel*>("LabName")->text(), QString("山田商店").leftJustified(50));
            EXPECT_EQ(w->findChild<QLabel*>("Lab〆")->text(), QString("末日").leftJustified(10));
            TypeWorkedExample(w, "支払金額");
        });
        // A successful fcFrmOp returns an empty string. In the stored rows, "N" marks a NULL
        // column.
        EXPECT_EQ(r.ToString(), "");
        EXPECT_EQ(Rows("仕入れデータ", "仕入先No = 7"),
                  (std::vector<std::string>{"7,0,2005,4,1,前期繰越金額,N,N,N,N,N,120000,",
                                            "7,1,2005,4,12,ボルト,250.000000,36.000000,9000,N,N,129000,",
                                            "7,2,2005,4,30,振込,N,N,N,50000,N,79000,",
                                            "7,3,2006,1,20,N,N,N,15000,N,N,94000,"}));
        EXPECT_EQ(Rows("仕入れデータ", "仕入先No <> 7"), others);
        EXPECT_EQ(Rows("売上げデータ"), sales);
    }
    // Across both passes, no message box may have been raised.
    EXPECT_TRUE(script->Messages().isEmpty()) << script->Messages().join("\n").toStdString();
}

TEST_F(JournalEntryTest, SalesJournalFromItsProgIdStoresExactlyTheTypedLines)
{
    const auto purchases = Rows("仕入れデータ");
    const auto others = Rows("売上げデータ", "売上先No <> 7");
    // Mode 2 opens the sales side. Its grid shares the purchase layout, so the same typed session
    // and the same stored rows apply.
    Variant r = Run("SalesJournal.uriagedataClass", 2, sPartyFromRecord(SalesWords(), Party7()), [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "売上帳");
        EXPECT_EQ(w->objectName(), "F1_売上データ");
        QAbstractItemModel* m = GridOf(w)->model();
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "売上先No");
        EXPECT_EQ(m->headerData(8, Qt::Horizontal).toString(), "売上金額");
        EXPECT_EQ(m->headerData(10, Qt::Horizontal).toString(), "貸借");
        TypeWorkedExample(w, "受入金額");
    });
    EXPECT_EQ(r.ToString(), "");
    EXPECT_EQ(Rows("売上げデータ", "売上先No = 7"),
              (std::vector<std::string>{"7,0,2005,4,1,前期繰越金額,N,N,N,N,N,120000,",
                                        "7,1,2005,4,12,ボルト,250.000000,36.000000,9000,N,N,129000,",
                                        "7,2,2005,4,30,振込,N,N,N,50000,N,79000,",
                                        "7,3,2006,1,20,N,N,N,15000,N,N,94000,"}));
    EXPECT_EQ(Rows("売上げデータ", "売上先No <> 7"), others);
    EXPECT_EQ(Rows("仕入れデータ"), purchases);
}

// The register at work in a process of its own while the journal is open:
// a party deleted and registered anew under its number (with 繰越金額 0),
// or the same party with another name, telephone and 繰越金額.
TEST_F(JournalEntryTest, AJournalSavesOnlyForThePartyItWasOpenedFor)
{
    const char* anew = "%1 7 山田商店 は他の画面で削除され、その番号で新しく登録されました。この画面の入力は保存できません。";
    struct {
        JournalSide side;
        const char* progId;
        // This runs in a separate process against its own connection, while the journal window is
        // still open on party 7.
        std::function<void(PartyBook&, int64_t row)> elsewhere;
        const char* refusal;   // nullptr: saved
        std::vector<std::string> stored;
    } const cases[] = {
        {JournalSide::Purchases, "PurchaseJournal.shiiredataClass",
         [&](PartyBook& b, int64_t row) {
             b.DeleteRow(row);
             PartyValues v = Party7(0);
             v[kName] = std::string("新しい店");
             // Register requires a status bar, and this one discards whatever panel text it is
             // given.
             struct : StatusBarPanels {
                 void SetPanelText(int, const std::string&) override {}
             } status;
             b.Register(v, settings, status);
         },
         anew, {"7,0,2005,4,1,前期繰越金額,N,N,N,N,N,0,"}},
        {JournalSide::Sales, "SalesJournal.uriagedataClass",
         [&](PartyBook& b, int64_t row) {
             PartyValues v = Party7(150000);
             v[kName] = std::string("山田商店本店");
             v[kPhone] = std::string("03-9999-0000");
             b.Update(row, v);
         },
         nullptr, {"7,0,2005,4,1,繰越金額,N,N,N,N,N,150000,", "7,1,2005,4,1,釘,N,N,5000,N,N,155000,"}},
    };
    for (const auto& c : cases) {
        const SideWords& w = WordsOf(c.side);
        SCOPED_TRACE(w.Caption);
        // An opening line of balance 0 takes the carry-forward the register
        // holds when 残高更新 runs.
        db.Execute(std::string("UPDATE \"") + w.LineTable + "\" SET 差引残高 = 0 WHERE \"" + w.PartyNo + "\" = 7");
        // The register row of party 7, looked up before the window opens, so the child edits
        // exactly that row.
        const int64_t row = *IntegerOf(db.QueryValue(std::string("SELECT _rowid_ FROM \"") + w.PartyTable +
                                                    "\" WHERE \"" + w.PartyNo + "\" = 7"));
        script->Clear();
        Run(c.progId, int16_t(w.MenuMode), sPartyFromRecord(w, Party7()), [&](QWidget* x) {
            GoTo(x, 1, 5);
            Enter(x, "釘");
            GoTo(x, 1, 8);
            Enter(x, "5000");
            // The register change happens in a child process, making it a second writer the
            // journal did not start. The parent waits for the child and fails the test unless it
            // exited with 0. The child ends with _exit, so it does not run the parent's exit
            // handlers or test teardown.
            if (const pid_t child = fork(); child == 0) {
                int code = 1;
                try {
                    Database other = OpenLedgerDatabase(dbPath);
                    PartyBook book(other, w);
                    c.elsewhere(book, row);
                    code = 0;
                } catch (const std::exception& e) {
                    fprintf(stderr, "%s\n", e.what());
                }
                _exit(code);
            } else {
                int status = -1;
                waitpid(child, &status, 0);
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            }
            Click(x, "cmdZandaka");
            // In the refusal case the close asks whether to close without saving, and the scripted
            // answer is Yes.
            if (c.refusal) script->Then(ui::Answer::Yes);   // 閉じる without saving
            Click(x, "cmdClose");
            EXPECT_FALSE(x->isVisible());
        });
        std::string party = w.PartyNo;
        // Dropping the last two bytes turns "仕入先No" into "仕入先", the caption that fills the
        // message's %1.
        party.resize(party.size() - 2);
        if (c.refusal) {
            const QString refusal = QString::fromUtf8(c.refusal).arg(QString::fromStdString(party));
            // Two messages are expected. The first is the refusal on its own, raised by
            // cmdZandaka. The second is the close prompt, whose text includes the refusal.
            ASSERT_EQ(script->Messages().size(), 2) << script->Messages().join("\n").toStdString();
            EXPECT_EQ(script->Messages()[0], refusal);
            EXPECT_TRUE(script->Messages()[1].contains(refusal)) << script->Messages()[1].toStdString();
        } else {
            EXPECT_TRUE(script->Messages().isEmpty()) << script->Messages().join("\n").toStdString();
        }
        EXPECT_EQ(Rows(w.LineTable, (std::string(w.PartyNo) + " = 7").c_str()), c.stored);
    }
}

TEST_F(JournalEntryTest, FailuresBeforeTheWindowAreErrorsAndLeaveNoWindow)
{
    // Each case spoils the setup in its own way. The error text must name what failed: the company
    // file, the database, or the menu mode (mode 2 is refused by the purchase ProgID).
    const struct { const char* name; std::function<void()> spoil; int16_t mode; const char* expect; } cases[] = {
        {"no company.w1", [&] { std::filesystem::remove(folder + "company.w1"); }, 1, "company.w1"},
        {"no database", [&] { std::filesystem::remove(dbPath); }, 1, "補助簿DB"},
        {"refused mode", [] {}, 2, "メニューモード"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        ObjectRef o = CreateObject("PurchaseJournal.shiiredataClass");
        Variant f(folder), m(c.mode), s = SettingsArrayOf(settings), p = sPartyFromRecord(PurchaseWords(), Party7());
        std::vector<Variant> args{Variant::ByRef(&f), Variant::ByRef(&m), Variant::ByRef(&s), Variant::ByRef(&p)};
        try {
            o.CallArgs("fcFrmOp", args);
            // Reaching this line means fcFrmOp returned normally, when each case expects an
            // AutomationError.
            ADD_FAILURE() << "no error";
        } catch (const AutomationError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
        // An error raised before the window opens must not leave any F1_ window visible.
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(top->isVisible() && top->objectName().startsWith("F1_")) << top->objectName().toStdString();
    }
}

} // namespace
