/*
 * Runs the supplier or customer register as a modal form. The widgets come from
 * PartyRegisterControls, the fields and grid show the register's current row, and each button
 * hands a step to PartyRegister and shows its StepOutcome. A step that may ask a question goes
 * through Run, which puts the question and runs the step again with the answer. moving_ stops the
 * dialog's own cursor moves from calling MoveTo, filling_ stops cell changes from refilling the
 * fields, and answered_ holds the answer while the step runs. Open must follow construction.
 */
#include "ledger/master/window/PartyRegisterDialog.h"

#include "ledger/master/window/CloseUnsaved.h"
#include "ledger/master/window/PartyRegisterControls.h"
#include "platform/ui/DesignUnits.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/WidgetHandle.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace nv {

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

PartyRegisterDialog::PartyRegisterDialog(JournalSide side, std::string appFolder, CompanySettings settings,
                                         QWidget* parent)
    : QDialog(parent), parties_(side, std::move(appFolder), std::move(settings)), model_(parties_)
{
    BuildForm();
}

void PartyRegisterDialog::BuildForm()
{
    // The sales side is the table's second form, so its captions and names are the customer's.
    const bool sales = parties_.Side() == JournalSide::Sales;
    setObjectName(sales ? "F1_売上先" : "F1_仕入先");
    setWindowTitle(RegisterWordsOf(parties_.Side()).FirstCaption);
    setModal(true);
    ui::KeepOpenOnEscape(this);
    setFont(QFont("ＭＳ ゴシック"));

    auto* form = new QGridLayout;
    auto* search = new QGridLayout;
    auto* buttons = new QHBoxLayout;
    auto* foot = new QHBoxLayout;
    QLayout* const areas[kPartyAreaCount] = {form, search, buttons, foot};
    const std::span<const FormControl> controls = PartyRegisterControls();
    // made lines up with controls index for index, which the loop relies on.
    const std::vector<QWidget*> made = BuildControls(this, controls, areas, sales);
    for (size_t i = 0; i < made.size(); ++i) {
        const FormControl& c = controls[i];
        // Only Field entries with an editor field enter fields_; the search value box has none and
        // is left out.
        if (c.kind != FormControl::Kind::Field || c.field < 0) continue;
        QLineEdit* field = fields_[size_t(c.field)] = static_cast<QLineEdit*>(made[i]);
        // textEdited fires for typing only, not for setText, so FillFields never feeds back into
        // the register.
        connect(field, &QLineEdit::textEdited, this, [this, column = c.field](const QString& t) {
            const QScopedValueRollback quiet(filling_, true);   // the field shows what is typed already
            parties_.EditField(column, t.toStdString());
        });
        // Enter goes on to the next field in the form's order.
        auto* next = FormChild<QLineEdit>(this, "txtFields", NextInArray(controls, "txtFields", c.index));
        connect(field, &QLineEdit::returnPressed, this, [next] { next->setFocus(); });
    }
    // Two full-width characters show in the one-character search key.
    QLineEdit* key = fields_[kSearchKey];
    key->setFixedWidth(std::max(ui::DesignPixels(this, 372), key->fontMetrics().horizontalAdvance("ｶﾀｶ") + 8));
    // The box shows what the row holds (any text as it stands), which is
    // what the summaries use, and takes no choice.
    for (const ClosingDayWord& w : kClosingDayWords)
        if (w.Offered) Control<QComboBox>("Cmb〆日")->addItem(w.Word);
    Control<QComboBox>("Cmb〆日")->setEnabled(false);
    for (const char* o : kSearchOperators) Control<QComboBox>("CmbShiki")->addItem(o);
    // Columns 1 and 4 hold the fields and take the spare width. In the search grid the empty
    // column 4 pushes the legend and the button to the right.
    form->setColumnStretch(1, 1);
    form->setColumnStretch(4, 1);
    form->setColumnMinimumWidth(2, ui::DesignPixels(this, 300));
    search->setColumnStretch(4, 1);

    grid_ = new QTableView(this);
    grid_->setObjectName("DBGrid1");
    grid_->setMinimumSize(ui::DesignPixels(this, 8292), ui::DesignPixels(this, 2052));
    grid_->setModel(&model_);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setDefaultSectionSize(std::max(18, grid_->fontMetrics().height() + 6));
    // Made after the model is set, so it follows every reload from the first.
    columns_ = std::make_unique<PartyColumns>(grid_, model_);
    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName("stt1");
    statusBar->setSizeGripEnabled(false);
    panel1_ = new QLabel(statusBar);
    statusBar->addWidget(panel1_, 1);

    auto* top = new QVBoxLayout(this);
    // The outer layout hands its margins to the body, so the status bar runs edge to edge while
    // the form keeps the usual margins.
    const QMargins margins = top->contentsMargins();
    top->setContentsMargins(0, 0, 0, 0);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(margins);
    body->addLayout(form);
    body->addLayout(search);
    body->addWidget(grid_, 1);
    body->addLayout(buttons);
    body->addLayout(foot);
    top->addLayout(body, 1);
    top->addWidget(statusBar);
    ConnectControls();
    // The drawn size, or more when the font needs it.
    resize(QSize(ui::DesignPixels(this, 8745), ui::DesignPixels(this, 6675)).expandedTo(sizeHint()));
}

