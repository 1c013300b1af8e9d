/*
 * Builds the register window from the kControls table and binds the grid, through model_, to the
 * register held in parties_; then it wires fields, buttons, the grid's cursor and the model's
 * signals to the register. Two flags are shared with the actions: moving_ keeps cursor moves made
 * by this class from being handled as the person's, and filling_ keeps fields filled from the
 * register from being written back to it. Quietly sets both around each register step, and
 * ShowCurrent and FillFields then copy the register's current row and values back into the grid
 * and fields. Open must follow construction before the books or rows are used.
 */
#include "ledger/master/PartyRegisterDialog.h"

#include "ledger/master/ControlTable.h"
#include "platform/ui/DesignUnits.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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

using K = FormControl::Kind;
// These values index the areas array built in BuildForm, so their order must match the order of
// the layouts listed there; kAreaCount sizes that array.
enum Area { kForm, kSearch, kButtons, kFoot, kAreaCount };

// The form in the order of its tab stops. Captions and names that differ
// give the supplier's first, then the customer's.
const FormControl kControls[] = {
    // The party's fields in the form's rows: captions, fields, their stars.
    {K::Caption, "lblLabels", 0, {"氏名", "氏名　"}, kForm, 0, 0},
    {K::Field, "txtFields", 0, {}, kForm, 0, 1, kName, 6132, 4},
    {K::Star, "Label3", 0, {}, kForm, 0, 5, -1, 0, 1, Qt::AlignLeft},
    {K::Caption, "lblLabels", 1, {"ふりがな", "ふりがな　 "}, kForm, 1, 0},
    {K::Field, "txtFields", 1, {}, kForm, 1, 1, kKana, 2652},
    {K::Star, "Label3", 2, {}, kForm, 1, 2, -1, 0, 1, Qt::AlignLeft},
    {K::Caption, "lblLabels", 8,
     {"検索キー（ふりがなの１文字目半角ｶﾀｶﾅ） ", "検索キー（ふりがなの１文字目半角ｶﾀｶﾅ）* "}, kForm, 1, 3, -1, 0, 2},
    {K::Field, "txtFields", 8, {}, kForm, 1, 5, kSearchKey, 372},
    {K::Star, "Label3", 3, {}, kForm, 1, 5},
    {K::Spring, {}, -1, {}, kForm, 1, 5},
    {K::Caption, "lblLabels", 7, "〒", kForm, 2, 0},
    {K::Field, "txtFields", 2, {}, kForm, 2, 1, kPostCode, 972, 4},
    {K::Caption, "lblLabels", 2, "住所", kForm, 2, 1},
    {K::Field, "txtFields", 7, {}, kForm, 2, 1, kAddress, 5412, 1, {}, 1},
    {K::Caption, "lblLabels", 3, "電話", kForm, 3, 0},
    {K::Field, "txtFields", 3, {}, kForm, 3, 1, kPhone, 1695},
    {K::Caption, "lblLabels", 6, {"Ｎｏ．", "Ｎｏ．*"}, kForm, 3, 3},
    {K::Field, "txtFields", 6, {}, kForm, 3, 4, kPartyNo, 1695},
    {K::Star, "Label3", 1, {}, kForm, 3, 5},
    {K::Text, "Label4", 1, "（数字）", kForm, 3, 5},
    {K::Spring, {}, -1, {}, kForm, 3, 5},
    {K::Caption, "lblLabels", 4, "ＦＡＸ", kForm, 4, 0},
    {K::Field, "txtFields", 4, {}, kForm, 4, 1, kFax, 1695},
    {K::Caption, "lblLabels", 11, "登録時繰越金額", kForm, 4, 3, -1, 0, 1, {}, 0, {"品名が前期残高で元帳に挿入", nullptr}},
    {K::Field, "txtFields", 9, {}, kForm, 4, 4, kCarryForward, 1695},
    {K::Star, "Label3", 4, {}, kForm, 4, 5, -1, 0, 1, Qt::AlignLeft},
    {K::Caption, "lblLabels", 10, "支払定日", kForm, 5, 0},
    {K::Field, "txtFields", 11, {}, kForm, 5, 1, kPaymentDay, 1680},
    {K::Caption, "lblLabels", 9, "請求期日", kForm, 5, 3},
    {K::Field, "txtFields", 10, {}, kForm, 5, 4, kBillingDay, 1695},
    {K::Caption, "lblLabels", 5, "〆切期日", kForm, 6, 0},
    // A party closes on the company's day, which only 自社登録 sets.
    {K::TextCombo, "Cmb〆日", -1, {}, kForm, 6, 1, kClosingDay, 1692, 1, {}, 0, "〆切期日は自社登録で入力してください。"},
    {K::Text, "Label2", 0, "〆切期日は自社登録で入力してください。", kForm, 6, 2, -1, 0, 4},
    // The search: captions above their controls, the legend, the button.
    {K::Text, {}, -1, "検索対象", kSearch, 0, 0},
    {K::Combo, "CmbKensaku", -1, {}, kSearch, 1, 0, -1, 1092},
    {K::Text, {}, -1, "検索式", kSearch, 0, 1},
    {K::Combo, "CmbShiki", -1, {}, kSearch, 1, 1, -1, 852, 1, {}, 0, "Like：検索値が部分的に含まれていれば検索"},
    {K::Text, {}, -1, "検索値 ", kSearch, 0, 2},
    {K::Field, "txOya", -1, {}, kSearch, 1, 2, -1, 975},
    {K::Text, {}, -1, "検索結果のソート", kSearch, 0, 3},
    {K::Combo, "CmbSort", -1, {}, kSearch, 1, 3, -1, 1092},
    {K::Star, "Label3", 5, {}, kSearch, 0, 5},
    {K::Text, "Label2", 1, "は登録時に入力が必要です。", kSearch, 0, 5},
    {K::Button, "CmdKensaku", -1, "検索開始(&S)", kSearch, 0, 6, -1, 1212, 1, Qt::AlignBottom, 0, {}, 375, 2},
    // The buttons, and below them the record panel and the note.
    {K::Button, "cmdAdd", -1, "追加(&A)", kButtons, 0, 0, -1, 972, 1, {}, 0, {}, 375},
    {K::Button, {"cmdTouroku", "cmdUpdate"}, -1, "登録(&R)", kButtons, 0, 1, -1, 972, 1, {}, 0, {}, 375},
    {K::Button, "cmdDelete", -1, "削除(&D)", kButtons, 0, 2, -1, 972, 1, {}, 0, {}, 375},
    {K::Button, "cmdData", -1, "データ入力(&I)", kButtons, 0, 3, -1, 1572, 1, {}, 0, {}, 375},
    {K::Spring, {}, -1, {}, kButtons, 0, 4},
    {K::Button, "cmdClose", -1, "閉じる(&C)", kButtons, 0, 5, -1, 1092, 1, {}, 0, {}, 375},
    {K::Panel, "Data2", -1, "Data2 ", kFoot, 0, 0, -1, 2412},
    {K::Text, "Label4", 0, "注　登録は追加をクリックしてからです。", kFoot, 0, 1},
    {K::Spring, {}, -1, {}, kFoot, 0, 2},
};

} // namespace

