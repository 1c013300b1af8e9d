/*
 * Tests for the viewer's main window: its tool bars and their buttons, the zoom box, the menus
 * that change with the number of open documents, the context menus, the document windows, and the
 * program's icon and title. The Bars fixture builds on ViewerFixture's Start, Frame, View, Sample,
 * Trigger and SizeViewport. It adds helpers that open a sample document, type into the zoom box as
 * a person would, and read bars and menus as ordered lists of id strings. Restart closes the frame
 * and starts the app again, so that state written at close (geometry, tree width, bar layout,
 * recent files) is read back from the ini file. Tests that change process-wide state, such as the
 * icon theme, window icon or application name, set it back at their end.
 */
#include "ViewerFixture.h"

#include <QComboBox>

#include <cstdlib>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QToolBar>
#include <QTreeWidget>

#include "Viewer/CommandIds.h"
#include "Viewer/PagelookDoc.h"
#include "Viewer/TreePane.h"
#include "Viewer/ZoomBox.h"

using namespace nv::viewer;

namespace {

// Reads the frame's state as plain string lists, so that each expectation compares a whole order
// at once instead of one item at a time.
class Bars : public nvtest::ViewerFixture {
protected:
    // Starts with five.tvd on the command line and gives the view a fixed size. The 600×800
    // default is also the size the zoom test returns to before it expects fit-width to show 70%.
    void OpenFive(int w = 600, int h = 800)
    {
        ASSERT_EQ(Start({Sample("five.tvd")}), PagelookApp::kContinue);
        ASSERT_NE(View(), nullptr);
        SizeViewport(w, h);
    }

    // With repeat set, the Enter key event carries the auto-repeat flag. This lets a test check
    // that a held Enter key is ignored.
    void Type(const QString& text, bool repeat = false)
    {
        // As a person does: click into the box, then type to whatever has the focus.
        ZoomBox* box = Frame().Zoom();
        // Activating the window first lets the click move focus into the frame; the assertion
        // below needs a focus widget.
        Frame().activateWindow();
        // x = 8 keeps the click at the left of the box, in its text, away from the drop-down arrow
        // at a combo box's right edge.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // Either the combo box or its line edit may take the focus, so the keys go to whichever
        // one did.
        ASSERT_TRUE(focus == box || focus == box->lineEdit());
        // Ctrl+A then Backspace clears the old text, so the typed value replaces it instead of
        // being appended. For example, "130%" plus "5" would otherwise give "130%5".
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(focus, Qt::Key_Backspace);
        QTest::keyClicks(focus, text);
        // Enter is built by hand instead of sent with keyClick, because keyClick cannot set the
        // auto-repeat flag.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString("\r"), repeat);
        QApplication::sendEvent(focus, &enter);
        // Lets the handling of the entry reach the view before the caller reads its zoom.
        QCoreApplication::processEvents();
    }

    // The drop-down's entries in list order, index 0 first.
    QStringList Items()
    {
        QStringList out;
        for (int i = 0; i < Frame().Zoom()->count(); ++i) out << Frame().Zoom()->itemText(i);
        return out;
    }

    // Turns each action into its object name without the first three characters, and each
    // separator into "0". Object names are built as "cmd%1" (see the zoom box check below), so
    // "cmd57601" becomes "57601".
    static QStringList Ids(const QList<QAction*>& actions)
    {
        QStringList out;
        for (QAction* a : actions) out << (a->isSeparator() ? QString("0") : a->objectName().mid(3));
        return out;
    }

    // Texts of the top-level menus, mnemonics included.
    QStringList MenuTitles()
    {
        QStringList out;
        for (QAction* a : Frame().menuBar()->actions()) out << a->text();
        return out;
    }

    // The settings file the options write. Tests open it with their own QSettings to see what was
    // stored.
    QString IniPath() { return ViewerOptions::OpenSettings()->fileName(); }