void PartyRegisterDialog::ConnectControls()
{
    fields_[kName]->installEventFilter(this);
    Control<QLineEdit>("txOya")->installEventFilter(this);
    connect(Control<QLineEdit>("txOya"), &QLineEdit::returnPressed, this, [this] { Control("CmdKensaku")->setFocus(); });
    // Choosing a search field clears the value unless the register says that field keeps it.
    connect(Control<QComboBox>("CmbKensaku"), &QComboBox::activated, this, [this] {
        const std::string field = Control<QComboBox>("CmbKensaku")->currentText().toStdString();
        if (!PartyRegister::KeepsSearchValue(field)) Control<QLineEdit>("txOya")->clear();
    });
    const std::pair<QPushButton*, void (PartyRegisterDialog::*)()> kClicks[] = {
        {Control("CmdKensaku"), &PartyRegisterDialog::OnSearch}, {Control("cmdAdd"), &PartyRegisterDialog::OnAdd},
        {RegisterButton(), &PartyRegisterDialog::OnRegister}, {Control("cmdDelete"), &PartyRegisterDialog::OnDelete},
        {Control("cmdData"), &PartyRegisterDialog::OnData}, {Control("cmdClose"), &PartyRegisterDialog::reject}};
    for (const auto& [button, onClick] : kClicks) connect(button, &QPushButton::clicked, this, onClick);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { CurrentRowChanged(cur.row()); });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentColumnChanged, this, [this](const QModelIndex& cur) {
        PartyRegister::HintIme(ui::WidgetHandle(grid_), PartyRegister::ColumnIme(cur.column()));
    });
    connect(&model_, &PartyGridModel::StatusTold, panel1_, &QLabel::setText);
    // Before the books are searched or the journal opens, what the person's
    // answer did is shown.
    connect(&model_, &PartyGridModel::BusyTold, this, [this] {
        ShowSettled();
        // repaint draws at once, before the register's work holds up the event loop.
        repaint();
    });
    // Only a change reaching the current row refills the fields, and not while filling_ is held by
    // typing or a step.
    connect(&model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& tl) {
        if (!filling_ && tl.row() == grid_->currentIndex().row()) FillFields();
    });
}

// The name differs by side, following the table's name pair.
QPushButton* PartyRegisterDialog::RegisterButton() const
{
    return Control(parties_.Side() == JournalSide::Sales ? "cmdUpdate" : "cmdTouroku");
}

bool PartyRegisterDialog::Open()
{
    if (const StepOutcome opened = parties_.Open(); !opened) {
        Tell(opened);
        return false;
    }
    // The search and sort boxes offer the party table's columns, once.
    for (const SearchField& f : parties_.SearchFields()) {
        Control<QComboBox>("CmbSort")->addItem(Q(f.name));
        Control<QComboBox>("CmbKensaku")->addItem(Q(f.name), f.typeClass);
    }
    Control<QComboBox>("CmbShiki")->setCurrentText("Like");
    Control<QComboBox>("CmbKensaku")->setCurrentIndex(1);   // 検索キー, the party table's second column
    Control<QComboBox>("CmbSort")->setCurrentText(parties_.Words().PartyNo);
    setWindowTitle(RegisterWordsOf(parties_.Side()).Caption);
    // Set before Setup, so any reload from then on finds widths to fit.
    columns_->sRegisterGridColumns();
    Quietly([this] { return parties_.Setup(); });
    ShowCurrent();
    if (!parties_.ReadOnly()) return true;
    // Said once, when the screen opens: the parties can be looked at, not
    // changed.
    ui::Warn(Q(parties_.ReadOnlyNotice()), this);
    for (QLineEdit* f : fields_)
        if (f) f->setReadOnly(true);
    for (QPushButton* b : {Control("cmdAdd"), RegisterButton(), Control("cmdDelete")}) b->setEnabled(false);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return true;
}

