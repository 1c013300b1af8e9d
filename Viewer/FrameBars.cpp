// The main window's commands, bars and menus.
#include "Viewer/BarCustomizer.h"
#include "Viewer/CommandIds.h"
#include "Viewer/PrintCommands.h"
#include "Viewer/MainFrame.h"
#include "Viewer/PagelookDoc.h"
#include "Viewer/PagelookView.h"
#include "Viewer/TreePane.h"
#include "Viewer/ViewerDialogs.h"
#include "Viewer/ViewerSheets.h"
#include "Viewer/ZoomBox.h"
#include "engine/core/VersionInfo.h"
#include "platform/ui/MessagePath.h"
#include "platform/ui/Prompt.h"

#include <QAction>
#include <QActionGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace nv::viewer {

namespace {
// Settings group of the recent list, whose keys are File1, File2, and so on.
constexpr const char* kRecentGroup = "Recent File List";
// Marks the ｳｨﾝﾄﾞｳ menu's entries of open documents.
constexpr const char* kWindowEntry = "nvWindowEntry";
// As many documents as the menu lists, each with its digit.
constexpr int kListedWindows = 9;

// What a tool tip shows: the command's words without its menu mnemonic,
// ellipsis or key ("開く(&O)...\tCtrl+O" gives "開く").
QString ToolTipText(QString text)
{
    // Everything from the tab on is the key text, and it is dropped.
    text = text.section(QLatin1Char('\t'), 0, 0);
    // Matches a mnemonic in ASCII or full-width parentheses, such as "(&O)".
    static const QRegularExpression mnemonic(QStringLiteral("[(（]&[^)）][)）]"));
    text.remove(mnemonic);
    if (text.endsWith(QStringLiteral("..."))) text.chop(3);
    // Stray ampersands go last, after the parenthesised form has been removed whole.
    return text.remove(QLatin1Char('&')).trimmed();
}

// The bars' pictures: the desktop's icon theme, else the program's own.
QIcon Picture(const char* name)
{
    const QString n = QString::fromLatin1(name);
    // Falls back to the bundled PNG of the same name when the theme has no such icon.
    return QIcon::fromTheme(n, QIcon(QStringLiteral(":/pagelook/icons/%1.png").arg(n)));
}
} // namespace

// The action is named cmd<id>, carries its id as data and is registered in actions_ under that id,
// where Action() and OnView later find it.
QAction* MainFrame::AddAction(int id, const QString& text, const QKeySequence& key)
{
    auto* a = new QAction(text, this);
    a->setObjectName(QStringLiteral("cmd%1").arg(id));
    a->setData(id);
    a->setToolTip(ToolTipText(text));
    if (!key.isEmpty()) a->setShortcut(key);
    actions_.insert(id, a);
    return a;
}

// The action for id must already be registered. When triggered with no active view, nothing
// happens.
template <class F>
void MainFrame::OnView(int id, F f)
{
    connect(actions_.value(id), &QAction::triggered, this, [this, f] {
        if (PagelookView* v = ActiveView()) f(*v);
    });
}