    // Closing first lets the frame write its state before the app is destroyed. The new start
    // opens no file, so only stored state carries over.
    void Restart()
    {
        Frame().close();
        app.reset();
        ASSERT_EQ(Start(), PagelookApp::kContinue);
        QCoreApplication::processEvents();
    }
};

TEST_F(Bars, BarsHoldTheirCommandsInOrderOnOneRow)
{
    ASSERT_EQ(Start(), PagelookApp::kContinue);
    const std::pair<int, QStringList> bars[] = {
        {cmd::kMainBar, {"57601", "57602", "0", "32771", "57607", "57606"}},
        {cmd::kScaleBar, {"32773", "0", "32795", "32796", "32797"}},
        {cmd::kPageBar, {"32782", "32783", "32784", "32785"}},
        {cmd::kHelpBar, {"57670", "57667", "57664"}},
    };
    // Starts at -1 so that a first bar at x = 0 still passes the strictly-greater check. Each
    // later bar must lie to the right of the one before, on the main bar's row, with no break
    // between them.
    int x = -1;
    for (const auto& [id, ids] : bars) {
        QToolBar* bar = Frame().Bar(id);
        ASSERT_NE(bar, nullptr) << id;
        EXPECT_EQ(Ids(bar->actions()), ids) << id;
        EXPECT_EQ(Frame().toolBarArea(bar), Qt::TopToolBarArea);
        EXPECT_FALSE(Frame().toolBarBreak(bar));
        EXPECT_GT(bar->x(), x) << id;
        EXPECT_EQ(bar->y(), Frame().Bar(cmd::kMainBar)->y());
        x = bar->x();
    }
    // The window titles are the names the bars show, for example in their toggle menu.
    EXPECT_EQ(Frame().Bar(cmd::kMainBar)->windowTitle(), "メイン");
    EXPECT_EQ(Frame().Bar(cmd::kHelpBar)->windowTitle(), "ヘルプ");
    // A menu item and its button are one action with one picture.
    QAction* open = Frame().Action(cmd::kFileOpen);
    // The File menu and the main bar hold the very same QAction, so text, picture, shortcut and
    // enabled state cannot drift apart.
    EXPECT_TRUE(Frame().menuBar()->actions().first()->menu()->actions().contains(open));
    EXPECT_TRUE(Frame().Bar(cmd::kMainBar)->actions().contains(open));
    EXPECT_FALSE(open->icon().isNull());
    EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+O"));
    // Each bar's command shows it or hides it, checked while it shows.
    Frame().Action(cmd::kPageBar)->trigger();
    EXPECT_FALSE(Frame().Bar(cmd::kPageBar)->isVisible());
    EXPECT_FALSE(Frame().Action(cmd::kPageBar)->isChecked());
    Frame().Action(cmd::kStatusBar)->trigger();
    EXPECT_FALSE(Frame().statusBar()->isVisible());
    EXPECT_EQ(Frame().PaperPane()->width(), 160);
    EXPECT_EQ(Frame().PagePane()->width(), 100);
    // Every button has its prompt, and pane 0 shows it while pointed at.
    Frame().Action(cmd::kStatusBar)->trigger();
    for (const auto& [id, ids] : bars) {
        for (QAction* a : Frame().Bar(id)->actions()) {
            // The zoom box's action holds a widget, not a command button, so it needs no prompt.
            if (a->isSeparator() || a->objectName() == QStringLiteral("cmd%1").arg(cmd::kZoomBox)) continue;
            EXPECT_FALSE(a->statusTip().isEmpty()) << a->objectName().toStdString();
        }
    }
    // Does what pointing at the button does: the frame receives the action's status tip and puts
    // it in the status bar as the current message.
    open->showStatusText(&Frame());
    EXPECT_EQ(Frame().statusBar()->currentMessage(), "既存のドキュメントを開きます");
    // A button's tip names its command without the menu's mnemonic.
    const std::pair<int, const char*> tips[] = {{cmd::kFileOpen, "開く"}, {cmd::kFileClose, "閉じる"},
                                                {cmd::kPrint, "印刷"}, {cmd::kPrintSetup, "プリンタの設定"},
                                                {cmd::kPageSetup, "ページ設定"}, {cmd::kHelpContents, "目次"},
                                                {cmd::kHelpSearch, "検索"}, {cmd::kFitPage, "画面サイズにあわせる"}};
    // Each tip is the plain command name. Full-width parentheses and Japanese text must match
    // exactly.
    for (auto [id, tip] : tips) EXPECT_EQ(Frame().Action(id)->toolTip(), QString::fromUtf8(tip)) << id;
    // The pattern catches three things menu texts carry: a mnemonic capital in half- or full-width
    // parentheses, such as "(F)", an ampersand, and an ellipsis "...".
    for (const auto& [id, ids] : bars)
        for (QAction* a : Frame().Bar(id)->actions())
            EXPECT_FALSE(a->toolTip().contains(QRegularExpression(QStringLiteral("[(（][A-Z][)）]|&|\\.\\.\\."))))
                << a->toolTip().toStdString();
}

// Pictures by the desktop theme's names; a desktop without them gets the
// program's own set, one picture per command.
TEST_F(Bars, ButtonsShowThemePicturesOrTheProgramsOwn)
{
    // An unknown theme name makes every theme lookup fail, so each action must fall back to the
    // program's own png in the resources.
    const QString theme = QIcon::themeName();
    QIcon::setThemeName("nv-no-such-theme");
    ASSERT_EQ(Start(), PagelookApp::kContinue);
    const std::pair<int, const char*> pictures[] = {
        {cmd::kFileOpen, "document-open"},   {cmd::kFileClose, "window-close"}, {cmd::kPageSetup, "document-page-setup"},
        {cmd::kPrint, "document-print"},     {cmd::kPrintSetup, "printer"},     {cmd::kFitHeight, "zoom-fit-height"},
        {cmd::kFitWidth, "zoom-fit-width"},  {cmd::kFitPage, "zoom-fit-best"},  {cmd::kFirstPage, "go-first"},
        {cmd::kPrevPage, "go-previous"},     {cmd::kNextPage, "go-next"},       {cmd::kLastPage, "go-last"},
        {cmd::kHelpContents, "help-contents"}, {cmd::kHelpSearch, "system-search"}, {cmd::kAbout, "help-about"}};
    QSet<qint64> seen;
    for (auto [id, name] : pictures) {
        const QImage own(QStringLiteral(":/pagelook/icons/%1.png").arg(name));
        ASSERT_FALSE(own.isNull()) << name;
        // Rendering at the png's own size avoids scaling. Converting both images to premultiplied
        // ARGB compares pixels, not storage formats.
        const QImage shown = Frame().Action(id)->icon().pixmap(own.size()).toImage();
        const auto premultiplied = QImage::Format_ARGB32_Premultiplied;
        EXPECT_EQ(shown.convertToFormat(premultiplied), own.convertToFormat(premultiplied)) << name;
        seen.insert(own.cacheKey());
    }
    EXPECT_EQ(seen.size(), 15);
    QIcon::setThemeName(theme);
}

// Alt and a drag move a button, and so do Ctrl+Alt and Shift+Alt, which
// window managers that take Alt and a drag leave alone; where it lands
// decides what happens.
TEST_F(Bars, AltDragRearrangesButtonsWithinAndBetweenBars)
{
    ASSERT_EQ(Start(), PagelookApp::kContinue);
    QCoreApplication::processEvents();
    QToolBar* page = Frame().Bar(cmd::kPageBar);
    QToolBar* help = Frame().Bar(cmd::kHelpBar);
    // Each drag takes the next way of holding the keys.
    const Qt::KeyboardModifiers holds[] = {Qt::AltModifier, Qt::ControlModifier | Qt::AltModifier,
                                           Qt::ShiftModifier | Qt::AltModifier};
    // Counts drags, so drag n is held with holds[n % 3]: the first with Alt, the second with
    // Ctrl+Alt, the third with Shift+Alt, the fourth with Alt again.
    int drags = 0;
    // side: -1 the left half of `onto`'s button, +1 its right half.
    auto drag = [&](QToolBar* from, int id, QWidget* onto, QPoint at, bool escape = false) {
        const Qt::KeyboardModifiers held = holds[drags++ % 3];
        QAction* a = Frame().Action(id);
        QWidget* button = from->widgetForAction(a);
        ASSERT_NE(button, nullptr) << id;
        QTest::mousePress(button, Qt::LeftButton, held, button->rect().center());
        // QTest sends every event to the pressed button. The target point in `onto`'s coordinates
        // is therefore mapped through global coordinates into the button's own.
        QTest::mouseMove(button, button->mapFromGlobal(onto->mapToGlobal(at)));
        // Escape pressed mid-drag is expected to cancel the drop that the release would make.
        if (escape) QTest::keyClick(button, Qt::Key_Escape);
        QTest::mouseRelease(button, Qt::LeftButton, held, button->mapFromGlobal(onto->mapToGlobal(at)));
        QCoreApplication::processEvents();
    };
    // A quarter of the width from the centre lands well inside one half. For example, a 32-pixel
    // button centred at x = 100 gives x = 92 for side -1 and x = 108 for side +1.
    auto half = [this](QToolBar* bar, int id, int side) {
        const QRect r = bar->actionGeometry(Frame().Action(id));
        return QPoint(r.center().x() + side * r.width() / 4, r.center().y());
    };
    // Dropping on the left half of the first-page button inserts the moved button before it, at
    // the front of the bar.
    drag(page, cmd::kLastPage, page, half(page, cmd::kFirstPage, -1));
    EXPECT_EQ(Ids(page->actions()), QStringList({"32785", "32782", "32783", "32784"}));
    // A button dropped on its own right half stays put and gains a separator before it. Dropped on
    // its own left half, on the next drag, the separator goes again.
    drag(page, cmd::kPrevPage, page, half(page, cmd::kPrevPage, +1));
    EXPECT_EQ(Ids(page->actions()), QStringList({"32785", "32782", "0", "32783", "32784"}));
    drag(page, cmd::kPrevPage, page, half(page, cmd::kPrevPage, -1));
    EXPECT_EQ(Ids(page->actions()), QStringList({"32785", "32782", "32783", "32784"}));
    // A drop on another bar moves the button there, before the button whose left half it hit, and
    // removes it from the page bar.
    drag(page, cmd::kNextPage, help, half(help, cmd::kAbout, -1));
    EXPECT_EQ(Ids(page->actions()), QStringList({"32785", "32782", "32783"}));
    EXPECT_EQ(Ids(help->actions()), QStringList({"57670", "57667", "32784", "57664"}));
    // Escape leaves everything where it was; off every bar removes the button.
    drag(help, cmd::kAbout, Frame().MdiArea(), Frame().MdiArea()->rect().center(), true);
    EXPECT_EQ(Ids(help->actions()), QStringList({"57670", "57667", "32784", "57664"}));
    drag(help, cmd::kAbout, Frame().MdiArea(), Frame().MdiArea()->rect().center());
    EXPECT_EQ(Ids(help->actions()), QStringList({"57670", "57667", "32784"}));
    // Without Alt a button is only pressed.
    QTest::mouseClick(page->widgetForAction(Frame().Action(cmd::kFirstPage)), Qt::LeftButton);
    EXPECT_EQ(Ids(page->actions()), QStringList({"32785", "32782", "32783"}));
}

TEST_F(Bars, ZoomBoxAppliesTypedValuesAndFollowsTheView)
{
    // A viewport large enough that the whole sheet fits at 120%, so both of its side edges can be
    // sampled below.
    OpenFive(1100, 1500);
    ZoomBox* box = Frame().Zoom();
    EXPECT_EQ(box->currentText(), "100%");
    // A typed value applies as a fixed zoom (mode 1) and goes to the top of the list, ahead of the
    // seven preset values.
    Type("120");
    EXPECT_EQ(View()->Zoom(), 120);
    EXPECT_EQ(View()->ZoomMode(), 1);
    EXPECT_EQ(Items(), QStringList({"120%", "25%", "50%", "75%", "100%", "150%", "200%", "400%"}));
    View()->viewport()->repaint();
    const QImage img = View()->viewport()->grab().toImage();
    // At 120% the sheet is 952 pixels wide. Columns left to left+951 are white, and the column
    // just outside each edge shows the grey background, so the sheet is painted exactly its
    // reported width.
    const int left = View()->SheetOffset().x();
    EXPECT_EQ(View()->SheetSize().width(), 952);
    EXPECT_EQ(img.pixelColor(left, 300), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(left + 951, 300), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(left + 952, 300), QColor(128, 128, 128));
    EXPECT_EQ(img.pixelColor(left - 1, 300), QColor(128, 128, 128));
    // Values off the list apply as typed.
    for (int typed : {250, 333, 130}) {
        Type(QString::number(typed));
        EXPECT_EQ(View()->Zoom(), typed);
    }
    // After three off-list values there are still 8 entries. Only the latest typed value is kept
    // at index 0, replacing the one before it.
    EXPECT_EQ(box->count(), 8);
    EXPECT_EQ(box->itemText(0), "130%");
    EXPECT_EQ(box->itemText(1), "25%");
    // Zero, text that is not a number, and an empty entry are each refused. The zoom stays at 130
    // and the box shows "130%" again.
    for (const char* bad : {"0", "abc", ""}) {
        Type(bad);
        EXPECT_EQ(View()->Zoom(), 130) << bad;
        EXPECT_EQ(box->currentText(), "130%") << bad;
    }
    // A held key repeats Enter: nothing happens.
    Type("150", true);
    EXPECT_EQ(View()->Zoom(), 130);
    Type("5");
    EXPECT_EQ(View()->Zoom(), 5);
    // The line edit takes the percent sign, and "100%" typed with it parses as 100. Because 100 is
    // a preset, the extra entry at index 0 stays "5%".
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), "100%");
    EXPECT_EQ(box->lineEdit()->text(), "100%");
    Type("100%");
    EXPECT_EQ(View()->Zoom(), 100);
    EXPECT_EQ(box->itemText(0), "5%");
    // Choosing from the list applies the item.
    box->setCurrentIndex(box->findText("200%"));
    // setCurrentIndex alone does not emit activated, so the test emits it as a user's choice from
    // the list would.
    emit box->activated(box->currentIndex());
    EXPECT_EQ(View()->Zoom(), 200);
    SizeViewport(600, 800);
    Trigger(cmd::kFitWidth);
    EXPECT_EQ(box->currentText(), "70%");
    // Set NV_KEEP_IMAGES to save a picture of the frame for checking by eye.
    if (std::getenv("NV_KEEP_IMAGES")) Frame().grab().save("/tmp/viewer-frame.png");
    // A second child with its own zoom; switching shows each one's.
    PagelookView* first = View();
    ASSERT_TRUE(Frame().OpenDocument(Sample("three.tvd", {.pages = 3})));
    Type("150");
    EXPECT_EQ(View()->Zoom(), 150);
    EXPECT_EQ(first->Zoom(), 70);
    // Each child keeps its own zoom, and the box follows whichever child is active.
    Trigger(cmd::kNextWindow);
    EXPECT_EQ(View(), first);
    EXPECT_EQ(box->currentText(), "70%");
    Trigger(cmd::kPrevWindow);
    EXPECT_EQ(box->currentText(), "150%");
}