void PartyRegisterDialog::OnSearch()
{
    const PartySearch search{Control<QComboBox>("CmbKensaku")->currentText().toStdString(),
                             Control<QComboBox>("CmbShiki")->currentText().toStdString(),
                             Control<QLineEdit>("txOya")->text().toStdString(),
                             Control<QComboBox>("CmbSort")->currentText().toStdString()};
    // Run gives no outcome when the answer left an addition pending; the search goes no further.
    const auto searched = Run([&](Pending pending) { return parties_.Search(search, pending); });
    // Refused: the status line asks for what the search lacks.
    if (!searched || searched->kind == StepOutcome::Kind::Refused || Tell(*searched)) return;
    if (*searched) ShowCurrent();
    grid_->setFocus();
}

void PartyRegisterDialog::OnAdd()
{
    // Quietly keeps Add's cursor move from starting a MoveTo; focus ends on the name field.
    const StepOutcome added = Quietly([this] { return parties_.Add(); });
    if (Tell(added) || !added) return;
    ShowCurrent(added.field);
    if (added.field >= 0) grid_->setFocus();
    fields_[kName]->setFocus();
}

void PartyRegisterDialog::OnRegister()
{
    const StepOutcome registered = Quietly([this] { return parties_.Register(); });
    // A refused register is told with no icon and leaves the cursor and focus as they are.
    if (registered.kind == StepOutcome::Kind::Refused) {
        Tell(registered, ui::Icon::None);
        return;
    }
    ShowCurrent();
    if (!Tell(registered)) grid_->setFocus();
}

void PartyRegisterDialog::OnDelete()
{
    const int r = parties_.Current();
    StepOutcome deleted = Quietly([&] { return parties_.Delete(r); });
    // A question from the first call is put with Cancel as the default, and only OK runs the
    // delete again, confirmed. With no question, the first outcome stands. Both calls act on the
    // row current before either.
    const bool stored = !deleted.question.empty();
    if (stored && ui::Ask(Q(deleted.question), ui::Buttons::OkCancel, ui::Answer::Cancel, this) != ui::Answer::Ok)
        return;
    if (stored) deleted = Quietly([&] { return parties_.Delete(r, true); });
    if (Tell(deleted) || !deleted) return;
    ShowCurrent();
    if (stored) grid_->setFocus();
}

void PartyRegisterDialog::OnData()
{
    const auto entered = Run([this](Pending pending) { return parties_.EnterData(pending); });
    if (!entered || entered->kind == StepOutcome::Kind::Refused) return;
    Tell(*entered);
    if (*entered) ShowCurrent();
}

void PartyRegisterDialog::CurrentRowChanged(int current)
{
    // Moves the dialog makes itself, or that come while a question is open, are ignored.
    if (moving_) return;
    const auto moved = Run([&](Pending pending) { return parties_.MoveTo(current, pending); });
    // After a message the cursor is set to the register's current row again; otherwise only the
    // fields are refilled.
    if (moved && Tell(*moved)) ShowCurrent();
    else if (moved) FillFields();
}

void PartyRegisterDialog::reject()
{
    const auto saved = Run([this](Pending pending) { return parties_.SaveAll(pending); });
    if (!saved) return;
    // As the journal: the window and its edits stay unless the user says so.
    if (!*saved && !MayCloseWithoutSaving(Q(saved->said) + "\n" + "保存せずに閉じますか？", Q(saved->said), this))
        return ShowCurrent();
    QDialog::reject();
}

