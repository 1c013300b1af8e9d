#include "ledger/journal/window/JournalDialog.h"

#include "engine/core/EngineLog.h"
#include "ledger/common/ImeHint.h"
#include "ledger/common/ShownFailure.h"
#include "ledger/journal/JournalOpening.h"
#include "ledger/journal/window/JournalControls.h"
#include "ledger/journal/window/JournalGridDelegate.h"
#include "platform/ui/DesignUnits.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/WidgetHandle.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace nv {

namespace {

constexpr int kFewRows = 4;
constexpr const char* kCloseWithoutSaving = "保存せずに閉じますか？";

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The busy cursor for the length of a scope.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

int Col(JournalColumn c)
{
    return static_cast<int>(c);
}

using Command = void (JournalDialog::*)();

} // namespace

JournalDialog::JournalDialog(JournalEntry entry, QWidget* parent)
    : QDialog(parent), entry_(std::move(entry)), words_(WordsOf(entry_.Side))
{
    model_.SetRefusal([this](JournalColumn c, const std::string& m) { Refused(c, m); });
    BuildForm();
}

JournalDialog::~JournalDialog()
{
    // Children go after the members: deleted here, the grid cannot repaint
    // from a book already destroyed.
    delete grid_;
    grid_ = nullptr;
}

void JournalDialog::Load()
{
    firstPaintDone_ = false;
    settingsNotice_ = Q(OpenJournalBooks(entry_, global_, db_));
    model_.SetReadOnly(db_.IsReadOnly());
    book_ = std::make_unique<JournalBook>(db_, entry_, static_cast<StatusBarPanels*>(this));
    printing_.reset();
    model_.SetBook(book_.get());
    std::vector<std::string> names;
    // The 品名 cell still takes typed text, so the journal opens without the
    // list once the person is told.
    if (const StepOutcome read = ReadItemNames(db_, names); !read) ui::Warn(Q(read.said), this);
    QStringList list;
    for (const std::string& n : names) list << Q(n);
    delegate_->SetItemNames(list);
}