TEST_F(Bars, MenusSwitchWithTheFirstAndLastDocument)
{
    ASSERT_EQ(Start(), PagelookApp::kContinue);
    // With no document there are four menus. The titles use half-width katakana and keep their
    // mnemonics.
    EXPECT_EQ(MenuTitles(), QStringList({"ﾌｧｲﾙ(&F)", "表示(&V)", "ﾂｰﾙ(&T)", "ﾍﾙﾌﾟ(&H)"}));
    QMenu* file = Frame().menuBar()->actions().at(0)->menu();
    EXPECT_EQ(Ids(file->actions()), QStringList({"57601", "0", "57606", "0", "57616", "57617", "57618", "57619", "0",
                                                 "57665"}));
    EXPECT_TRUE(Frame().Action(cmd::kPrintSetup)->isEnabled()); // print setup needs no document
    // Zoom and print need a document, so both start disabled.
    EXPECT_FALSE(Frame().Zoom()->isEnabled());
    EXPECT_FALSE(Frame().Action(cmd::kPrint)->isEnabled());
    EXPECT_EQ(Frame().Action(cmd::kExit)->text(), "TaveloViewerの終了(&X)");
    QMenu* view = Frame().menuBar()->actions().at(1)->menu();
    EXPECT_EQ(view->actions().at(0)->text(), "ツールバー(&T)");
    EXPECT_EQ(Ids(view->actions().at(0)->menu()->actions()), QStringList({"165", "150", "151", "168"}));
    EXPECT_EQ(Ids(view->actions().mid(1)), QStringList({"11001", "59393"}));

    // The first document switches the bar to the six-menu set, with Go and Window added.
    ASSERT_TRUE(Frame().OpenDocument(Sample("five.tvd")));
    EXPECT_TRUE(Frame().Zoom()->isEnabled());
    EXPECT_EQ(MenuTitles(), QStringList({"ﾌｧｲﾙ(&F)", "表示(&V)", "移動(&G)", "ﾂｰﾙ(&T)", "ｳｨﾝﾄﾞｳ(&W)", "ﾍﾙﾌﾟ(&H)"}));
    QMenu* go = Frame().menuBar()->actions().at(2)->menu();
    QStringList goTexts;
    for (QAction* a : go->actions()) goTexts << a->text();
    // The empty text is the separator after the first entry.
    EXPECT_EQ(goTexts, QStringList({"指定ページ", "", "開始ページ", "前ページ", "次ページ", "最終ページ"}));
    QMenu* window = Frame().menuBar()->actions().at(4)->menu();
    EXPECT_EQ(Ids(window->actions()), QStringList({"57650", "57651", "57652", "57649"}));
    EXPECT_EQ(window->actions().at(1)->text(), "上下に並べて表示(&H)");
    // Below its commands it lists the open documents, the active one
    // checked; choosing one brings it to the front.
    PagelookView* five = View();
    ASSERT_TRUE(Frame().OpenDocument(Sample("three.tvd", {.pages = 3})));
    PagelookView* three = View();
    // Minimizes the three-page window, so that choosing it from the list must also bring it back
    // (checked after the loop).
    Frame().MdiArea()->activeSubWindow()->showMinimized();
    for (int round = 0; round < 2; ++round) {
        // Emitted by hand because the menu is never really opened. Running it twice checks that
        // each rebuild replaces the document entries instead of adding to them: the count stays at
        // 7.
        emit window->aboutToShow();
        QStringList texts;
        for (QAction* a : window->actions()) texts << (a->isSeparator() ? QString("-") : a->text());
        EXPECT_EQ(texts.mid(4), QStringList({"-", "&1 five.tvd", "&2 three.tvd"}));
        ASSERT_EQ(window->actions().size(), 7);
        EXPECT_EQ(window->actions().at(5)->isChecked(), View() == five);
        EXPECT_EQ(window->actions().at(6)->isChecked(), View() == three);
        // Round 0 chooses three.tvd, round 1 chooses five.tvd, and the check mark must follow the
        // active view each time.
        window->actions().at(round == 0 ? 6 : 5)->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(View(), round == 0 ? three : five);
    }
    EXPECT_FALSE(Frame().MdiArea()->subWindowList().at(1)->isMinimized());
    // Flushing deferred deletes removes the closed window before the menus are read. With one
    // document left, the View menu holds the document's fit commands.
    Trigger(cmd::kFileClose);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QMenu* docView = Frame().menuBar()->actions().at(1)->menu();
    EXPECT_EQ(Ids(docView->actions().mid(0, 5)), QStringList({"32794", "32795", "32796", "32797", "0"}));
    EXPECT_EQ(Frame().Action(cmd::kFitWidth)->text(), "画面（横）にあわせる");

    // Closing the last document returns the bar to the four menus it had before any document was
    // open.
    Trigger(cmd::kFileClose);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(MenuTitles(), QStringList({"ﾌｧｲﾙ(&F)", "表示(&V)", "ﾂｰﾙ(&T)", "ﾍﾙﾌﾟ(&H)"}));
}