namespace {
// A command of the frame: its words, key, what pane 0 says while it is under
// the pointer, and its picture on the bars. The fits are checkable and one at
// a time.
struct FrameCommand {
    int id;
    const char* text;
    // kNoKey here means no shortcut.
    QKeyCombination key;
    // Becomes the status tip.
    const char* prompt;
    // A null picture gives an action with no icon.
    const char* picture;
    // Fit commands are added after the others, as checkable members of one group.
    bool fit = false;
};

// A placeholder for "no key", turned into an empty QKeySequence by BuildActions.
constexpr QKeyCombination kNoKey{Qt::Key_unknown};

const FrameCommand kFrameCommands[] = {
    {cmd::kFileOpen, "開く(&O)...", Qt::CTRL | Qt::Key_O, "既存のドキュメントを開きます", "document-open"},
    {cmd::kFileClose, "閉じる(&C)", kNoKey, "作業中のドキュメントを閉じます", "window-close"},
    {cmd::kExit, "TaveloViewerの終了(&X)", kNoKey, "アプリケーションを終了します", nullptr},
    {cmd::kPageSetup, "ページ設定", kNoKey, "印刷するページと用紙の扱いを設定します", "document-page-setup"},
    {cmd::kPrint, "印刷(&P)...", Qt::CTRL | Qt::Key_P, "作業中のドキュメントを印刷します", "document-print"},
    {cmd::kPrintSetup, "プリンタの設定(&R)...", kNoKey, "プリンタと印刷オプションを変更します", "printer"},
    {cmd::kPrintDirect, "印刷", kNoKey, "作業中のドキュメントをそのまま印刷します", nullptr},
    {cmd::kFirstPage, "開始ページ", QKeyCombination(Qt::Key_Home), "最初のページを表示します", "go-first"},
    {cmd::kPrevPage, "前ページ", QKeyCombination(Qt::Key_PageUp), "前のページを表示します", "go-previous"},
    {cmd::kNextPage, "次ページ", QKeyCombination(Qt::Key_PageDown), "次のページを表示します", "go-next"},
    {cmd::kLastPage, "最終ページ", QKeyCombination(Qt::Key_End), "最後のページを表示します", "go-last"},
    {cmd::kJumpPage, "指定ページ", kNoKey, "指定したページを表示します", nullptr},
    {cmd::kAnyZoom, "任意倍率", kNoKey, "表示倍率を指定します", nullptr},
    {cmd::kOptions, "環境設定", kNoKey, "表示の設定を変更します", nullptr},
    {cmd::kDocumentInfo, "ドキュメント情報", kNoKey, "ドキュメントの情報を表示します", nullptr},
    {cmd::kFind, "検索", kNoKey, "文字列を検索します", nullptr},
    {cmd::kAbout, "バージョン情報", kNoKey, "プログラム情報、バージョン、著作権を表示します", "help-about"},
    {cmd::kHelpContents, "目次(&C)", QKeyCombination(Qt::Key_F1), "ヘルプの目次を表示します", "help-contents"},
    {cmd::kHelpSearch, "検索(&S)", kNoKey, "ヘルプのトピックを検索します", "system-search"},
    {cmd::kContextHelp, "ヘルプ", Qt::SHIFT | Qt::Key_F1, "クリックしたボタン、メニュー、ウィンドウのヘルプを表示します",
     nullptr},
    {cmd::kCascade, "重ねて表示(&C)", kNoKey, "ウィンドウを重ねて表示します", nullptr},
    {cmd::kTileHorizontal, "上下に並べて表示(&H)", kNoKey, "ウィンドウを上下に並べて表示します", nullptr},
    {cmd::kTileVertical, "左右に並べて表示(&T)", kNoKey, "ウィンドウを左右に並べて表示します", nullptr},
    {cmd::kArrangeIcons, "アイコンの整列(&A)", kNoKey, "ウィンドウのアイコンを整列します", nullptr},
    {cmd::kNextWindow, "次のウィンドウ", QKeyCombination(Qt::Key_F6), "次のウィンドウに切り替えます", nullptr},
    {cmd::kPrevWindow, "前のウィンドウ", Qt::SHIFT | Qt::Key_F6, "前のウィンドウに切り替えます", nullptr},
    {cmd::kFitHeight, "画面（縦）にあわせる", kNoKey, "ページの高さを画面に合わせます", "zoom-fit-height", true},
    {cmd::kFitWidth, "画面（横）にあわせる", kNoKey, "ページの幅を画面に合わせます", "zoom-fit-width", true},
    {cmd::kFitPage, "画面サイズにあわせる", kNoKey, "ページ全体を画面に合わせます", "zoom-fit-best", true},
};
} // namespace