// Only the widgets are built here; the books are opened and the rows read later, when Open is
// called.
PartyRegisterDialog::PartyRegisterDialog(JournalSide side, std::string appFolder, CompanySettings settings,
                                         QWidget* parent)
    : QDialog(parent), parties_(side, std::move(appFolder), std::move(settings)), model_(parties_)
{
    BuildForm();
}

void PartyRegisterDialog::BuildForm()
{
    // The side decides the window's object name and is passed to BuildControls, which picks
    // between the paired captions and names in kControls.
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
    // Each control's area value indexes this array, so the layouts must stay in the Area enum's
    // order.
    QLayout* const areas[kAreaCount] = {form, search, buttons, foot};
    const std::vector<QWidget*> made = BuildControls(this, kControls, areas, sales);
    // made is indexed in step with kControls, which lets each field control with a column be
    // matched to its widget.
    for (size_t i = 0; i < made.size(); ++i) {
        const int column = kControls[i].field;
        // textEdited fires only for typing, not for setText, so fields filled by FillFields do not
        // come back through FieldEdited.
        if (kControls[i].kind == K::Field && column >= 0)
            connect(static_cast<QLineEdit*>(made[i]), &QLineEdit::textEdited, this,
                    [this, column](const QString& t) { FieldEdited(column, t); });
    }
    PrepareControls();
    form->setColumnStretch(1, 1);
    form->setColumnStretch(4, 1);
    form->setColumnMinimumWidth(2, ui::DesignPixels(this, 300));
    search->setColumnStretch(4, 1);

    grid_ = new QTableView(this);
    grid_->setObjectName("DBGrid1");
    grid_->setMinimumSize(ui::DesignPixels(this, 8292), ui::DesignPixels(this, 2052));
    grid_->setModel(&model_);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are at least 18 pixels high, or the font's height plus 6 when that is larger.
    grid_->verticalHeader()->setDefaultSectionSize(std::max(18, grid_->fontMetrics().height() + 6));
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName("stt1");
    statusBar_->setSizeGripEnabled(false);
    panel1_ = new QLabel(statusBar_);
    statusBar_->addWidget(panel1_, 1);

    auto* top = new QVBoxLayout(this);
    // The outer layout loses its margins so the status bar runs to the window's edges, while the
    // body keeps the default margins.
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
    top->addWidget(statusBar_);
    // This runs after grid_ is created, because it connects to the grid's selection model.
    ConnectControls();
    // The drawn size, or more when the font needs it.
    resize(QSize(ui::DesignPixels(this, 8745), ui::DesignPixels(this, 6675)).expandedTo(sizeHint()));
}