TEST_F(Bars, ContextMenusAndWindowKeys)
{
    OpenFive();
    // The document's menu pages the view.
    QContextMenuEvent ask(QContextMenuEvent::Mouse, QPoint(50, 50), View()->viewport()->mapToGlobal(QPoint(50, 50)));
    QApplication::sendEvent(View()->viewport(), &ask);
    // The menu is shown without blocking, so the test can read it, trigger an entry and hide it.
    QMenu* doc = Frame().ContextMenu(1);
    EXPECT_TRUE(doc->isVisible());
    EXPECT_EQ(Ids(doc->actions()),
              QStringList({"32794", "32795", "32796", "32797", "0", "32782", "32783", "32784", "32785"}));
    // The eighth entry, after the separator, leaves page 2 current here.
    doc->actions().at(7)->trigger();
    doc->hide();
    EXPECT_EQ(View()->CurrentPage(), 2);
    // Menu 2 holds only the fit commands, without the page commands.
    EXPECT_EQ(Ids(Frame().ContextMenu(2)->actions()), QStringList({"32794", "32795", "32796", "32797"}));
    // The test owns this menu and deletes it at the end of the scope.
    std::unique_ptr<QMenu> main(Frame().ContextMenu(0));
    EXPECT_EQ(Ids(main->actions()), QStringList({"165", "150", "151", "168", "0", "11001", "59393"}));

    PagelookView* first = View();
    ASSERT_TRUE(Frame().OpenDocument(Sample("three.tvd", {.pages = 3})));
    PagelookView* second = View();
    // With two windows, F6 goes to the other window, and pressing it twice comes back to where it
    // started.
    EXPECT_EQ(Frame().Action(cmd::kNextWindow)->shortcut(), QKeySequence(Qt::Key_F6));
    EXPECT_EQ(Frame().Action(cmd::kPrevWindow)->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F6));
    Trigger(cmd::kNextWindow);
    EXPECT_EQ(View(), first);
    Trigger(cmd::kNextWindow);
    EXPECT_EQ(View(), second);
    // Side by side: two windows share the width.
    Trigger(cmd::kTileVertical);
    const auto windows = Frame().MdiArea()->subWindowList();
    EXPECT_EQ(windows.at(0)->y(), windows.at(1)->y());
    EXPECT_NE(windows.at(0)->x(), windows.at(1)->x());
    Trigger(cmd::kTileHorizontal);
    EXPECT_EQ(windows.at(0)->x(), windows.at(1)->x());
    EXPECT_NE(windows.at(0)->y(), windows.at(1)->y());
    // The frame's menu over the status bar and the empty document area too.
    Frame().MdiArea()->activeSubWindow()->showMinimized();
    for (QWidget* w : {static_cast<QWidget*>(Frame().statusBar()), Frame().MdiArea()->viewport()}) {
        const QPoint at = w == Frame().statusBar() ? QPoint(10, 5) : QPoint(w->width() / 2, 5);
        QContextMenuEvent over(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &over);
        QMenu* shown = nullptr;
        // Several menus named context0 can exist, so the one just shown is found by its
        // visibility.
        for (QMenu* m : Frame().findChildren<QMenu*>("context0"))
            if (m->isVisible()) shown = m;
        ASSERT_NE(shown, nullptr) << w->metaObject()->className();
        EXPECT_EQ(Ids(shown->actions()), QStringList({"165", "150", "151", "168", "0", "11001", "59393"}));
        shown->close();
    }
}

