/*
 * Builds the journal window, loads the party's book into it, and forwards its buttons and menu
 * items to the book or the printing. Load swaps in a new opening and book, pointing the model and
 * cursor at the new book before the old one is released. The first show fills the head, opens the
 * book into the model while the grid is hidden, fits the columns and puts the cursor on the new
 * line. The follow_ callbacks let the book's steps relayout, reload, show a busy cursor and report
 * outcomes through this window. Closing asks the book to close first and can be refused.
 */
#include "ledger/journal/window/JournalDialog.h"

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

// words_ is read from entry_ after the move, which holds because entry_ is declared first; nothing
// is loaded here, so Load must run before the window is shown.
JournalDialog::JournalDialog(JournalEntry entry, QWidget* parent)
    : QDialog(parent), entry_(std::move(entry)), words_(WordsOf(entry_.Side))
{
    BuildForm();
    FollowSteps();
    FollowPrints();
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
    // The book in use and its database stay until the new ones are made.
    auto opened = std::make_unique<JournalOpening>(entry_);
    std::unique_ptr<JournalBook> book = opened->Book(entry_, this);
    // The printing holds a reference to the old book, so it is dropped before that book is
    // released.
    printing_.reset();
    model_.SetReadOnly(opened->ReadOnly());
    model_.SetBook(book.get());
    cursor_->SetBook(book.get());
    book_ = std::move(book);
    opening_ = std::move(opened);
    std::vector<std::string> names;
    // The 品名 cell still takes typed text, so the journal opens without the
    // list once the person is told.
    Say(opening_->ItemNames(names));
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
    // A typed cell goes into the book before any command runs.
    for (int i = 0; i < int(print.size()); ++i)
        connect(print[size_t(i)], &QAction::triggered, this, [this, i] {
            cursor_->CloseOpenEditor();
            mnuPRINT_Click(i);
        });
    BuildJournalHead(this, body, words_.Caption);
    grid_ = BuildJournalGrid(this, body, model_, delegate_);
    // Columns are fitted only after the first paint and while the grid is shown, so nothing is
    // fitted while FirstPaint loads the book.
    columns_.emplace(grid_, model_, delegate_, [this] { return firstPaintDone_ && !grid_->isHidden(); });

    // This order must match the buttons BuildJournalButtons makes, with reject last for the 閉じる
    // button.
    const Command commands[] = {&JournalDialog::cmdZandaka_Click, &JournalDialog::cmdPrint_Click,
                                &JournalDialog::btnPreview_Click, &JournalDialog::cmdUpdate_Click,
                                &JournalDialog::cmdRefresh_Click, &JournalDialog::cmdDelete_Click,
                                &JournalDialog::reject};
    const std::vector<QPushButton*> made = BuildJournalButtons(this, body, words_);
    for (size_t i = 0; i < made.size(); ++i)
        connect(made[i], &QPushButton::clicked, this, [this, c = commands[i]] {
            cursor_->CloseOpenEditor();
            (this->*c)();
        });
    const JournalPanels panels = BuildJournalPanels(this, top, body);
    navigator_ = panels.navigator;
    panel1_ = panels.status;
    // With no book there is nothing to save, which counts as success; otherwise the result of
    // SaveTyped decides whether the cursor may leave its row.
    cursor_ = new JournalGridCursor(grid_, model_, delegate_, navigator_, *columns_,
                                    [this] { return !book_ || bool(book_->SaveTyped(follow_)); });
    resize(QSize(ui::DesignPixels(this, 14400), ui::DesignPixels(this, 9600)).expandedTo(sizeHint()));
}

void JournalDialog::FollowSteps()
{
    follow_.relayout = [this](const std::function<void()>& f) { model_.Relayout(f); };
    // The step runs under the wait cursor, which is restored when the step returns or throws.
    follow_.working = [](const std::function<void()>& f) {
        BusyCursor busy;
        f();
    };
    follow_.reload = [this] { model_.Reload(); };
    follow_.toNewLine = [this] { cursor_->ShowNewLine(); };
    follow_.say = [this](const StepOutcome& out) { Say(out); };
}

