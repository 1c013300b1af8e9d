#include "ledger/journal/window/JournalDialog.h"

#include "ledger/common/ShownFailure.h"
#include "ledger/journal/JournalOpening.h"
#include "ledger/journal/window/JournalControls.h"
#include "ledger/journal/window/JournalGridDelegate.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/DesignUnits.h"
#include "platform/ui/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace nv {

namespace {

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
    cursor_->SetBook(book_.get());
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
    const std::vector<QAction*> print = BuildJournalMenu(this, top, words_.LedgerMenuItem);
    for (int i = 0; i < int(print.size()); ++i)
        connect(print[size_t(i)], &QAction::triggered, this, [this, i] { mnuPRINT_Click(i); });
    BuildJournalHead(this, body, words_.Caption);
    grid_ = BuildJournalGrid(this, body, model_, delegate_);
    columns_.emplace(grid_, model_, delegate_, [this] { return firstPaintDone_ && !grid_->isHidden(); });

    const Command commands[] = {&JournalDialog::cmdZandaka_Click, &JournalDialog::cmdPrint_Click,
                                &JournalDialog::btnPreview_Click, &JournalDialog::cmdUpdate_Click,
                                &JournalDialog::cmdRefresh_Click, &JournalDialog::cmdDelete_Click,
                                &JournalDialog::reject};
    const std::vector<QPushButton*> made = BuildJournalButtons(this, body, words_);
    for (size_t i = 0; i < made.size(); ++i) connect(made[i], &QPushButton::clicked, this, commands[i]);
    const JournalPanels panels = BuildJournalPanels(this, top, body);
    navigator_ = panels.navigator;
    panel1_ = panels.status;
    cursor_ = new JournalGridCursor(grid_, model_, delegate_, navigator_, *columns_, [this] { return SaveBook(); });
    resize(QSize(ui::DesignPixels(this, 14400), ui::DesignPixels(this, 9600)).expandedTo(sizeHint()));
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
    step([this] { FillJournalHead(this, entry_.Party); });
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
    cursor_->ShowNewLine();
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

void JournalDialog::cmdZandaka_Click()
{
    cursor_->CloseOpenEditor();
    BusyCursor busy;
    said_.clear();
    const JournalBook::Rebalanced out = book_->Rebalance(1);
    model_.Reload();
    if (!out.balance) {
        said_ = Q(out.balance.said);
        cursor_->WarnAndReturnTo(out.balance, Col(JournalColumn::Month));
    } else if (book_->ReadOthersLines()) {
        ui::Inform(Q(kReadOthersLinesMessage), this);
    }
    SayOnce(out.newLine);
    model_.Reload();
    cursor_->ShowNewLine();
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
    cursor_->CloseOpenEditor();
    SaveBook();
}

void JournalDialog::cmdRefresh_Click()
{
    cursor_->CloseOpenEditor();
    if (!SaveBook()) return;
    BusyCursor busy;
    if (const StepOutcome shown = book_->Redisplay(); !shown) ui::Warn(Q(shown.said), this);
    model_.Reload();
    cursor_->ShowNewLine();
}

void JournalDialog::cmdDelete_Click()
{
    cursor_->CloseOpenEditor();
    QModelIndex at = grid_->currentIndex();
    if (!at.isValid()) return;
    int row = at.row();
    if (const StepOutcome removed = book_->RemoveLine(static_cast<size_t>(row)); !removed) {
        cursor_->WarnAndReturnTo(removed, Col(JournalColumn::Month));
        return;
    }
    model_.Reload();
    SaveBook();
    book_->KeepALineOffered();
    model_.Reload();
    cursor_->PlaceAt(std::clamp(row - 1, 0, model_.rowCount() - 1), Col(JournalColumn::Month));
    grid_->setFocus();
}

bool JournalDialog::Form_QueryUnload()
{
    cursor_->CloseOpenEditor();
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
