// The registers end to end: created by ProgID, driven as a person would,
// checked in the database and in the journal they open.
#include "support/TestApp.h"
#include "RegisterFixture.h"

#include "ledger/master/HandOffArrays.h"
#include "platform/automation/Automation.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace nv;
using nvtest::Click;
using nvtest::Type;

namespace {

// Each test calls a register through its automation entry, as a host program would, and works the
// modal window that the call opens.
struct RegisterEntry : nvtest::RegisterFixture {
    // Calls fcFrmOp of progId while drive works the modal register; the
    // register is closed afterwards whatever drive did.
    Variant Run(const char* progId, int16_t mode, const std::function<void(QWidget*)>& drive)
    {
        // The driver must be armed before the call, because fcFrmOp runs the register modally and
        // returns only after it closes. drove records whether a modal window ever reached drive,
        // and the check after the call fails the test when none did.
        bool drove = false;
        nvtest::DriveNextModal(drive, drove);
        ObjectRef o = CreateObject(progId);
        Variant folder(t.folder), menuMode(mode), s = SettingsArrayOf(settings);
        // All three arguments go by reference: folder, menu mode and the settings array, in that
        // order.
        std::vector<Variant> args{Variant::ByRef(&folder), Variant::ByRef(&menuMode), Variant::ByRef(&s)};
        Variant r = o.CallArgs("fcFrmOp", args);
        EXPECT_TRUE(drove);
        return r;
    }
};

// Returns null when the form has no field of that index, so a wrong index fails at the Click or
// Type that uses it.
QLineEdit* Field(QWidget* d, int i)
{
    return d->findChild<QLineEdit*>(QString("txtFields_%1").arg(i));
}

TEST_F(RegisterEntry, SupplierAddsRegistersAndHandsThePartyToItsJournal)
{
    // The company file's bytes are kept so that the end of the test can show the register left
    // that file as it was.
    const std::string company = nvtest::ReadFileBytes(t.dir.path() / "company.w1");
    Variant r = Run("SupplierBook.shiiresakiClass", 1, [&](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "仕入先の登録、検索、削除");
        Click(d->findChild<QPushButton*>("cmdAdd"));
        // 追加 proposes one above the highest number registered. The fixture's parties are 1, 2 and
        // 7, so it proposes 8.
        EXPECT_EQ(Field(d, 6)->text(), "8");
        EXPECT_EQ(d->findChild<QComboBox*>("Cmb〆日")->currentText(), "末日");
        Type(Field(d, 0), "丸山商店");
        Type(Field(d, 1), "まるやましょうてん");
        Type(Field(d, 8), "ﾏ");
        Type(Field(d, 9), "12500");
        Click(d->findChild<QPushButton*>("cmdTouroku"));
        EXPECT_EQ(script->Messages(), QStringList());
        // Only rows past rowid 4 are read. The test expects exactly one there: the line the
        // registration wrote.
        auto lines = t.db.Query("SELECT 仕入先No, 年, 月, 日, データ数, 品名, 差引残高, 仕入金額, 支払金額 FROM 仕入れデータ"
                                " WHERE _rowid_ > 4");
        ASSERT_EQ(lines.size(), 1u);
        // The opening line is for party 8, dated 2005/4/1, with データ数 0 and item 前期繰越金額. Its
        // balance is the 12,500 typed, and both amounts are null.
        EXPECT_EQ(lines[0], (std::vector<DbValue>{int64_t{8}, int64_t{2005}, int64_t{4}, int64_t{1}, int64_t{0},
                                                  std::string("前期繰越金額"), int64_t{12500}, DbNull, DbNull}));
        EXPECT_EQ(t.db.QueryValue("SELECT 仕入先名 FROM 仕入れ先 WHERE 仕入先No = 8"), DbValue(std::string("丸山商店")));
        EXPECT_EQ(Field(d, 6)->text(), "8");
        // The journal opens on the party just registered, its opening line first.
        const auto journal = OpenJournal(d->findChild<QPushButton*>("cmdData"));
        EXPECT_EQ(journal.form, "F1_仕入データ");
        EXPECT_EQ(journal.number, "8");
        EXPECT_EQ(journal.name, "丸山商店");
        EXPECT_EQ(journal.firstItem, "前期繰越金額");
        // The journal shows the balance with a yen sign and a thousands separator, so 12500 reads
        // ￥12,500.
        EXPECT_EQ(journal.firstBalance, "￥12,500");
        Click(d->findChild<QPushButton*>("cmdClose"));
        EXPECT_FALSE(d->isVisible());
    });
    // fcFrmOp answers with an empty string typed as a BSTR, not with an empty variant.
    EXPECT_EQ(r.Vt(), VT_BSTR);
    EXPECT_EQ(r.Str(), "");
    EXPECT_EQ(nvtest::ReadFileBytes(t.dir.path() / "company.w1"), company);
    EXPECT_EQ(script->Messages().join("\n").toStdString(), "");
}