TEST_F(Bars, DocumentsFillTheAreaAndWindowSizesAreKept)
{
    ASSERT_EQ(Start({Sample("five.tvd")}), PagelookApp::kContinue);
    QCoreApplication::processEvents();
    // The whole frame, decoration included, must fit the screen's available area.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(Frame().frameGeometry())) << Frame().frameGeometry().width();
    QMdiSubWindow* child = Frame().MdiArea()->activeSubWindow();
    // A single document fills the area exactly while not maximized, and it follows the frame when
    // the frame shrinks by 60×40.
    EXPECT_EQ(child->geometry(), Frame().MdiArea()->viewport()->rect());
    EXPECT_FALSE(child->isMaximized()); // ChildVIewMax keeps that
    // The only document follows the frame's size.
    Frame().resize(Frame().size() - QSize(60, 40));
    QCoreApplication::processEvents();
    EXPECT_EQ(child->geometry(), Frame().MdiArea()->viewport()->rect());
    // A size set by hand is the next document's; the frame keeps its place.
    child->setGeometry(10, 10, 300, 250);
    Frame().move(screen.topLeft() + QPoint(20, 30));
    const QRect frame = Frame().geometry();
    child->close();
    Restart();
    EXPECT_EQ(Frame().geometry(), frame);
    ASSERT_TRUE(Frame().OpenDocument(Sample("five.tvd")));
    EXPECT_EQ(Frame().MdiArea()->activeSubWindow()->size(), QSize(300, 250));
}