void JournalDialog::BuildForm()
{
    setObjectName(words_.FormName);
    setWindowTitle(words_.Caption);
    setModal(true);
    ui::KeepOpenOnEscape(this);
    auto* top = new QVBoxLayout(this);
    const QMargins margins = top->contentsMargins();
    top->setContentsMargins(0, 0, 0, 0);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(margins);
    auto* menuBar = new QMenuBar(this);
    QMenu* printMenu = menuBar->addMenu(" 印刷(&P)");
    printMenu->setObjectName("mnuHPrint");
    const QString printItems[] = {words_.LedgerMenuItem, "集計表印刷"};
    for (int i = 0; i < 2; ++i) {
        QAction* a = printMenu->addAction(printItems[i]);
        a->setObjectName(QString("mnuPRINT_%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { mnuPRINT_Click(i); });
    }
    top->setMenuBar(menuBar);
    BuildJournalHead(this, body, words_.Caption);
    BuildGrid(body);

    const JournalButton buttons[] = {
        {"cmdZandaka", "残高更新(&Z)", "残高の自動計算", false},
        {"cmdPrint", words_.LedgerButton, words_.LedgerTip, false},
        {"btnPreview", "集計表(&T)", "集計表のプレビューと印刷", false},
        {"cmdUpdate", "更新(&U)", nullptr, false},
        {"cmdRefresh", "再表示(&R)", nullptr, false},
        {"cmdDelete", "削除(&D)", "選択している行のデータ削除", false},
        {"cmdClose", "閉じる(&C)", words_.CloseTip, true},
    };
    const Command commands[] = {&JournalDialog::cmdZandaka_Click, &JournalDialog::cmdPrint_Click,
                                &JournalDialog::btnPreview_Click, &JournalDialog::cmdUpdate_Click,
                                &JournalDialog::cmdRefresh_Click, &JournalDialog::cmdDelete_Click,
                                &JournalDialog::reject};
    const std::vector<QPushButton*> made = BuildJournalButtons(this, body, buttons);
    for (size_t i = 0; i < made.size(); ++i) connect(made[i], &QPushButton::clicked, this, commands[i]);

    navigator_ = new QLabel("ﾚｺｰﾄﾞ: ", this);
    navigator_->setObjectName("Data1");
    navigator_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    navigator_->setMinimumHeight(navigator_->fontMetrics().height() + 2 * navigator_->frameWidth() + 2);
    navigator_->setMinimumWidth(ui::DesignPixels(this, 3000));
    body->addWidget(navigator_, 0, Qt::AlignLeft);
    top->addLayout(body, 1);
    auto* status = new QStatusBar(this);
    status->setObjectName("stt1");
    status->setSizeGripEnabled(false);
    panel1_ = new QLabel(status);
    status->addWidget(panel1_, 1);
    top->addWidget(status);
    resize(QSize(ui::DesignPixels(this, 14400), ui::DesignPixels(this, 9600)).expandedTo(sizeHint()));
}

void JournalDialog::BuildGrid(QBoxLayout* body)
{
    auto px = [this](int twips) { return ui::DesignPixels(this, twips); };
    grid_ = new QTableView(this);
    grid_->setObjectName("DBGrid1");
    grid_->setHorizontalHeader(new JournalGridHeader(grid_));
    body->addWidget(grid_, 1);
    grid_->setModel(&model_);
    delegate_ = new JournalGridDelegate(Col(JournalColumn::Item), grid_);
    delegate_->SetKeyHandlers([this](const QString& text) { return CommitEditor(text); },
                              [this](int key) { KeyEntry(key); });
    grid_->setItemDelegate(delegate_);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed);
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->setDefaultSectionSize(std::max(px(270), grid_->fontMetrics().height() + 6));
    // The row indicator keeps its column whether or not a row shows the new
    // line's "*", so the columns do not shift as lines are typed.
    QHeaderView* indicator = grid_->verticalHeader();
    indicator->setMinimumWidth(std::max(px(240), ui::HeaderFitWidth(indicator, QStringLiteral("*"), 0)));
    // On a small screen the grid scrolls: a few lines in sight are enough.
    grid_->setMinimumSize(px(6000), grid_->horizontalHeader()->sizeHint().height() +
                                        kFewRows * grid_->verticalHeader()->defaultSectionSize() +
                                        2 * grid_->frameWidth());
    grid_->installEventFilter(this);
    columns_.emplace(grid_, model_, delegate_, [this] { return firstPaintDone_ && !grid_->isHidden(); });
    // A figure or caption cut at the view's side is drawn apart from the
    // rest of its column: a sideways scroll moves its pixels, and only a
    // paint of the whole view draws it again.
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, grid_->viewport(),
            qOverload<>(&QWidget::update));
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, grid_->horizontalHeader()->viewport(),
            qOverload<>(&QWidget::update));
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, &JournalDialog::CurrentChanged);
}

void JournalDialog::FillLabels()
{
    const PartyRecord& p = entry_.Party;
    const std::pair<const char*, std::string> texts[] = {
        {"LabName", p.Name}, {"Lab郵便", p.PostCode}, {"Lab住所", p.Address},
        {"LabNo", std::to_string(p.PartyNo)}, {"LabTEL", p.Phone}, {"LabFAX", p.Fax},
        {"Lab〆", p.ClosingDay}, {"Lab請求", p.BillingDay}, {"Lab定日", p.PaymentDay}};
    for (const auto& [name, text] : texts) findChild<QLabel*>(name)->setText(Q(text));
}

void JournalDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!firstPaintDone_ && book_) FirstPaint();
}

void JournalDialog::FirstPaint()
{
    firstPaintDone_ = true;
    BusyCursor busy;
    // Each step reports its own failure once; the grid is shown in any case.
    auto step = [this](auto&& f) {
        try {
            f();
        } catch (const Failure& e) {
            ui::Warn(Q(ShownFailure("Journal", e)), this);
        }
    };
    step([this] { FillLabels(); });
    step([this] { columns_->Set(); });
    grid_->hide();
    std::string message;
    model_.Relayout([&] { step([&] { message = book_->OpenPass(); }); });
    if (!message.empty()) ui::Inform(Q(message), this);
    if (const StepOutcome offered = book_->OfferNewLine(); !offered) ui::Warn(Q(offered.said), this);
    model_.Reload();
    columns_->FitFigures(true);
    grid_->show();
    columns_->FitWindow(this);
    ShowNewLine();
    SetPanelText(1, kStatusWorkDone);
    if (db_.IsReadOnly()) WarnAndMakeReadOnly();
    if (!settingsNotice_.isEmpty()) ui::Warn(settingsNotice_, this);
}