void MainFrame::BuildActions()
{
    auto add = [this](const FrameCommand& c) {
        // Converts the placeholder key into an empty sequence, so no shortcut is set.
        return AddAction(c.id, QString::fromUtf8(c.text), c.key == kNoKey ? QKeySequence() : QKeySequence(c.key));
    };
    for (const FrameCommand& c : kFrameCommands)
        if (!c.fit) add(c);
    // One action for each recent slot; its text and visibility are set later by
    // UpdateRecentActions.
    for (int i = 0; i < kRecentCount; ++i) {
        QAction* a = AddAction(cmd::kRecentFile1 + i, {});
        connect(a, &QAction::triggered, this, [this, i] {
            // The list may be shorter than the number of slots.
            if (i >= recent_.size()) return;
            const QString path = recent_.at(i);
            if (OpenDocument(path)) return;
            // A path that no longer opens is dropped. AddRecentFile with an empty path only trims,
            // refreshes the entries and writes the list.
            recent_.removeAt(i);
            AddRecentFile({});
        });
    }
    auto* fits = new QActionGroup(this);
    // At most one fit is checked at a time, and all of them may be unchecked.
    fits->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const FrameCommand& c : kFrameCommands) {
        if (!c.fit) continue;
        QAction* a = add(c);
        a->setCheckable(true);
        fits->addAction(a);
        OnView(c.id, [id = c.id](PagelookView& v) { v.Fit(id); });
    }
    // This runs after every command has its action, including the fits, so Action finds each id.
    for (const FrameCommand& c : kFrameCommands) {
        QAction* a = Action(c.id);
        a->setStatusTip(QString::fromUtf8(c.prompt));
        if (c.picture) a->setIcon(Picture(c.picture));
    }
    // Help has no screens here: there, and disabled.
    for (int id : {cmd::kHelpContents, cmd::kHelpSearch, cmd::kContextHelp})
        Action(id)->setEnabled(false);

    // The tree's dock toggle is reused, so the menu entry and the pane's visibility stay in step.
    QAction* tree = tree_->toggleViewAction();
    tree->setObjectName(QStringLiteral("cmd%1").arg(cmd::kTreePane));
    tree->setText(QStringLiteral("ツリービュー"));
    actions_.insert(cmd::kTreePane, tree);
    QAction* status = AddAction(cmd::kStatusBar, QStringLiteral("ステータスバー(&S)"));
    status->setCheckable(true);
    status->setChecked(true);
    connect(status, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
    // Both steps connect actions by id, so they need every action built above.
    ConnectFrameCommands();
    BuildViewCommands();
}

void MainFrame::ConnectFrameCommands()
{
    connect(Action(cmd::kFileOpen), &QAction::triggered, this, &MainFrame::ChooseAndOpen);
    connect(Action(cmd::kFileClose), &QAction::triggered, this, [this] { mdi_->closeActiveSubWindow(); });
    connect(Action(cmd::kExit), &QAction::triggered, this, &QWidget::close);
    connect(Action(cmd::kOptions), &QAction::triggered, this, &MainFrame::ShowOptions);
    connect(Action(cmd::kAbout), &QAction::triggered, this, &MainFrame::ShowAbout);
    connect(Action(cmd::kCascade), &QAction::triggered, mdi_, &QMdiArea::cascadeSubWindows);
    // The top-to-bottom command stacks the windows through Tile(Qt::Vertical); the left-to-right
    // one sets them side by side.
    connect(Action(cmd::kTileHorizontal), &QAction::triggered, this, [this] { Tile(Qt::Vertical); });
    connect(Action(cmd::kTileVertical), &QAction::triggered, this, [this] { Tile(Qt::Horizontal); });
    connect(Action(cmd::kArrangeIcons), &QAction::triggered, this, &MainFrame::ArrangeIcons);
    connect(Action(cmd::kNextWindow), &QAction::triggered, mdi_, &QMdiArea::activateNextSubWindow);
    connect(Action(cmd::kPrevWindow), &QAction::triggered, mdi_, &QMdiArea::activatePreviousSubWindow);
}