void JournalDialog::Say(const StepOutcome& out)
{
    // An outcome with no text shows nothing; one naming a field sends the cursor back to that
    // column.
    if (out.said.empty()) return;
    if (out.field >= 0)
        cursor_->WarnAndReturnTo(out, out.field);
    else if (out.tone == StepOutcome::Tone::Information)
        ui::Inform(Q(out.said), this);
    else
        ui::Warn(Q(out.said), this);
}

void JournalDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // This runs once per load, and only after Load has made a book.
    if (!firstPaintDone_ && book_) FirstPaint();
}

void JournalDialog::FirstPaint()
{
    firstPaintDone_ = true;
    BusyCursor busy;
    FillJournalHead(this, entry_.Party);
    columns_->Set();
    // The grid stays hidden while the book opens and the model reloads, so the figures are fitted
    // before it is drawn.
    grid_->hide();
    book_->Open(follow_);
    model_.Reload();
    columns_->FitFigures(true);
    grid_->show();
    columns_->FitWindow(this);
    cursor_->ShowNewLine();
    SetPanelText(1, kStatusWorkDone);
    if (opening_->ReadOnly()) WarnAndMakeReadOnly();
    Say(opening_->SettingsNotice());
}

void JournalDialog::WarnAndMakeReadOnly()
{
    // Said once as the screen opens; the lines can be looked at and
    // printed, not changed.
    ui::Warn(Q(opening_->ReadOnlyNotice()), this);
    model_.SetReadOnly(true);
    // A button whose name is not found is skipped.
    for (const char* name : {"cmdZandaka", "cmdUpdate", "cmdDelete"})
        if (auto* b = findChild<QPushButton*>(name)) b->setEnabled(false);
}

void JournalDialog::cmdZandaka_Click()
{
    book_->UpdateBalances(follow_);
}

void JournalDialog::cmdUpdate_Click()
{
    book_->SaveTyped(follow_);
}

void JournalDialog::cmdRefresh_Click()
{
    book_->ShowAgain(follow_);
}

void JournalDialog::cmdDelete_Click()
{
    const QModelIndex at = grid_->currentIndex();
    if (!at.isValid()) return;
    const int row = at.row();
    if (!book_->DeleteAt(static_cast<size_t>(row), follow_)) return;
    // Deleting row 5 puts the cursor on row 4 in the month column, with no save because the rows
    // have already changed.
    cursor_->PlaceAt(std::clamp(row - 1, 0, model_.rowCount() - 1), Col(JournalColumn::Month));
    grid_->setFocus();
}

bool JournalDialog::Form_QueryUnload()
{
    cursor_->CloseOpenEditor();
    // The first call closes without confirming; if it asks a question and the answer is Yes, it is
    // retried with the confirmation, and any other answer keeps the first outcome.
    StepOutcome closing = book_->Close(follow_);
    if (!closing.question.empty() &&
        ui::Ask(Q(closing.question), ui::Buttons::YesNo, ui::Answer::No, this) == ui::Answer::Yes)
        closing = book_->Close(follow_, true);
    if (!closing) return false;
    // Reset so a later Load and show paints again.
    firstPaintDone_ = false;
    return true;
}

void JournalDialog::reject()
{
    // The print call that runs the viewer is still on this window's stack:
    // the window stays open until the viewer ends.
    if (waitingForViewer_) return;
    // With no book, because Load failed, the window closes without asking.
    if (book_ && !Form_QueryUnload()) return;
    QDialog::reject();
}

void JournalDialog::SetPanelText(int panel, const std::string& text)
{
    // Only panel 1 exists here, and any other panel number is ignored.
    if (panel == 1) panel1_->setText(Q(text));
}

} // namespace nv