void JournalDialog::WarnAndMakeReadOnly()
{
    // Said once as the screen opens; the lines can be looked at and
    // printed, not changed.
    ui::Warn(Q(db_.ReadOnlyNotice()), this);
    model_.SetReadOnly(true);
    for (const char* name : {"cmdZandaka", "cmdUpdate", "cmdDelete"})
        if (auto* b = findChild<QPushButton*>(name)) b->setEnabled(false);
}

void JournalDialog::ShowNewLine()
{
    int last = model_.rowCount() - 1;
    if (last >= 0) MoveTo(last, Col(JournalColumn::Month));
    grid_->setFocus();
}

void JournalDialog::MoveTo(int row, int column)
{
    QModelIndex here = grid_->currentIndex();
    if (here.isValid() && here.row() != row) SaveBook();
    row = std::clamp(row, 0, std::max(0, model_.rowCount() - 1));
    moving_ = true;
    grid_->setCurrentIndex(model_.index(row, column));
    moving_ = false;
    KeepCurrentInView();
}

void JournalDialog::KeepCurrentInView()
{
    // The grid scrolled to the cell before its rows and scroll bars were laid
    // out again: a new last line ends under the horizontal bar, which shows
    // only once the event loop runs. Scrolled again after both, the line
    // being typed is wholly in sight.
    grid_->doItemsLayout();
    grid_->scrollTo(grid_->currentIndex());
    QMetaObject::invokeMethod(
        this, [this] { grid_->scrollTo(grid_->currentIndex()); }, Qt::QueuedConnection);
}

void JournalDialog::CurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (!current.isValid()) return;
    columns_->Entered(current.row());
    navigator_->setText("ﾚｺｰﾄﾞ: " + QString::number(current.row() + 1));
    ChangeIme(current.column());
    if (!moving_ && previous.isValid() && previous.row() != current.row()) SaveBook();
}

void JournalDialog::ChangeIme(int column)
{
    const bool open = column == Col(JournalColumn::Item) || column == Col(JournalColumn::DebitCredit);
    const Variant openFlag(int32_t{open ? 1 : 0});
    if (const std::string why = HintImeMode(ui::WidgetHandle(grid_), openFlag, open ? 9 : 0); !why.empty())
        LogLine("Journal", "NvZzIME.ChangeIMEModeEX: " + why);
}

bool JournalDialog::SaveBook()
{
    if (!book_ || !book_->Dirty()) return true;
    StepOutcome saved;
    {
        BusyCursor busy;
        model_.Relayout([&] { saved = book_->SaveEdits(); });
    }
    if (!saved) ui::Warn(Q(saved.said), this);
    return bool(saved);
}

bool JournalDialog::CommitEditor(const QString& text)
{
    QModelIndex at = grid_->currentIndex();
    if (!at.isValid()) return true;
    if (text == model_.data(at, Qt::EditRole).toString()) return true;
    return model_.SetCellText(at.row(), static_cast<JournalColumn>(at.column()), text);
}

void JournalDialog::Refused(JournalColumn column, const std::string& message)
{
    if (message == kNumberMessage) {
        ui::Message m;
        m.text = kNumberMessage;
        m.title = QString("DBGrid1.Columns(%1)").arg(Col(column));
        m.icon = ui::Icon::None;
        m.parent = this;
        ui::CurrentPrompt().Ask(m);
        return;
    }
    ui::Warn(Q(message), this);
}

void JournalDialog::WarnAndReturnTo(const StepOutcome& out, int column)
{
    ui::Warn(Q(out.said), this);
    QModelIndex at = grid_->currentIndex();
    if (at.isValid()) MoveTo(at.row(), column);
    grid_->setFocus();
}

void JournalDialog::CloseOpenEditor()
{
    QModelIndex at = grid_->currentIndex();
    QWidget* editor = at.isValid() ? grid_->indexWidget(at) : nullptr;
    if (!editor) return;
    if (CommitEditor(JournalGridDelegate::EditorText(editor))) emit delegate_->closeEditor(editor);
}