void MainFrame::BuildViewCommands()
{
    OnView(cmd::kFirstPage, [](PagelookView& v) { v.FirstPage(); });
    OnView(cmd::kPrevPage, [](PagelookView& v) { v.PrevPage(); });
    OnView(cmd::kNextPage, [](PagelookView& v) { v.NextPage(); });
    OnView(cmd::kLastPage, [](PagelookView& v) { v.LastPage(); });
    // Both print commands ask for a printer first and differ only in the flag given to PrintView.
    OnView(cmd::kPrint, [this](PagelookView& v) {
        AskPrinter();
        PrintView(v, false, printer_);
    });
    OnView(cmd::kPrintDirect, [this](PagelookView& v) {
        AskPrinter();
        PrintView(v, true, printer_);
    });
    OnView(cmd::kPageSetup, [this](PagelookView&) { PageSetting(); });
    connect(Action(cmd::kPrintSetup), &QAction::triggered, this, [this] { PrintSetup(); });
    OnView(cmd::kAnyZoom, [this](PagelookView& v) {
        ZoomDialog d(v.Zoom(), this);
        // The zoom is set only when it actually changed.
        if (d.exec() == QDialog::Accepted && d.Value() != v.Zoom()) v.SetZoom(d.Value());
    });
    OnView(cmd::kJumpPage, [this](PagelookView& v) {
        PageJumpDialog d(v.CurrentPage(), v.PageCount(), this);
        if (d.exec() == QDialog::Accepted) v.SetPage(d.Value());
    });
    OnView(cmd::kFind, [this](PagelookView&) {
        FindTextDialog d(this);
        d.exec();
    });
    OnView(cmd::kDocumentInfo, [this](PagelookView& v) {
        const TvDocHeader& h = v.Document().Report().Store().Header();
        DocumentFacts f;
        f.path = v.Document().Path();
        f.name = v.Document().StoredName();
        f.version = h.m_nVersion;
        // The creation time is stored as two 32-bit halves and joined into one 64-bit value.
        f.created = (uint64_t(h.m_nTimeHigh) << 32) | h.m_nTimeLow;
        f.packed = h.m_bPacked;
        f.secret = h.m_nSecondFlag;
        f.pageCount = v.PageCount();
        f.currentPage = v.CurrentPage();
        DocumentInfoSheet d(f, this);
        d.exec();
    });
}