void PartyRegisterDialog::PrepareControls()
{
    // Two full-width characters show in the one-character search key.
    Field(8)->setFixedWidth(std::max(ui::DesignPixels(this, 372), Field(8)->fontMetrics().horizontalAdvance("ｶﾀｶ") + 8));
    // The box shows what the row holds (any text as it stands), which is
    // what the summaries use, and takes no choice.
    for (const ClosingDayWord& w : kClosingDayWords)
        if (w.Offered) Control<QComboBox>("Cmb〆日")->addItem(w.Word);
    // The box starts disabled; WarnAndMakeReadOnly disables it again for a read-only register, so
    // it is never enabled here.
    Control<QComboBox>("Cmb〆日")->setEnabled(false);
    // The operators are added in kSearchOperators' order; Open then selects "Like" by its text.
    for (const char* o : kSearchOperators) Control<QComboBox>("CmbShiki")->addItem(o);
}

void PartyRegisterDialog::ConnectControls()
{
    // Enter goes on to the next field in the form's order.
    for (int i = 0; i < kFieldCount; ++i)
        if (QLineEdit* e = Field(i))
            connect(e, &QLineEdit::returnPressed, this,
                    [this, i] { Field(NextInArray(kControls, "txtFields", i))->setFocus(); });
    // eventFilter uses these two filters to send Enter in the search value to the search button
    // and to set the IME when either field gets focus.
    Field(0)->installEventFilter(this);
    Control<QLineEdit>("txOya")->installEventFilter(this);
    // activated fires only when the person picks an entry, so setting the combo from code keeps
    // the value; the value is cleared unless 親番 is picked, matching KeepsSearchValue.
    connect(Control<QComboBox>("CmbKensaku"), &QComboBox::activated, this, [this] {
        if (Control<QComboBox>("CmbKensaku")->currentText() != "親番") Control<QLineEdit>("txOya")->clear();
    });
    const std::pair<QPushButton*, void (PartyRegisterDialog::*)()> kClicks[] = {
        {Control("CmdKensaku"), &PartyRegisterDialog::OnSearch}, {Control("cmdAdd"), &PartyRegisterDialog::OnAdd},
        {RegisterButton(), &PartyRegisterDialog::OnRegister}, {Control("cmdDelete"), &PartyRegisterDialog::OnDelete},
        {Control("cmdData"), &PartyRegisterDialog::OnData}};
    for (const auto& [button, onClick] : kClicks) connect(button, &QPushButton::clicked, this, onClick);
    // The close button goes through reject, so the party being added is settled and edited rows
    // are saved before the window closes.
    connect(Control("cmdClose"), &QPushButton::clicked, this, &PartyRegisterDialog::reject);
    // An invalid index gives row -1, which CurrentRowChanged passes on as having no row.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur, const QModelIndex& prev) { CurrentRowChanged(cur.row(), prev.row()); });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentColumnChanged, this, [this](const QModelIndex& cur) {
        ChangeIme(grid_, PartyRegister::ColumnIme(cur.column()));
    });
    // The columns are fitted again after each reload, and the model's status text goes straight to
    // the status panel.
    connect(&model_, &PartyGridModel::Reloaded, this, &PartyRegisterDialog::FitColumnsToValues);
    connect(&model_, &PartyGridModel::StatusTold, panel1_, &QLabel::setText);
    // A change to the current row's cells refreshes the form, except while filling_ is set, so a
    // change made by a field edit or a quiet step does not rewrite the fields.
    connect(&model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& tl) {
        if (!filling_ && tl.row() == grid_->currentIndex().row()) FillFields();
    });
}