TEST_F(Bars, TheProgramsIconOnItsWindowsNotQts)
{
    // Saved and set back at the end, because NameProgram changes the icon for the whole process.
    const QIcon before = QApplication::windowIcon();
    PagelookApp::NameProgram();
    ASSERT_EQ(Start({Sample("five.tvd")}), PagelookApp::kContinue);
    ASSERT_TRUE(Frame().OpenDocument(Sample("three.tvd", {.pages = 3})));
    const QImage own = QImage(QStringLiteral(":/pagelook/images/pagelook-32.png"));
    ASSERT_FALSE(own.isNull());
    const auto premultiplied = QImage::Format_ARGB32_Premultiplied;
    // Each icon is rendered at 32 pixels and compared pixel for pixel with the program's own
    // 32-pixel image.
    auto shown = [&](const QIcon& icon) { return icon.pixmap(32).toImage().convertToFormat(premultiplied); };
    EXPECT_EQ(shown(Frame().windowIcon()), own.convertToFormat(premultiplied));
    // The document windows too: no stock logo in their corners.
    for (QMdiSubWindow* w : Frame().MdiArea()->subWindowList())
        EXPECT_EQ(shown(w->windowIcon()), own.convertToFormat(premultiplied)) << w->windowTitle().toStdString();
    QApplication::setWindowIcon(before);
}