TEST_F(RegisterEntry, CustomerTakesItsOwnWordsTableAndJournal)
{
    // The row is set to 末日 here, yet once the register is open it reads back ２０日. The register
    // replaces the stored closing day rather than showing it.
    t.db.Execute("UPDATE 売上げ先 SET 〆切期日 = '末日' WHERE 売上先No = 1");
    Run("CustomerBook.uriagesakiClass", 2, [&](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "顧客先の登録、検索、削除");
        EXPECT_EQ(d->findChild<QComboBox*>("CmbSort")->currentText(), "売上先No");
        auto* grid = d->findChild<QTableView*>("DBGrid1");
        EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "売上先No");
        EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), "売上先名");
        EXPECT_EQ(grid->model()->headerData(8, Qt::Horizontal).toString(), "〆切日");
        // Column 5 is 200 wide with centred cells, and the second row is painted light cyan.
        EXPECT_EQ(grid->columnWidth(5), 200);
        EXPECT_EQ(grid->model()->data(grid->model()->index(0, 5), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                  Qt::AlignCenter);
        EXPECT_EQ(grid->model()->data(grid->model()->index(1, 0), Qt::BackgroundRole).value<QBrush>().color(),
                  QColor(0xC0, 0xFF, 0xFF));
        EXPECT_EQ(d->findChild<QLabel*>("Data2")->text(), "ﾚｺｰﾄﾞ: 1");
        EXPECT_EQ(t.db.QueryValue("SELECT 〆切期日 FROM 売上げ先 WHERE 売上先No = 1"), DbValue(std::string("２０日")));
        Click(d->findChild<QPushButton*>("cmdAdd"));
        EXPECT_EQ(Field(d, 6)->text(), "8");
        // The new party's closing-day box starts on the same ２０日 the rows were given.
        EXPECT_EQ(d->findChild<QComboBox*>("Cmb〆日")->currentText(), "２０日");
        Type(Field(d, 0), "新顧客");
        Type(Field(d, 9), "300");
        // The customer register saves with cmdUpdate, where the supplier register uses cmdTouroku.
        Click(d->findChild<QPushButton*>("cmdUpdate"));
        // The opening line goes to the sales table only; the purchase table gains no line for
        // number 8.
        EXPECT_EQ(t.db.QueryValue("SELECT COUNT(*) FROM 売上げデータ WHERE 売上先No = 8"), DbValue(int64_t{1}));
        EXPECT_EQ(t.db.QueryValue("SELECT COUNT(*) FROM 仕入れデータ WHERE 仕入先No = 8"), DbValue(int64_t{0}));
        const auto journal = OpenJournal(d->findChild<QPushButton*>("cmdData"));
        EXPECT_EQ(journal.form, "F1_売上データ");
        EXPECT_EQ(journal.number, "8");
        EXPECT_EQ(journal.name, "新顧客");
        EXPECT_EQ(journal.firstBalance, "￥300");
        // No journal registered: a message, and the register goes on.
        WriteProgIds(false);
        // Cleared so that the count below sees only what the click says.
        script->Clear();
        Click(d->findChild<QPushButton*>("cmdData"));
        EXPECT_EQ(script->Messages().size(), 1);
        EXPECT_TRUE(d->isVisible());
    });
}