// The step first runs with no answer, and a step with no question is done then. Otherwise the
// question is put with Yes as the default, moving_ held while it is open. Yes, No and Cancel
// become Register, Drop and GoBack for the second run. answered_ is set for that run so
// ShowSettled, through BusyTold, can show the answer's effect before long work. If AddPending
// still holds, the outcome is told here, and nullopt tells the caller to stop.
std::optional<StepOutcome> PartyRegisterDialog::Run(const std::function<StepOutcome(Pending)>& step)
{
    const StepOutcome asked = Quietly([&] { return step(std::nullopt); });
    if (asked.question.empty()) return asked;
    const ui::Answer a = [&] {
        const QScopedValueRollback quiet(moving_, true);
        return ui::Ask(Q(asked.question), ui::Buttons::YesNoCancel, ui::Answer::Yes, this);
    }();
    using Said = PartyRegister::PendingAnswer;
    answered_ = a == ui::Answer::Yes ? Said::Register : a == ui::Answer::No ? Said::Drop : Said::GoBack;
    const StepOutcome outcome = Quietly([&] { return step(answered_); });
    ShowSettled();
    answered_.reset();
    if (!parties_.AddPending()) return outcome;
    Tell(outcome);
    return std::nullopt;
}

// Acts only during Run's second call; after a Register answer that left nothing pending, focus
// goes to the grid.
void PartyRegisterDialog::ShowSettled()
{
    if (!answered_) return;
    ShowCurrent();
    if (*answered_ == PartyRegister::PendingAnswer::Register && !parties_.AddPending()) grid_->setFocus();
}

// A successful step of Information tone is not shown, while a failure or a warning is. A failed
// step naming a field puts the focus there; callers stop when this returns true.
bool PartyRegisterDialog::Tell(const StepOutcome& outcome, ui::Icon icon)
{
    // What a step done says is its status line, unless it warns.
    const bool told = !outcome.said.empty() && (!outcome || outcome.tone != StepOutcome::Tone::Information);
    if (told) ui::CurrentPrompt().Ask({.text = Q(outcome.said), .icon = icon, .parent = this});
    if (outcome.field >= 0 && !outcome) fields_[size_t(outcome.field)]->setFocus();
    return told;
}

// Gives an IME hint as the search value or the name field gains focus; the event always goes on to
// the base filter.
bool PartyRegisterDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == Control<QLineEdit>("txOya"))
        PartyRegister::HintIme(ui::WidgetHandle(grid_), parties_.SearchIme(Control<QComboBox>("CmbKensaku")->currentText().toStdString()));
    else if (event->type() == QEvent::FocusIn && watched == fields_[kName])
        PartyRegister::HintIme(ui::WidgetHandle(fields_[kName]), PartyRegister::NameIme());
    return QDialog::eventFilter(watched, event);
}

// Both flags return to their previous values when the step returns or throws, so a ShowCurrent run
// during the step through BusyTold leaves them set.
StepOutcome PartyRegisterDialog::Quietly(const std::function<StepOutcome()>& step)
{
    const QScopedValueRollback quietMoves(moving_, true), quietCells(filling_, true);
    return step();
}

// A column of -1 keeps the grid's current column, or 0 with none; a register row of -1 clears the
// grid's cursor. moving_ keeps setCurrentIndex from calling MoveTo.
void PartyRegisterDialog::ShowCurrent(int column)
{
    {
        const QScopedValueRollback quiet(moving_, true);
        const int row = parties_.Current();
        if (row >= 0 && column < 0) column = grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 0;
        grid_->setCurrentIndex(row >= 0 ? model_.index(row, column) : QModelIndex());
    }
    FillFields();
}

void PartyRegisterDialog::FillFields()
{
    const QScopedValueRollback quiet(filling_, true);
    for (int c = 0; c < kPartyColumnCount; ++c)
        if (fields_[size_t(c)]) fields_[size_t(c)]->setText(Q(parties_.FieldText(c)));
    Control<QComboBox>("Cmb〆日")->setCurrentText(Q(parties_.FieldText(kClosingDay)));
    // Rows are shown 1-based; with no current row (-1) the panel shows 0.
    Control<QLabel>("Data2")->setText(QString("ﾚｺｰﾄﾞ: %1").arg(parties_.Current() + 1));
}

} // namespace nv