// What the start's first page does not need waits until it has painted:
// the recent files' write and the program's icon; both are there after.
TEST_F(Bars, TheRecentFilesAndTheIconComeAfterTheStartsFirstPaint)
{
    // Clears the icon so that its later arrival can be seen. With FirstPaint, NameProgram must
    // leave it unset.
    const QIcon before = QApplication::windowIcon();
    QApplication::setWindowIcon(QIcon());
    PagelookApp::NameProgram(PagelookApp::ProgramIconAt::FirstPaint);
    EXPECT_TRUE(QApplication::windowIcon().isNull());
    const QString path = Sample("started.tvd");
    ASSERT_EQ(Start({path}), PagelookApp::kContinue);
    // The recent list and its menu entry are there at once, but the ini file has no entry yet.
    EXPECT_EQ(Frame().RecentFiles(), QStringList{path});
    EXPECT_EQ(Frame().Action(cmd::kRecentFile1)->text(), "&1 " + path);
    EXPECT_FALSE(QSettings(IniPath(), QSettings::IniFormat).contains("Recent File List/File1"));
    EXPECT_TRUE(QApplication::windowIcon().isNull());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    // QTRY_VERIFY keeps processing events until the icon appears or time runs out. Once it has,
    // the recent file is in the ini file.
    QTRY_VERIFY(!QApplication::windowIcon().isNull());
    EXPECT_EQ(QSettings(IniPath(), QSettings::IniFormat).value("Recent File List/File1").toString(), path);
    // Later opens write the list at once.
    const QString second = Sample("second.tvd");
    ASSERT_TRUE(Frame().OpenDocument(second));
    // Newest first: after the second open, the first path has moved to File2.
    EXPECT_EQ(QSettings(IniPath(), QSettings::IniFormat).value("Recent File List/File2").toString(), path);
    QApplication::setWindowIcon(before);
}