void JournalDialog::KeyEntry(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Tab) return;
    QModelIndex at = grid_->currentIndex();
    if (!at.isValid()) return;
    if (at.column() != Col(JournalColumn::Balance)) {
        MoveTo(at.row(), at.column() + 1);
        return;
    }
    int rows = model_.rowCount();
    if (!SaveBook()) return;   // a refused save keeps the cursor on its row
    try {
        if (book_->EnterOnBalanceCell(static_cast<size_t>(at.row()))) {
            if (model_.rowCount() != rows) model_.Reload();
            MoveTo(static_cast<int>(book_->NewLineIndex()), Col(JournalColumn::Month));
        } else {
            MoveTo(at.row() + 1, Col(JournalColumn::DataNo));
        }
    } catch (const Failure& e) {
        WarnAndReturnTo(StepOutcome::Failed(ShownFailure("Journal", e), e.what()), Col(JournalColumn::Year));
    }
}

bool JournalDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::Resize) columns_->FitToView();
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            KeyEntry(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void JournalDialog::cmdZandaka_Click()
{
    CloseOpenEditor();
    BusyCursor busy;
    said_.clear();
    const JournalBook::Rebalanced out = book_->Rebalance(1);
    model_.Reload();
    if (!out.balance) {
        said_ = Q(out.balance.said);
        WarnAndReturnTo(out.balance, Col(JournalColumn::Month));
    } else if (book_->ReadOthersLines()) {
        ui::Inform(Q(kReadOthersLinesMessage), this);
    }
    SayOnce(out.newLine);
    model_.Reload();
    ShowNewLine();
    // The done text replaces the balance pass's working text, also after a
    // failure, so the status never says it is still working.
    SetPanelText(1, kStatusWorkDone);
}

void JournalDialog::SayOnce(const StepOutcome& out)
{
    if (out || out.said.empty()) return;
    // The words the failure itself says, whatever the step put before them.
    QString cause = Q(out.said);
    if (cause.startsWith(kNewLineFailedMessage)) cause.remove(0, QString(kNewLineFailedMessage).size());
    if (cause == said_) return;
    said_ = cause;
    ui::Warn(Q(out.said), this);
}

void JournalDialog::cmdUpdate_Click()
{
    CloseOpenEditor();
    SaveBook();
}

void JournalDialog::cmdRefresh_Click()
{
    CloseOpenEditor();
    if (!SaveBook()) return;
    BusyCursor busy;
    if (const StepOutcome shown = book_->Redisplay(); !shown) ui::Warn(Q(shown.said), this);
    model_.Reload();
    ShowNewLine();
}

void JournalDialog::cmdDelete_Click()
{
    CloseOpenEditor();
    QModelIndex at = grid_->currentIndex();
    if (!at.isValid()) return;
    int row = at.row();
    if (const StepOutcome removed = book_->RemoveLine(static_cast<size_t>(row)); !removed) {
        WarnAndReturnTo(removed, Col(JournalColumn::Month));
        return;
    }
    model_.Reload();
    SaveBook();
    book_->KeepALineOffered();
    model_.Reload();
    moving_ = true;
    grid_->setCurrentIndex(model_.index(std::clamp(row - 1, 0, model_.rowCount() - 1), Col(JournalColumn::Month)));
    moving_ = false;
    KeepCurrentInView();
    grid_->setFocus();
}

bool JournalDialog::Form_QueryUnload()
{
    CloseOpenEditor();
    StepOutcome saved;
    {
        BusyCursor busy;
        model_.Relayout([&] { saved = book_->SaveAtClose(); });
    }
    if (!saved && ui::Ask(Q(saved.said) + "\n" + kCloseWithoutSaving, ui::Buttons::YesNo, ui::Answer::No, this) !=
                      ui::Answer::Yes)
        return false;
    firstPaintDone_ = false;
    return true;
}

void JournalDialog::reject()
{
    // The print call that runs the viewer is still on this window's stack:
    // the window stays open until the viewer ends.
    if (waitingForViewer_) return;
    if (book_ && !Form_QueryUnload()) return;
    QDialog::reject();
}

void JournalDialog::SetPanelText(int panel, const std::string& text)
{
    if (panel == 1) panel1_->setText(Q(text));
}

QString JournalDialog::StatusText() const
{
    return panel1_->text();
}

QString JournalDialog::NavigatorText() const
{
    return navigator_->text();
}

} // namespace nv