TEST_F(RegisterEntry, BadSettingsAreAnAutomationErrorNamingTheElement)
{
    ObjectRef o = CreateObject("SupplierBook.shiiresakiClass");
    Variant folder(t.folder), mode(int16_t(1));
    Variant s = SettingsArrayOf(settings);
    // Element 8 holds text where the register expects something else, and the error's description
    // must name index 8.
    s.Array().items[8] = Variant("abc");
    // args hold pointers to folder, mode and s, so changing s later changes what the next call
    // passes.
    std::vector<Variant> args{Variant::ByRef(&folder), Variant::ByRef(&mode), Variant::ByRef(&s)};
    try {
        o.CallArgs("fcFrmOp", args);
        ADD_FAILURE() << "accepted";
    } catch (const AutomationError& e) {
        EXPECT_NE(e.Description().find("8"), std::string::npos) << e.Description();
    }
    // A settings array cut to five elements is refused as well.
    s.Array().items.resize(5);
    EXPECT_THROW(o.CallArgs("fcFrmOp", args), AutomationError);
}

TEST_F(RegisterEntry, MissingDatabaseShowsItsMessageAndReturns)
{
    // With the database file gone, no window opens and the call returns at once, which is why Run
    // is not used here.
    std::filesystem::remove(t.path);
    ObjectRef o = CreateObject("SupplierBook.shiiresakiClass");
    Variant folder(t.folder), mode(int16_t(1)), s = SettingsArrayOf(settings);
    std::vector<Variant> args{Variant::ByRef(&folder), Variant::ByRef(&mode), Variant::ByRef(&s)};
    EXPECT_EQ(o.CallArgs("fcFrmOp", args).Str(), "");
    EXPECT_EQ(script->Messages(), QStringList{"補助簿DBが作成されていません。HELPの補助簿のインストールを参照して補助簿DBを作成してください。"});
}

// A damaged page the register reads is refused as SQLite reports it, in
// Japanese and naming the file, on the register's status line.
TEST_F(RegisterEntry, ADamagedPageItReadsIsSaidNamingTheFile)
{
    // The root page and page size are read while the database is still open; the file is
    // overwritten raw only after Close.
    const int64_t root = IntegerOf(t.db.QueryValue("SELECT rootpage FROM sqlite_schema WHERE name = '仕入れ先'")).value();
    const int64_t pageSize = IntegerOf(t.db.QueryValue("PRAGMA page_size")).value();
    t.db.Close();
    std::string bytes = nvtest::ReadFileBytes(t.path);
    // Pages count from 1, so the table's root page starts at (root − 1) × page size. For example,
    // root 2 with 4096-byte pages puts the damaged byte at offset 4096.
    bytes[size_t((root - 1) * pageSize)] = '\x7f';
    nvtest::WriteFileBytes(t.path, bytes);
    Run("SupplierBook.shiiresakiClass", 1, [&](QWidget* d) {
        QString said;
        // The status bar may hold several labels, so their texts are joined before checking.
        for (QLabel* l : d->findChild<QStatusBar*>("stt1")->findChildren<QLabel*>()) said += l->text();
        EXPECT_TRUE(said.startsWith("データベースファイルが壊れているか")) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromStdString(t.path))) << said.toStdString();
    });
    // The bytes are unchanged: the register neither repaired nor rewrote the damaged file.
    EXPECT_EQ(nvtest::ReadFileBytes(t.path), bytes);
}