// An id of 0 makes a separator, and kZoomBox embeds zoomBox_ and registers its widget action. The
// bar's own show/hide toggle is registered under the bar id, which the toolbar menus list.
QToolBar* MainFrame::BuildBar(int id, const QString& caption, std::initializer_list<int> ids)
{
    auto* bar = new QToolBar(caption, this);
    bar->setObjectName(QStringLiteral("bar%1").arg(id));
    for (int command : ids) {
        if (command == 0) bar->addSeparator();
        else if (command == cmd::kZoomBox) {
            QAction* box = bar->addWidget(zoomBox_);
            box->setObjectName(QStringLiteral("cmd%1").arg(command));
            actions_.insert(command, box);
        } else bar->addAction(Action(command));
    }
    QAction* toggle = bar->toggleViewAction();
    toggle->setObjectName(QStringLiteral("cmd%1").arg(id));
    actions_.insert(id, toggle);
    bars_.insert(id, bar);
    addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

void MainFrame::BuildBars()
{
    // Must exist before BuildBar embeds it in the scale bar.
    zoomBox_ = new ZoomBox(this);
    connect(zoomBox_, &ZoomBox::ZoomRequested, this, [this](int zoom) {
        if (PagelookView* v = ActiveView()) v->SetZoom(zoom);
    });
    BuildBar(cmd::kMainBar, QStringLiteral("メイン"),
             {cmd::kFileOpen, cmd::kFileClose, 0, cmd::kPageSetup, cmd::kPrint, cmd::kPrintSetup});
    BuildBar(cmd::kScaleBar, QStringLiteral("スケール"),
             {cmd::kZoomBox, 0, cmd::kFitHeight, cmd::kFitWidth, cmd::kFitPage});
    BuildBar(cmd::kPageBar, QStringLiteral("ページ"), {cmd::kFirstPage, cmd::kPrevPage, cmd::kNextPage, cmd::kLastPage});
    BuildBar(cmd::kHelpBar, QStringLiteral("ヘルプ"), {cmd::kHelpContents, cmd::kHelpSearch, cmd::kAbout});
    // Receives every bar built above.
    new BarCustomizer(bars_.values(), this);
    // Shortcuts work wherever the focus is; the box is a widget of its bar only.
    for (QAction* a : std::as_const(actions_))
        if (a != Action(cmd::kZoomBox)) addAction(a);
}

void MainFrame::BuildMenus()
{
    // An id of 0 makes a separator, and kRecentFile1 expands into all the recent slots.
    auto fill = [this](QMenu* m, std::initializer_list<int> ids) {
        for (int id : ids) {
            if (id == 0) m->addSeparator();
            else if (id == cmd::kRecentFile1)
                for (int i = 0; i < kRecentCount; ++i) m->addAction(Action(cmd::kRecentFile1 + i));
            else m->addAction(Action(id));
        }
    };
    auto menu = [this](const char* title) { return new QMenu(QString::fromUtf8(title), this); };
    auto viewTail = [&](QMenu* view) {
        QMenu* bars = view->addMenu(QStringLiteral("ツールバー(&T)"));
        for (int id : {cmd::kMainBar, cmd::kScaleBar, cmd::kPageBar, cmd::kHelpBar}) bars->addAction(Action(id));
        fill(view, {cmd::kTreePane, cmd::kStatusBar});
    };
    // Tools and help are shared by both menu sets; only one set is on the menu bar at a time.
    QMenu* tools = menu("ﾂｰﾙ(&T)");
    fill(tools, {cmd::kOptions});
    QMenu* help = menu("ﾍﾙﾌﾟ(&H)");
    fill(help, {cmd::kHelpContents, cmd::kHelpSearch, 0, cmd::kAbout});

    QMenu* file = menu("ﾌｧｲﾙ(&F)");
    fill(file, {cmd::kFileOpen, 0, cmd::kPrintSetup, 0, cmd::kRecentFile1, 0, cmd::kExit});
    QMenu* view = menu("表示(&V)");
    viewTail(view);
    // The set shown while no document is open.
    plainMenus_ = {file, view, tools, help};

    QMenu* docFile = menu("ﾌｧｲﾙ(&F)");
    fill(docFile, {cmd::kFileOpen, cmd::kFileClose, 0, cmd::kPageSetup, cmd::kPrint, cmd::kPrintSetup, 0,
                   cmd::kRecentFile1, 0, cmd::kExit});
    QMenu* docView = menu("表示(&V)");
    fill(docView, {cmd::kAnyZoom, cmd::kFitHeight, cmd::kFitWidth, cmd::kFitPage, 0});
    viewTail(docView);
    QMenu* go = menu("移動(&G)");
    fill(go, {cmd::kJumpPage, 0, cmd::kFirstPage, cmd::kPrevPage, cmd::kNextPage, cmd::kLastPage});
    QMenu* window = menu("ｳｨﾝﾄﾞｳ(&W)");
    fill(window, {cmd::kCascade, cmd::kTileHorizontal, cmd::kTileVertical, cmd::kArrangeIcons});
    // Rebuilt each time the menu opens, so the list matches the open windows.
    connect(window, &QMenu::aboutToShow, this, [this, window] { ListWindows(window); });
    documentMenus_ = {docFile, docView, go, tools, window, help};
    // Installs the set for no open document.
    SwitchMenus(false);
}

void MainFrame::ListWindows(QMenu* menu)
{
    // The list of the last showing goes; the commands above it stay.
    for (QAction* a : menu->actions())
        if (a->property(kWindowEntry).toBool()) delete a;
    // With no windows open, only the fixed commands remain.
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
    if (windows.isEmpty()) return;
    // The separator is marked too, so the next showing deletes it along with the list.
    menu->addSeparator()->setProperty(kWindowEntry, true);
    for (int i = 0; i < windows.size() && i < kListedWindows; ++i) {
        QMdiSubWindow* w = windows.at(i);
        QString title = w->windowTitle();
        // Ampersands in titles are doubled so they show as text and do not make mnemonics.
        QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(title.replace(QLatin1Char('&'), QStringLiteral("&&"))));
        a->setProperty(kWindowEntry, true);
        a->setObjectName(QStringLiteral("window%1").arg(i + 1));
        a->setCheckable(true);
        a->setChecked(w == mdi_->activeSubWindow());
        // A QPointer, so an entry for a window closed since the menu was built does nothing.
        connect(a, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(w)] {
            if (!window) return;
            if (window->isMinimized()) window->showNormal();
            mdi_->setActiveSubWindow(window);
        });
    }
}

