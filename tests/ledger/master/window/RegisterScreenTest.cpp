// The register screen in-process: delete, register checks as said, search,
// focus order, input-method hints, a read-only database, closing with an
// unregistered party or an edit that cannot be written. The rules behind
// them are PartyRegister's, tested without a window.
#include "RegisterFixture.h"

#include "engine/core/EngineLog.h"
#include "ledger/master/window/ControlTable.h"
#include "ledger/master/window/PartyRegisterDialog.h"
#include "platform/ui/AutoPrompt.h"

#include <QStatusBar>

#include <sqlite3.h>

using namespace nv;
using nvtest::Click;
using nvtest::Type;
using ui::Answer;

namespace {

// Opens PartyRegisterDialog directly, without automation, so tests reach its controls and model
// with no modal loop in between.
struct RegisterScreen : nvtest::RegisterFixture {
    std::unique_ptr<PartyRegisterDialog> Open(JournalSide side = JournalSide::Purchases)
    {
        auto d = std::make_unique<PartyRegisterDialog>(side, t.folder, settings);
        // The dialog is shown, made the active window and waited on, so that focus changes and key
        // clicks reach it.
        EXPECT_TRUE(d->Open());
        d->show();
        QApplication::setActiveWindow(d.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(d.get()));
        return d;
    }
    // Making a grid row current moves the form onto that party, which the tests then read through
    // Field.
    void Select(PartyRegisterDialog& d, int row)
    {
        Grid(d)->setCurrentIndex(Model(d).index(row, 0));
    }
    // The form's controls by their names, as the window finds them.
    template <class W = QPushButton>
    static W* Named(const QWidget& d, const char* name) { return FormChild<W>(&d, name); }
    static QLineEdit* Field(const QWidget& d, int index) { return FormChild<QLineEdit>(&d, "txtFields", index); }
    static QTableView* Grid(const QWidget& d) { return Named<QTableView>(d, "DBGrid1"); }
    static QAbstractItemModel& Model(const QWidget& d) { return *Grid(d)->model(); }
    static int CurrentRow(const QWidget& d) { return Grid(d)->currentIndex().row(); }
    // Reads only the first label of the status bar.
    static QString StatusText(const QWidget& d) { return Named<QStatusBar>(d, "stt1")->findChild<QLabel*>()->text(); }
    static QString NavigatorText(const QWidget& d) { return Named<QLabel>(d, "Data2")->text(); }
    // Gives -1 when the query yields no integer, so a missing value never passes for a zero count.
    int64_t Count(const std::string& sql) { return IntegerOf(t.db.QueryValue(sql)).value_or(-1); }
    // Gives an empty string when nothing has been said yet.
    QString LastMessage() { return script->Messages().isEmpty() ? QString() : script->Messages().back(); }
};

TEST_F(RegisterScreen, DeleteAsksThenRemovesThePartyWithItsLinesOnly)
{
    auto d = Open();
    // Row 2 is party 7, 上田物産.
    Select(*d, 2);
    EXPECT_EQ(Field(*d, 0)->text(), "上田物産");
    // The snapshot shows that answering Cancel leaves the database as it was.
    const std::string before = t.Snapshot();
    script->Then(Answer::Cancel);
    Click(Named(*d, "cmdDelete"));
    EXPECT_EQ(script->Messages(), QStringList{"仕入先　上田物産 とその仕入張を削除してもよろしいですか？"});
    EXPECT_EQ(script->AllAsked().back().buttons, ui::Buttons::OkCancel);
    EXPECT_EQ(t.Snapshot(), before);

    script->Then(Answer::Ok);
    Click(Named(*d, "cmdDelete"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM 仕入れ先 WHERE 仕入先No = 7"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM 仕入れデータ WHERE 仕入先No = 7"), 0);
    // The sales lines numbered 7 belong to a customer, not to this supplier, so both stay.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM 売上げデータ WHERE 売上先No = 7"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM 仕入れ先"), 2);
    // With the last row gone, the row before it becomes current: row 1, party 2.
    EXPECT_EQ(CurrentRow(*d), 1);
    EXPECT_EQ(Field(*d, 6)->text(), "2");

    // The first row deleted: the first row becomes current.
    Select(*d, 0);
    script->Then(Answer::Ok);
    Click(Named(*d, "cmdDelete"));
    EXPECT_EQ(CurrentRow(*d), 0);
    EXPECT_EQ(Field(*d, 6)->text(), "2");
    // The highest goes, 追加 proposes its number again, and its journal
    // holds only its own opening line.
    Click(Named(*d, "cmdAdd"));
    // With parties 1 and 7 gone the highest is 2, so 追加 proposes 3.
    EXPECT_EQ(Field(*d, 6)->text(), "3");
    Type(Field(*d, 0), "三番");
    Type(Field(*d, 9), "30");
    Click(Named(*d, "cmdTouroku"));
    // A second purchase line for party 3 is inserted directly, so the delete must remove more than
    // the opening line.
    t.db.Execute("INSERT INTO 仕入れデータ (仕入先No, データ数, 年, 月, 日) VALUES (3, 1, 2005, 5, 1)");
    Select(*d, 1);
    ASSERT_EQ(Field(*d, 6)->text(), "3");
    script->Then(Answer::Ok);
    Click(Named(*d, "cmdDelete"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM 仕入れデータ WHERE 仕入先No = 3"), 0);
    Click(Named(*d, "cmdAdd"));
    // Once 3 is deleted the highest is 2 again, so 3 is proposed a second time.
    EXPECT_EQ(Field(*d, 6)->text(), "3");
    Type(Field(*d, 9), "40");
    Click(Named(*d, "cmdTouroku"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM 仕入れデータ WHERE 仕入先No = 3"), 1);
    // One line with balance 40 shows that nothing from the earlier party 3 survived.
    EXPECT_EQ(Count("SELECT 差引残高 FROM 仕入れデータ WHERE 仕入先No = 3"), 40);

    // Closing with an unregistered party asks: stay, then discard.
    Click(Named(*d, "cmdAdd"));
    Type(Field(*d, 0), "未登録");
    // Cancel keeps the window open; the No that follows discards the party and closes.
    script->Then(Answer::Cancel);
    Click(Named(*d, "cmdClose"));
    EXPECT_TRUE(d->isVisible());
    script->Then(Answer::No);
    Click(Named(*d, "cmdClose"));
    EXPECT_FALSE(d->isVisible());
}

TEST_F(RegisterScreen, RegisterChecksTheAmountFirstThenTheAdd)
{
    auto d = Open();
    Click(Named(*d, "cmdTouroku"));
    EXPECT_EQ(script->Messages(), QStringList{"追加を最初にクリックしてください。"});
    script->Clear();
    // Field 9 is emptied while 追加 is still unclicked, and the amount message comes instead of the
    // 追加 one. So the amount is checked before 追加, and focus goes to the amount field.
    Type(Field(*d, 9), "");
    Click(Named(*d, "cmdTouroku"));
    EXPECT_EQ(script->Messages(), QStringList{"登録時繰越金額を入力してください。"});
    EXPECT_EQ(QApplication::focusWidget(), Field(*d, 9));
}

TEST_F(RegisterScreen, SearchReportsItsRealOutcomeAndCombosFillOnce)
{
    auto d = Open();
    EXPECT_EQ(Named<QComboBox>(*d, "CmbShiki")->currentText(), "Like");
    EXPECT_EQ(Named<QComboBox>(*d, "CmbKensaku")->currentText(), "検索キー");
    EXPECT_EQ(Named<QComboBox>(*d, "CmbSort")->currentText(), "仕入先No");
    // The search field box offers 14 fields.
    EXPECT_EQ(Named<QComboBox>(*d, "CmbKensaku")->count(), 14);
    // An empty search text only asks for a condition on the status line.
    Type(Named<QLineEdit>(*d, "txOya"), "");
    Click(Named(*d, "CmdKensaku"));
    EXPECT_EQ(StatusText(*d), "検索条件を設定してください");

    Named<QComboBox>(*d, "CmbKensaku")->setCurrentText("仕入先名");
    Named<QComboBox>(*d, "CmbShiki")->setCurrentText("=");
    // = matches without regard to case, so abc商事 finds ABC商事.
    Type(Named<QLineEdit>(*d, "txOya"), "abc商事");
    Click(Named(*d, "CmdKensaku"));
    EXPECT_EQ(StatusText(*d), "検索終了");
    ASSERT_EQ(Model(*d).rowCount(), 1);
    EXPECT_EQ(Field(*d, 0)->text(), "ABC商事");

    Named<QComboBox>(*d, "CmbKensaku")->setCurrentText("仕入先No");
    // Text searched against a number field fails, and the grid keeps the one row of the previous
    // search.
    Type(Named<QLineEdit>(*d, "txOya"), "abc");
    Click(Named(*d, "CmdKensaku"));
    EXPECT_EQ(StatusText(*d), "検索失敗");
    EXPECT_EQ(Model(*d).rowCount(), 1);

    Named<QComboBox>(*d, "CmbKensaku")->setCurrentText("仕入先名");
    Named<QComboBox>(*d, "CmbShiki")->setCurrentText("Like");
    // The quoted text is taken literally: no row matches, and the table still holds 3 parties.
    Type(Named<QLineEdit>(*d, "txOya"), "' OR 1=1 --");
    Click(Named(*d, "CmdKensaku"));
    EXPECT_EQ(StatusText(*d), "検索終了");
    EXPECT_EQ(Model(*d).rowCount(), 0);
    EXPECT_EQ(NavigatorText(*d), "ﾚｺｰﾄﾞ: 0");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM 仕入れ先"), 3);

    Named<QComboBox>(*d, "CmbKensaku")->setCurrentText("仕入先No");
    Type(Named<QLineEdit>(*d, "txOya"), "7");
    Click(Named(*d, "CmdKensaku"));
    ASSERT_EQ(Model(*d).rowCount(), 1);
    // Each time the journal opens on the party found, and the search stays.
    // The party's closing day is the company's, whatever an earlier version
    // let the register store: the box shows what the row holds afterwards,
    // the text the summaries read, and takes no choice of its own.
    t.db.Execute("UPDATE 仕入れ先 SET 〆切期日 = '２５日' WHERE 仕入先No = 7");
    // The journal is opened three times to show that each opening finds party 7 and that the boxes
    // are not filled again.
    for (int i = 0; i < 3; ++i) {
        const auto journal = OpenJournal(Named(*d, "cmdData"));
        EXPECT_EQ(journal.number + " " + journal.name, "7 上田物産") << i;
        const DbValue stored = t.db.QueryValue("SELECT 〆切期日 FROM 仕入れ先 WHERE 仕入先No = 7");
        // After each opening the box and the stored row both read 末日, replacing the ２５日 set above.
        EXPECT_EQ(Named<QComboBox>(*d, "Cmb〆日")->currentText().toStdString() + "|" + TextOf(stored).value_or(""), "末日|末日") << i;
    }
    // The closing day can be changed neither through its box nor through its grid column.
    EXPECT_FALSE(Named<QComboBox>(*d, "Cmb〆日")->isEnabled());
    EXPECT_EQ(Named<QComboBox>(*d, "Cmb〆日")->toolTip(), "〆切期日は自社登録で入力してください。");
    EXPECT_FALSE(Model(*d).flags(Model(*d).index(0, kClosingDay)) & Qt::ItemIsEditable);
    // Both counts are still 14 after three journal round trips, so the boxes are filled once.
    EXPECT_EQ(Named<QComboBox>(*d, "CmbKensaku")->count(), 14);
    EXPECT_EQ(Named<QComboBox>(*d, "CmbSort")->count(), 14);
    EXPECT_EQ(Model(*d).rowCount(), 1);

    // On the sales side, > with text against a number field fails too.
    auto c = Open(JournalSide::Sales);
    Named<QComboBox>(*c, "CmbKensaku")->setCurrentText("売上先No");
    Named<QComboBox>(*c, "CmbShiki")->setCurrentText(">");
    Type(Named<QLineEdit>(*c, "txOya"), "x");
    Click(Named(*c, "CmdKensaku"));
    EXPECT_EQ(StatusText(*c), "検索失敗");
}

TEST_F(RegisterScreen, EnterMovesAlongTheFormAndInputModesAreHinted)
{
    auto d = Open();
    // The Enter order by field index, ending back on field 0.
    const int order[] = {0, 1, 8, 2, 7, 3, 6, 4, 9, 11, 10, 0};
    Field(*d, 0)->setFocus();
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        ASSERT_EQ(QApplication::focusWidget(), Field(*d, order[i])) << i;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), Field(*d, order[i + 1])) << i;
    }
    // Enter in the search box moves focus to the search button.
    Named<QLineEdit>(*d, "txOya")->setFocus();
    QTest::keyClick(Named<QLineEdit>(*d, "txOya"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Named(*d, "CmdKensaku"));

    // The log is removed so ImeHints sees only hints given from here on.
    std::filesystem::remove(imeLog);
    // Each search field, with the open|mode hint expected when the search box takes focus.
    const std::pair<const char*, const char*> kHints[] = {{"ふりがな", "-1|3"}, {"仕入先No", "0|0"}, {"住所", "-1|9"}};
    for (auto [field, hint] : kHints) {
        Named<QComboBox>(*d, "CmbKensaku")->setCurrentText(field);
        // Focus leaves and comes back so that each pass gives a fresh focus-in.
        Grid(*d)->setFocus();
        Named<QLineEdit>(*d, "txOya")->setFocus();
        ASSERT_FALSE(ImeHints().empty());
        EXPECT_EQ(ImeHints().back(), hint);
    }
    Named<QComboBox>(*d, "CmbKensaku")->setCurrentText("親番");
    size_t before = ImeHints().size();
    Grid(*d)->setFocus();
    Named<QLineEdit>(*d, "txOya")->setFocus();
    // Focusing the search box with 親番 chosen gives no hint at all.
    EXPECT_EQ(ImeHints().size(), before);
    // Grid cells are hinted by column: column 3 gives -1|9, column 1 gives -1|3, and form field 0
    // gives -1|4.
    Grid(*d)->setCurrentIndex(Model(*d).index(0, 3));
    EXPECT_EQ(ImeHints().back(), "-1|9");
    Grid(*d)->setCurrentIndex(Model(*d).index(0, 1));
    EXPECT_EQ(ImeHints().back(), "-1|3");
    Field(*d, 0)->setFocus();
    EXPECT_EQ(ImeHints().back(), "-1|4");

    // Choosing any field but 親番 clears the value.
    Type(Named<QLineEdit>(*d, "txOya"), "12");
    int oya = Named<QComboBox>(*d, "CmbKensaku")->findText("親番");
    Named<QComboBox>(*d, "CmbKensaku")->setCurrentIndex(oya);
    // setCurrentIndex does not emit activated, which Qt emits only on a user's choice, so the
    // signal is emitted here by hand.
    emit Named<QComboBox>(*d, "CmbKensaku")->activated(oya);
    EXPECT_EQ(Named<QLineEdit>(*d, "txOya")->text(), "12");
    Named<QComboBox>(*d, "CmbKensaku")->setCurrentIndex(0);
    emit Named<QComboBox>(*d, "CmbKensaku")->activated(0);
    EXPECT_EQ(Named<QLineEdit>(*d, "txOya")->text(), "");
}

TEST_F(RegisterScreen, AReadOnlyDatabaseIsSaidOnceAndTakesNoEdit)
{
    // Party 1 is given a closing day other than the one the register would store. The unchanged
    // bytes at the end show it was not rewritten.
    t.db.Execute("UPDATE 仕入れ先 SET 〆切期日 = '２０日' WHERE 仕入先No = 1");
    t.db.Close();
    {
        // A write version above 2 in the header makes SQLite read only.
        std::string bytes = nvtest::ReadFileBytes(t.path);
        bytes[18] = 3;
        nvtest::WriteFileBytes(t.path, bytes);
    }
    const std::string before = nvtest::ReadFileBytes(t.path);
    auto d = Open();
    // Every row is still read.
    EXPECT_EQ(Model(*d).rowCount(), 3);
    // Exactly one message, saying read only and naming the file.
    ASSERT_EQ(script->Messages().size(), 1) << script->Messages().join("|").toStdString();
    EXPECT_TRUE(script->Messages()[0].contains("読み取り専用")) << script->Messages()[0].toStdString();
    EXPECT_TRUE(script->Messages()[0].contains(QString::fromStdString(t.path)));
    // 追加, 登録 and 削除 are all disabled.
    for (QPushButton* b : {Named(*d, "cmdAdd"), Named(*d, "cmdTouroku"), Named(*d, "cmdDelete")}) EXPECT_FALSE(b->isEnabled());
    Select(*d, 1);
    const QString name = Field(*d, 0)->text();
    // Typing leaves the name as it was, and the input method is off for the field.
    Type(Field(*d, 0), "abc");
    EXPECT_EQ(Field(*d, 0)->text(), name);
    EXPECT_FALSE(Field(*d, 0)->testAttribute(Qt::WA_InputMethodEnabled));
    Grid(*d)->setFocus();
    QTest::keyClicks(Grid(*d), "x");
    // A key on the grid opens no cell editor.
    EXPECT_EQ(Grid(*d)->indexWidget(Grid(*d)->currentIndex()), nullptr);
    Select(*d, 0);
    // Moving rows and closing add no message and leave the file's bytes as they were.
    d->reject();
    EXPECT_EQ(script->Messages().size(), 1) << script->Messages().join("|").toStdString();
    EXPECT_EQ(nvtest::ReadFileBytes(t.path), before);
}

} // namespace

namespace {

TEST_F(RegisterScreen, MovingOffAnUnregisteredPartyRegistersItWhenAsked)
{
    auto d = Open();
    Click(Named(*d, "cmdAdd"));
    Type(Field(*d, 0), "丸山商店");
    Type(Field(*d, 9), "500");
    // Yes answers the prompt that moving off the unsaved party raises.
    script->Then(Answer::Yes);
    Select(*d, 0);
    EXPECT_EQ(script->Messages(), QStringList{"追加した仕入先はまだ登録されていません。登録しますか？"});
    // The party is registered as a fourth row, and the form shows its number, 8.
    EXPECT_EQ(Model(*d).rowCount(), 4);
    EXPECT_EQ(Field(*d, 6)->text(), "8");
    // The party being added was never taken for a stored row that went missing.
    for (const std::string& line : RecentLogLines())
        EXPECT_EQ(line.find("他で削除"), std::string::npos) << line;
    // データ入力 on another party being added, dropped: the journal opens on
    // the party before it, which the window behind shows already.
    Click(Named(*d, "cmdAdd"));
    Type(Field(*d, 0), "未登録");
    // No drops the second party when データ入力 asks.
    script->Then(Answer::No);
    QString behind;
    bool opened = false;
    // look runs while the journal is open and reads the form behind it.
    const std::function<void(QWidget*)> look = [&](QWidget*) { behind = Field(*d, 0)->text(); };
    nvtest::DriveNextModal(look, opened);
    Click(Named(*d, "cmdData"));
    // The form already shows 丸山商店, so the dropped party was gone before the journal opened.
    EXPECT_EQ(behind, "丸山商店");
    // Nothing is left being added: closing asks nothing more.
    Click(Named(*d, "cmdClose"));
    // Still two messages: closing asked nothing.
    EXPECT_EQ(script->Messages().size(), 2);
    EXPECT_FALSE(d->isVisible());
}

} // namespace

namespace {

TEST_F(RegisterScreen, AnEditThatCannotBeWrittenAtCloseKeepsTheWindowUnlessTheUserSaysSo)
{
    auto d = Open();
    Select(*d, 1);
    const QString name = Field(*d, 0)->text();
    // The trigger aborts every update of 仕入れ先 with SQLite's message 'refused'.
    t.db.ExecuteScript("CREATE TRIGGER refuse BEFORE UPDATE ON 仕入れ先 BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const std::string before = t.Snapshot();
    Type(Field(*d, 0), "丸山商店");
    script->Clear();
    Click(Named(*d, "cmdClose"));   // the default answer: keep the window
    ASSERT_EQ(script->Messages().size(), 1);
    // The prompt carries SQLite's text and asks whether to close without saving.
    EXPECT_TRUE(LastMessage().contains("refused")) << LastMessage().toStdString();
    EXPECT_TRUE(LastMessage().endsWith("保存せずに閉じますか？")) << LastMessage().toStdString();
    EXPECT_TRUE(d->isVisible());
    // The edit stays in the field while the database keeps its earlier state.
    EXPECT_EQ(Field(*d, 0)->text(), "丸山商店");
    EXPECT_EQ(t.Snapshot(), before);

    // With the trigger gone, closing writes the edit.
    t.db.ExecuteScript("DROP TRIGGER refuse;");
    Click(Named(*d, "cmdClose"));
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM 仕入れ先 WHERE 仕入先名 = '丸山商店'"), 1);
    // The old name is gone, so the edit replaced the row rather than adding one.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM 仕入れ先 WHERE 仕入先名 = '" + name.toStdString() + "'"), 0);

    auto again = Open();
    Select(*again, 1);
    t.db.ExecuteScript("CREATE TRIGGER refuse BEFORE UPDATE ON 仕入れ先 BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    Type(Field(*again, 0), "北村");
    // Yes closes the window without saving.
    script->Then(Answer::Yes);
    Click(Named(*again, "cmdClose"));
    EXPECT_FALSE(again->isVisible());

    // With nobody to answer, the window closes and the log says why.
    auto unattended = Open();
    Select(*unattended, 1);
    Type(Field(*unattended, 0), "南田");
    {
        // AutoPrompt stands in only around this click; the rest of the test keeps the scripted
        // prompt.
        ui::ScopedPrompt automatic(std::make_unique<ui::AutoPrompt>());
        Click(Named(*unattended, "cmdClose"));
    }
    EXPECT_FALSE(unattended->isVisible());
    // The last log line says the window closed without saving and gives SQLite's reason.
    const std::string logged = RecentLogLines().back();
    EXPECT_NE(logged.find("保存せずに閉じました: "), std::string::npos) << logged;
    EXPECT_NE(logged.find("refused"), std::string::npos) << logged;
    // 南田 was never written.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM 仕入れ先 WHERE 仕入先名 = '南田'"), 0);
}

} // namespace

TEST_F(RegisterScreen, CellsShowTheirValuesWholeWhereTheColumnCanFitThem)
{
    // Party 7 is given long values in four columns.
    t.db.Execute("UPDATE 仕入れ先 SET 郵便番号 = '100-0001', 仕入先名 = '山田商店株式会社本店営業', 電話 = '03-1111-2222',"
                 " ふりがな = 'やまだしょうてんほんてん' WHERE 仕入先No = 7");
    auto d = Open();
    const QTableView* g = Grid(*d);
    // sizeHintForColumn is protected in QTableView but public in QAbstractItemView, so it is
    // called through the base pointer.
    const QAbstractItemView* view = g;
    const struct { int column; const char* value; } cells[] = {
        {kPostCode, "100-0001"}, {kName, "山田商店株式会社本店営業"}, {kPhone, "03-1111-2222"}, {kKana, "やまだしょうてんほんてん"}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.value);
        // Searching from row 0 of the column finds exactly one cell holding the whole value.
        EXPECT_TRUE(Model(*d).match(Model(*d).index(0, c.column), Qt::DisplayRole, QString::fromUtf8(c.value), 1,
                                     Qt::MatchExactly).size() == 1);
        // What the cell needs, margins and all, as the view itself works it out.
        EXPECT_LE(view->sizeHintForColumn(c.column), g->columnWidth(c.column));
    }
}