// Books of 100 MB with a damaged page the register does not read: the
// register opens on them at once while their check runs, and its 登録 waits
// for the check, saying so, and is refused when the check finds the damage,
// writing nothing.
TEST_F(RegisterEntry, AWriteDuringTheCheckOfDamagedBooksWaitsSaysSoAndIsRefused)
{
    QElapsedTimer made;
    made.start();
    t.db.Close();
    {
        // Sales lines the supplier register never reads, made by SQLite in
        // one statement, as another program's save.
        Database d = Database::Open(t.path);
        // There are 1,100,000 lines spread over parties 100 to 1200. For example, i = 1500 gives
        // party 101, データ数 500, month 1 and day 17.
        d.Execute("INSERT INTO 売上げデータ (売上先No, データ数, 年, 月, 日, 品名, 売上金額, 差引残高)"
                  " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100000)"
                  " SELECT 100 + i / 1000, i % 1000, 2005, 1 + i % 12, 1 + i % 28,"
                  " printf('品物%08d、箱入り、送料込み', i), 120, 1000 + i FROM n");
    }
    // Taken as SQLite's default page size, so st_size − pageSize is where the last page starts.
    const int64_t pageSize = 4096;
    struct stat st {};
    ASSERT_EQ(::stat(t.path.c_str(), &st), 0);
    // The test means something only for books above 100 MB.
    ASSERT_GT(st.st_size, 100 * 1000 * 1000);
    {
        // The last page, a page of sales lines or of their index, made
        // unreadable.
        const int fd = ::open(t.path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        const char broken[4] = {'\x7f', '\x7f', '\x7f', '\x7f'};
        // pwrite changes these four bytes in place, leaving every other byte of the file where it
        // was.
        EXPECT_EQ(::pwrite(fd, broken, sizeof broken, st.st_size - pageSize), ssize_t(sizeof broken));
        ::close(fd);
    }
    ASSERT_EQ(::stat(t.path.c_str(), &st), 0);
    // Size and build time go into the test report, not into any assertion.
    RecordProperty("books_MB", int(st.st_size / 1000000));
    RecordProperty("books_made_ms", int(made.elapsed()));

    Run("SupplierBook.shiiresakiClass", 1, [&](QWidget* d) {
        // No message on opening: the damage is not yet known when the window appears.
        EXPECT_EQ(script->Messages(), QStringList());
        Click(d->findChild<QPushButton*>("cmdAdd"));
        Type(Field(d, 0), "丸山商店");
        Type(Field(d, 9), "12500");
        Click(d->findChild<QPushButton*>("cmdTouroku"));
        // Progressed holds the notices shown while 登録 waited. The first must name the check, and
        // the last must be marked ended.
        const auto& waited = script->Progressed();
        ASSERT_FALSE(waited.empty());
        EXPECT_EQ(waited.front().text, "補助簿DBを検査しています…");
        EXPECT_TRUE(waited.back().ended);
        // The damage is said exactly once.
        EXPECT_EQ(script->Messages().filter("補助簿DBが壊れています").size(), 1) << script->Messages().join("\n").toStdString();
        // Closed with the new party dropped.
        script->Then(ui::Answer::No);
        Click(d->findChild<QPushButton*>("cmdClose"));
        EXPECT_FALSE(d->isVisible());
    });
    struct stat after {};
    ASSERT_EQ(::stat(t.path.c_str(), &after), 0);
    // Equal size and modification time show that nothing was written, not even by the refused 登録.
    EXPECT_EQ(after.st_size, st.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, st.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, st.st_mtim.tv_nsec);
    // Opened read-only. The three parties the fixture made are all there, so the new party was
    // never added.
    Database books = Database::Open(t.path, OpenMode::ReadOnly);
    EXPECT_EQ(books.QueryValue("SELECT count(*) FROM 仕入れ先"), DbValue(int64_t{3}));
}

} // namespace