void MainFrame::SwitchMenus(bool documentOpen)
{
    // menuState_ holds 0 or 1, and the bar is rebuilt only when the state changes.
    if (menuState_ == int(documentOpen)) return;
    menuState_ = int(documentOpen);
    menuBar()->clear();
    for (QMenu* m : documentOpen ? documentMenus_ : plainMenus_) menuBar()->addMenu(m);
}

void MainFrame::BuildContextMenus()
{
    documentContext_ = new QMenu(QStringLiteral("ドキュメント上"), this);
    documentContext_->setObjectName(QStringLiteral("context1"));
    for (int id : {cmd::kAnyZoom, cmd::kFitHeight, cmd::kFitWidth, cmd::kFitPage, 0, cmd::kFirstPage, cmd::kPrevPage,
                   cmd::kNextPage, cmd::kLastPage}) {
        if (id == 0) documentContext_->addSeparator();
        else documentContext_->addAction(Action(id));
    }
    treeContext_ = new QMenu(QStringLiteral("ツリーバー上"), this);
    treeContext_->setObjectName(QStringLiteral("context2"));
    for (int id : {cmd::kAnyZoom, cmd::kFitHeight, cmd::kFitWidth, cmd::kFitPage}) treeContext_->addAction(Action(id));
    tree_->Tree()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_->Tree(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { treeContext_->popup(tree_->Tree()->viewport()->mapToGlobal(at)); });
}

QMenu* MainFrame::ContextMenu(int which) const
{
    if (which == 1) return documentContext_;
    if (which == 2) return treeContext_;
    // A new popup is made each time, parented to the frame. The cast is needed because
    // createPopupMenu is not const.
    return const_cast<MainFrame*>(this)->createPopupMenu();
}

// Lists the bar toggles, then the tree pane and status bar toggles.
QMenu* MainFrame::createPopupMenu()
{
    auto* m = new QMenu(QStringLiteral("メニュー画面上"), this);
    m->setObjectName(QStringLiteral("context0"));
    for (int id : {cmd::kMainBar, cmd::kScaleBar, cmd::kPageBar, cmd::kHelpBar}) m->addAction(Action(id));
    m->addSeparator();
    m->addAction(Action(cmd::kTreePane));
    m->addAction(Action(cmd::kStatusBar));
    return m;
}

void MainFrame::LoadRecentFiles()
{
    settings_->beginGroup(kRecentGroup);
    for (int i = 1; i <= kRecentCount; ++i) {
        const QString path = settings_->value(QStringLiteral("File%1").arg(i)).toString();
        // Empty keys are skipped, so gaps in the stored list close up.
        if (!path.isEmpty()) recent_ << path;
    }
    settings_->endGroup();
    UpdateRecentActions();
}