void PartyRegisterDialog::sRegisterGridColumns()
{
    // A zero means the column has no drawn width; it is left as the view sizes it.
    const std::array<int, kPartyColumnCount> twips = model_.DrawnCaptions();
    for (int c = 0; c < kPartyColumnCount; ++c) {
        if (twips[size_t(c)] == 0) continue;
        drawnWidths_[size_t(c)] = ui::HeaderFitWidth(grid_->horizontalHeader(), model_.Caption(c),
                                                     ui::DesignPixels(grid_, twips[size_t(c)]));
        grid_->setColumnWidth(c, drawnWidths_[size_t(c)]);
    }
}

// A column widens to show its values whole (a postcode, a name), up to
// sixteen full-width characters; a longer value is cut there.
void PartyRegisterDialog::FitColumnsToValues()
{
    const QAbstractItemView* view = grid_;
    // The cap is the width of sixteen full-width hiragana characters; a column is never narrowed
    // below its drawn width. With drawn 80 and cap 224, a size hint of 300 gives 224, 50 gives 80,
    // and 150 gives 150.
    const int widest = grid_->fontMetrics().horizontalAdvance(QString(16, QChar(0x3042)));
    for (int c = 0; c < kPartyColumnCount; ++c) {
        const int drawn = drawnWidths_[size_t(c)];
        if (drawn > 0) grid_->setColumnWidth(c, std::clamp(view->sizeHintForColumn(c), drawn, std::max(drawn, widest)));
    }
}

StepOutcome PartyRegisterDialog::Quietly(const std::function<StepOutcome()>& step)
{
    // While the step runs, the grid's cursor moves and cell changes caused by the register are not
    // handled as the person's own moves or edits.
    moving_ = filling_ = true;
    StepOutcome outcome = step();
    moving_ = filling_ = false;
    return outcome;
}

void PartyRegisterDialog::ShowCurrent(int column)
{
    // The cursor is set without CurrentRowChanged reacting to it, so FillFields is called here
    // instead. The column kept is the grid's current one, or 0 when there is none, unless a column
    // is given.
    moving_ = true;
    const int row = parties_.Current();
    if (row >= 0) {
        if (column < 0) column = grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 0;
        grid_->setCurrentIndex(model_.index(row, column));
    } else {
        grid_->setCurrentIndex({});
    }
    moving_ = false;
    FillFields();
}

QPushButton* PartyRegisterDialog::RegisterButton() const
{
    // The supplier's register uses cmdTouroku and the customer's uses cmdUpdate, the two names
    // given to the one 登録 button in kControls.
    return Control(parties_.Side() == JournalSide::Sales ? "cmdUpdate" : "cmdTouroku");
}

void PartyRegisterDialog::FillFields()
{
    // With no row current, the record panel shows 0, since it shows Current() + 1.
    filling_ = true;
    for (size_t i = 0; i < std::size(kControls); ++i)
        if (kControls[i].kind == K::Field && kControls[i].field >= 0)
            FieldShowing(kControls[i].field)->setText(Q(parties_.FieldText(kControls[i].field)));
    Control<QComboBox>("Cmb〆日")->setCurrentText(Q(parties_.FieldText(kClosingDay)));
    Control<QLabel>("Data2")->setText(QString("ﾚｺｰﾄﾞ: %1").arg(parties_.Current() + 1));
    filling_ = false;
}

QLineEdit* PartyRegisterDialog::FieldShowing(int column) const
{
    // The first Field control bound to that column is returned; nullptr when none is.
    for (const FormControl& c : kControls)
        if (c.kind == K::Field && c.field == column) return Field(c.index);
    return nullptr;
}

void PartyRegisterDialog::FieldEdited(int column, const QString& text)
{
    if (filling_) return;
    // filling_ is set while the edit is written so that the dataChanged it causes does not refill
    // the form, since setText on the field being typed into would move its text cursor.
    filling_ = true;
    parties_.EditField(column, text.toStdString());
    filling_ = false;
}

bool PartyRegisterDialog::SaveRow(int row)
{
    // On false, callers such as OnSearch stop before going on, and the cursor stays on the row
    // that could not be written.
    const StepOutcome saved = Quietly([&] { return parties_.SaveRow(row); });
    if (!saved) ui::Warn(Q(saved.said), this);
    return bool(saved);
}

} // namespace nv