TEST_F(Bars, AWindowKeptFromALargerScreenComesBackWithItsTitleBarOnThisOne)
{
    ASSERT_EQ(Start(), PagelookApp::kContinue);
    QCoreApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Needs a window decoration, since the check is that the title bar, not just the client area,
    // ends up on screen.
    ASSERT_FALSE(Frame().frameGeometry() == Frame().geometry()) << "a frame to fit";
    // Three stored geometries: one and a half times the screen, 40 pixels above its top, and half
    // a screen starting at its centre (ending at its bottom-right corner before decoration is
    // added).
    const QRect kept[] = {QRect(screen.topLeft(), screen.size() * 3 / 2), QRect(screen.topLeft() - QPoint(0, 40), screen.size()),
                          QRect(screen.center(), screen.size() / 2)};
    for (const QRect& g : kept) {
        SCOPED_TRACE(g.x());
        Frame().setGeometry(g);
        QCoreApplication::processEvents();
        Restart();
        EXPECT_TRUE(screen.contains(Frame().frameGeometry()))
            << Frame().frameGeometry().x() << "," << Frame().frameGeometry().y() << " "
            << Frame().frameGeometry().width() << "x" << Frame().frameGeometry().height();
    }
}

TEST_F(Bars, TheTitleNamesTheProgramOnce)
{
    // The application name is changed below, so it is saved and set back at the end.
    const QString before = QCoreApplication::applicationName();
    PagelookApp::NameProgram();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "TaveloViewer");
    // Display name not set of its own: the platform adds nothing to titles.
    QCoreApplication::setApplicationName("probe");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "probe");
    PagelookApp::NameProgram();
    ASSERT_EQ(Start({Sample("仕入元帳.tvd")}), PagelookApp::kContinue);
    EXPECT_EQ(Frame().windowTitle(), "TaveloViewer - 仕入元帳.tvd");
    QCoreApplication::setApplicationName(before);
}

TEST_F(Bars, TreeWidthAndBarLayoutSurviveARestart)
{
    ASSERT_EQ(Start(), PagelookApp::kContinue);
    QCoreApplication::processEvents();
    // 150 is the default width when nothing is stored.
    EXPECT_EQ(Frame().Tree()->width(), 150);
    Frame().resizeDocks({Frame().Tree()}, {220}, Qt::Horizontal);
    Frame().Bar(cmd::kHelpBar)->hide();
    QCoreApplication::processEvents();
    Restart();
    EXPECT_EQ(Frame().Tree()->width(), 220);
    EXPECT_FALSE(Frame().Bar(cmd::kHelpBar)->isVisible());
    EXPECT_TRUE(Frame().Bar(cmd::kPageBar)->isVisible());

    // Hidden at close: the last width it had.
    Frame().Tree()->hide();
    QCoreApplication::processEvents();
    Frame().close();
    EXPECT_EQ(QSettings(IniPath(), QSettings::IniFormat).value("ToolBarState-TreeView/Width").toInt(), 220);
    app.reset();

    // A stored 0 and no layout: the default width.
    {
        QSettings ini(IniPath(), QSettings::IniFormat);
        ini.remove("ToolBarState");
        ini.setValue("ToolBarState-TreeView/Width", 0);
    }
    ASSERT_EQ(Start(), PagelookApp::kContinue);
    QCoreApplication::processEvents();
    // With no stored layout the tree shows, and a stored width of 0 falls back to the default 150.
    EXPECT_TRUE(Frame().Tree()->isVisible());
    EXPECT_EQ(Frame().Tree()->width(), 150);
}

TEST_F(Bars, DroppedFilesOpenAndTheLastFourAreRemembered)
{
    ASSERT_EQ(Start(), PagelookApp::kContinue);
    // The events do not take ownership of the mime data, so the test deletes it after the drop.
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(Sample("dropped.tvd"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &enter);
    // The enter must be accepted, or the drop would not follow.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &drop);
    delete mime;
    ASSERT_EQ(Frame().Views().size(), 1);
    EXPECT_EQ(View()->Document().Title(), "dropped.tvd");

    QStringList paths;
    // With the drop, six documents are opened in all. Only the latest four are kept, newest first.
    for (int i = 1; i <= 5; ++i) {
        paths << Sample("r" + std::to_string(i) + ".tvd", {.pages = 1});
        ASSERT_TRUE(Frame().OpenDocument(paths.last()));
    }
    QSettings ini(IniPath(), QSettings::IniFormat);
    // File i holds paths[5 - i]: File1 is r5.tvd (paths[4]) and File4 is r2.tvd (paths[1]). r1.tvd
    // and dropped.tvd have fallen off the list.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(ini.value(QString("Recent File List/File%1").arg(i)).toString(), paths[5 - i]);
    EXPECT_FALSE(ini.contains("Recent File List/File5"));
    EXPECT_EQ(Frame().Action(cmd::kRecentFile1)->text(), "&1 " + paths[4]);
    // The remembered list opens again after a restart.
    Restart();
    EXPECT_EQ(Frame().RecentFiles().size(), 4);
    // The second recent entry after the restart opens paths[3], r4.tvd.
    Frame().Action(cmd::kRecentFile1 + 1)->trigger();
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->Document().Path(), paths[3]);
}

} // namespace