void MainFrame::AddRecentFile(const QString& path)
{
    // A path already in the list moves to the front and is not duplicated; an empty path only
    // trims and refreshes.
    if (!path.isEmpty()) {
        recent_.removeAll(path);
        recent_.prepend(path);
    }
    while (recent_.size() > kRecentCount) recent_.removeLast();
    UpdateRecentActions();
    // The list is made durable (two flushes to disk and a rename): what the
    // start's first page does not wait for.
    if (holdRecentWrite_) {
        // The write is deferred while held, and the flag records it for later.
        recentWritePending_ = true;
        return;
    }
    WriteRecentFiles();
}

void MainFrame::WriteRecentFiles()
{
    recentWritePending_ = false;
    // The group is cleared first, so keys numbered past a shortened list do not linger.
    settings_->remove(kRecentGroup);
    settings_->beginGroup(kRecentGroup);
    for (int i = 0; i < recent_.size(); ++i) settings_->setValue(QStringLiteral("File%1").arg(i + 1), recent_.at(i));
    settings_->endGroup();
    // Writes the settings out now rather than at some later point.
    settings_->sync();
}

void MainFrame::UpdateRecentActions()
{
    for (int i = 0; i < kRecentCount; ++i) {
        QAction* a = Action(cmd::kRecentFile1 + i);
        if (i < recent_.size()) {
            a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(recent_.at(i))));
            a->setEnabled(true);
            a->setVisible(true);
        } else {
            // An empty list shows one greyed line.
            a->setText(QStringLiteral("最近使ったファイル"));
            a->setEnabled(false);
            // Slots past the list are hidden, except that an empty list shows the first slot,
            // greyed.
            a->setVisible(i == 0 && recent_.isEmpty());
        }
    }
}

// Only windows that are not minimised share the area.
void MainFrame::Tile(Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (!w->isMinimized()) windows << w;
    if (windows.isEmpty()) return;
    const QRect area = mdi_->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows.at(i);
        if (w->isMaximized()) w->showNormal();
        if (orientation == Qt::Vertical)
            w->setGeometry(0, area.height() * i / n, area.width(), area.height() * (i + 1) / n - area.height() * i / n);
        else w->setGeometry(area.width() * i / n, 0, area.width() * (i + 1) / n - area.width() * i / n, area.height());
    }
}

// Minimised windows line up along the bottom edge, left to right in list order.
void MainFrame::ArrangeIcons()
{
    int x = 0;
    const int bottom = mdi_->viewport()->height();
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (!w->isMinimized()) continue;
        w->move(x, bottom - w->height());
        x += w->width();
    }
}

void MainFrame::ShowOptions()
{
    OptionSheet sheet(options_, this);
    if (sheet.exec() != QDialog::Accepted) return;
    options_ = sheet.Result();
    // The options hold for this run even when the file cannot keep them.
    if (const QString why = options_.Store(*settings_); !why.isEmpty()) {
        ui::Message m;
        m.text = QStringLiteral("環境設定を保存できません。\n") + ui::UnbrokenPath(settings_->fileName()) +
                 QStringLiteral(": ") + why;
        m.icon = ui::Icon::Warning;
        m.parent = this;
        ui::CurrentPrompt().Ask(m);
    }
    // Views refresh with the new options even when saving failed.
    RefreshAllViews();
}

void MainFrame::ShowAbout()
{
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("バージョン情報"));
    KeepTitleWhole(&d);
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(new QLabel(QStringLiteral("TaveloViewer"), &d));
    const QString v = QString::fromStdString(VersionInfo::GetValue("Pagelook", "FileVersion"));
    // With no version found the label stays empty instead of showing "()".
    auto* version = new QLabel(v.isEmpty() ? QString() : QStringLiteral("(%1)").arg(v), &d);
    version->setObjectName(QStringLiteral("version"));
    layout->addWidget(version);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &d);
    connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    layout->addWidget(buttons);
    d.exec();
}

} // namespace nv::viewer
