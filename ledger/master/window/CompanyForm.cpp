/*
 * Builds and runs the own-company settings dialog over a CompanyEditor. The controls come from the
 * two FormControl tables and the four option groups, and Take files each made widget into the
 * form's arrays by its field number. Connect forwards every edit to the editor, and ShowValues
 * pushes the editor's values back into the controls while filling_ is set, so those writes are not
 * sent back as edits. On the first show, NoteDatabase looks at the books, disables the writing
 * controls when the books are read-only and may run a carry-forward. Closing saves first and, if
 * the save fails, asks before closing anyway.
 */
#include "ledger/master/window/CompanyForm.h"

#include "ledger/common/ShownFailure.h"
#include "ledger/master/window/CloseUnsaved.h"
#include "ledger/master/window/ItemNameForm.h"
#include "ledger/master/window/OutcomePrompt.h"
#include "platform/core/Failure.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/WorkArea.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include <vector>

namespace nv {

namespace {

// Turns a UTF-8 std::string into a QString for the widgets.
QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

using K = FormControl::Kind;
// These are indexes into the areas array handed to BuildControls with each table. kClosing shares
// 0 with kGrid because the grid table gets {grid} and the lower table gets {closingRow, top,
// closeRow}.
enum Area { kGrid, kClosing = 0, kTop, kCloseRow };

// The grid of text boxes and labels, in the order a person tabs through it.
// A field is txtFields(field) or, on a label, Label2(field).
const FormControl kGridControls[] = {
    {K::Text, {}, -1, "氏名", kGrid, 0, 0}, {K::Field, "txtFields(8)", -1, {}, kGrid, 0, 1, 8, 0, 6},
    {K::Text, {}, -1, "ふりがな ", kGrid, 1, 0}, {K::Field, "txtFields(5)", -1, {}, kGrid, 1, 1, 5, 0, 6},
    {K::Text, {}, -1, "〒", kGrid, 2, 0}, {K::Field, "txtFields(2)", -1, {}, kGrid, 2, 1, 2, 0, 6},
    {K::Text, {}, -1, "住所", kGrid, 3, 0}, {K::Field, "txtFields(7)", -1, {}, kGrid, 3, 1, 7, 0, 6},
    {K::Text, {}, -1, "氏名(帳票での)", kGrid, 4, 0}, {K::Field, "txtFields(9)", -1, {}, kGrid, 4, 1, 9, 0, 6},
    {K::Text, {}, -1, "電話", kGrid, 5, 0}, {K::Field, "txtFields(3)", -1, {}, kGrid, 5, 1, 3, 0, 6},
    {K::Text, {}, -1, "ＦＡＸ", kGrid, 6, 0}, {K::Field, "txtFields(4)", -1, {}, kGrid, 6, 1, 4, 0, 6},
    {K::Text, {}, -1, "事業年度（期首日付）", kGrid, 7, 0}, {K::Field, "txtFields(0)", -1, {}, kGrid, 7, 1, 0},
    {K::Text, {}, -1, "年", kGrid, 7, 2}, {K::Field, "txtFields(6)", -1, {}, kGrid, 7, 3, 6},
    {K::Text, {}, -1, "月", kGrid, 7, 4}, {K::Field, "txtFields(1)", -1, {}, kGrid, 7, 5, 1},
    {K::Text, {}, -1, "日", kGrid, 7, 6},
    {K::Text, {}, -1, "事業年度（期末日付）", kGrid, 8, 0}, {K::Text, "Label2(2)", -1, {}, kGrid, 8, 1, 2},
    {K::Text, {}, -1, "年", kGrid, 8, 2}, {K::Text, "Label2(0)", -1, {}, kGrid, 8, 3, 0},
    {K::Text, {}, -1, "月", kGrid, 8, 4}, {K::Text, "Label2(1)", -1, {}, kGrid, 8, 5, 1},
    {K::Text, {}, -1, "日", kGrid, 8, 6},
    {K::Text, {}, -1, "第", kGrid, 9, 0}, {K::Field, "txtFields(11)", -1, {}, kGrid, 9, 1, 11},
    {K::Text, {}, -1, "期", kGrid, 9, 2}, {K::Text, {}, -1, "　税率", kGrid, 9, 3},
    {K::Field, "txtFields(12)", -1, {}, kGrid, 9, 4, 12}, {K::Text, {}, -1, "％", kGrid, 9, 5},
};

// One radio pair: the group box caption, the object-name stem, and the captions of button 0 and
// button 1.
struct OptionGroup { const char *frame, *name, *first, *second; };
// There are exactly four groups, and the loops in BuildOptions, Connect and ShowValues, as well as
// options_, are all sized for four.
constexpr OptionGroup kOptionGroups[] = {{"事業形態", "Opt個人", "　　　　　　　個人", "　　　　　　　法人"},
                                         {"消費税処理", "Opt課税事業者", "　　課税事業者", "　　免税事業者"},
                                         {"集計表", "Opti集計表縦", "　　縦書き", "　　横書き"},
                                         {"ディスプレイ解像度の変更", "Opti解像度", "　　８００Ｘ６００", "　　変更なし"}};

// Below the options: the closing days, the buttons with the notes under
// them, and 閉じる, which stays in sight below the page when it scrolls.
const FormControl kLowerControls[] = {
    {K::Text, {}, -1, "仕入〆切期日", kClosing, 0, 0}, {K::TextCombo, "Cmb〆日(0)", -1, {}, kClosing, 0, 0, 0},
    {K::Text, {}, -1, "売上〆切期日", kClosing, 0, 0}, {K::TextCombo, "Cmb〆日(1)", -1, {}, kClosing, 0, 0, 1},
    {K::Button, "Command1", -1, "繰越の計算(&C)", kTop, 0, 0},
    {K::Text, "Label3(3)", -1, "事業年度を変更してからクリックすると、新事業年度の繰越金額を元帳へ自動記入します。"
                                "元帳にデータがあると自動記入しません。元帳の１行目は繰越金額です。"
                                "元帳の繰越金額を手動で変更する場合は、品名を前期繰越金額に変更してください。"
                                "前事業年度の元帳にデータがない取引先は、登録されている繰越金額のままです。", kTop, 0, 0},
    {K::Button, "Command2", -1, "品名の登録(&R)", kTop, 0, 0},
    {K::Text, "Label3(1)", -1, "元帳入力に必要な品名を登録します。", kTop, 0, 0},
    {K::Text, "Label3(4)", -1, "DB : データベースファイル", kTop, 0, 0},
    {K::Button, "cmdClose", -1, "閉じる(&C)", kCloseRow, 0, 0},
};

} // namespace

// Open's notice is kept for the caller to show. Connect runs last, so nothing that Build or
// ShowValues does to the controls reaches a handler.
CompanyForm::CompanyForm(ModuleGlobal& g, QWidget* parent) : QDialog(parent), editor_(g, *this)
{
    loadNotice_ = Q(editor_.Open());
    Build();
    ShowValues();
    Connect();
}

// Only panel 1 exists; any other panel number, or a call made before Build creates stt1_, is
// ignored.
void CompanyForm::SetPanelText(int panel, const std::string& text)
{
    if (panel == 1 && stt1_) stt1_->showMessage(Q(text));
}

void CompanyForm::Build()
{
    setObjectName("F1_自社登録");
    setWindowTitle("自社登録");
    ui::KeepOpenOnEscape(this);
    QVBoxLayout* outer = BuildMenu();
    auto* top = new QVBoxLayout;
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    // The grid table's rows all use kGrid (0), which here is this grid layout.
    QLayout* const gridArea[] = {grid};
    Take(kGridControls, BuildControls(this, kGridControls, gridArea, false));
    BuildOptions(top);
    auto* closingRow = new QHBoxLayout;
    top->addLayout(closingRow);
    auto* closeRow = new QVBoxLayout;
    // The order must match the area values: kClosing 0 is closingRow, kTop 1 is top, and kCloseRow
    // 2 is closeRow.
    QLayout* const lowerAreas[] = {closingRow, top, closeRow};
    Take(kLowerControls, BuildControls(this, kLowerControls, lowerAreas, false));
    // Each closing-day box lists only the offered words. Its inner line edit also gets the filter,
    // so pressing Enter while typing moves focus on.
    for (QComboBox* c : closing_) {
        for (const ClosingDayWord& w : kClosingDayWords)
            if (w.Offered) c->addItem(w.Word);
        c->lineEdit()->installEventFilter(this);
    }
    // Each box takes no more than its item holds.
    for (const CompanyTextField& f : kCompanyTextFields) fields_[f.Index]->setMaxLength(int(f.Width));
    // These are found by the object names from the table; Make leaves a name as it is when the
    // row's index is -1.
    command1_ = findChild<QPushButton*>("Command1");
    command2_ = findChild<QPushButton*>("Command2");
    cmdClose_ = findChild<QPushButton*>("cmdClose");
    // On a small screen the controls scroll; 閉じる and the status line stay
    // in sight below them.
    outer->addWidget(new ui::ScrollingPage(top, this), 1);
    // The outer layout has no margins, so the close row gets the style's left margin on both sides
    // and half of it below.
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    closeRow->setContentsMargins(margin, 0, margin, margin / 2);
    outer->addLayout(closeRow);
    stt1_ = new QStatusBar(this);
    stt1_->setObjectName("stt1");
    outer->addWidget(stt1_);
}

QVBoxLayout* CompanyForm::BuildMenu()
{
    // The outer layout has zero margins, so the menu bar and status bar reach the edges; only the
    // close row gets margins back, in Build.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu("ファイル(&F)");
    file->setObjectName("mnuFmain");
    fileItems_[0] = file->addAction(
        "DBの選択 : 選択しない場合は、補助簿DBが選択されています。サンプル補助簿DBには入力例があります。");
    fileItems_[1] = file->addAction("DB名の変更 :  DB名を変更します。元のDBは依然の名前でそのまま残ります.");
    fileItems_[0]->setObjectName("mnuFILE(0)");
    fileItems_[1]->setObjectName("mnuFILE(1)");
    outer->setMenuBar(menuBar);
    return outer;
}

// The controls made from a table, each where the view keeps it; Enter
// moves on from the boxes.
void CompanyForm::Take(std::span<const FormControl> table, const std::vector<QWidget*>& made)
{
    // made runs parallel to table, so made[i] came from table[i]. A field number must fit its
    // target array: 13 slots in fields_, 2 in closing_ and 3 in endLabels_.
    for (size_t i = 0; i < made.size(); ++i) {
        const FormControl& c = table[i];
        if (c.kind == K::Field) fields_[size_t(c.field)] = static_cast<QLineEdit*>(made[i]);
        else if (c.kind == K::TextCombo) closing_[size_t(c.field)] = static_cast<QComboBox*>(made[i]);
        else if (c.kind == K::Text && c.field >= 0) endLabels_[size_t(c.field)] = static_cast<QLabel*>(made[i]);
        else if (c.kind == K::Text && c.area == kTop) static_cast<QLabel*>(made[i])->setWordWrap(true);
        // Boxes and closing combos get the filter that turns Enter into moving to the next
        // control.
        if (c.kind == K::Field || c.kind == K::TextCombo) made[i]->installEventFilter(this);
    }
}

void CompanyForm::BuildOptions(QVBoxLayout* top)
{
    auto* optionRow = new QHBoxLayout;
    for (int gi = 0; gi < 4; ++gi) {
        auto* box = new QGroupBox(kOptionGroups[gi].frame, this);
        auto* v = new QVBoxLayout(box);
        for (int k = 0; k < 2; ++k) {
            auto* r = new QRadioButton(k ? kOptionGroups[gi].second : kOptionGroups[gi].first, box);
            // Names are the stem with (0) or (1), so the first button of the first group is
            // Opt個人(0).
            r->setObjectName(QString("%1(%2)").arg(kOptionGroups[gi].name).arg(k));
            options_[gi][k] = r;
            v->addWidget(r);
        }
        optionRow->addWidget(box);
    }
    top->addLayout(optionRow);
}

// Every edit goes to the editor; the end labels show what it makes of a
// start.
void CompanyForm::Connect()
{
    connect(fileItems_[0], &QAction::triggered, this, &CompanyForm::ChooseDatabase);
    connect(fileItems_[1], &QAction::triggered, this, &CompanyForm::CopyDatabase);
    connect(command1_, &QPushButton::clicked, this, &CompanyForm::CarryForwardNow);
    // The item-name screen works on the editor's open database. A Failure while loading or running
    // it is shown as an error, and this screen stays open.
    connect(command2_, &QPushButton::clicked, this, [this] {
        try {
            ItemNameForm form(editor_.Db(), this);
            if (form.Load()) form.exec();
        } catch (const Failure& e) {
            ui::Error(Q(ShownFailure("Company", e)), this);
        }
    });
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::close);
    // fields_ has a null slot, index 10, so slots without a box are skipped.
    for (int i = 0; i < int(fields_.size()); ++i)
        if (fields_[i]) connect(fields_[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            // The handler does nothing while ShowValues fills the boxes; otherwise every change
            // reaches the editor and the end labels are redrawn.
            if (filling_) return;
            editor_.SetField(i, text.toStdString());
            ShowEndLabels();
        });
    // Only button 0 of each pair is watched: toggled fires when the choice moves either way, and
    // on is true exactly when button 0 becomes the chosen one.
    for (int g = 0; g < 4; ++g)
        connect(options_[g][0], &QRadioButton::toggled, this, [this, g](bool on) {
            if (!filling_) editor_.SetOption(g, on);
        });
    // Both picking from the list and typing send the combo's current text to the editor.
    for (int i = 0; i < 2; ++i) {
        auto forward = [this, i] {
            if (!filling_) editor_.SetClosingDay(i, closing_[i]->currentText().toStdString());
        };
        connect(closing_[i], &QComboBox::currentTextChanged, this, forward);
        connect(closing_[i], &QComboBox::editTextChanged, this, forward);
    }
}

void CompanyForm::ShowValues()
{
    const CompanyValues& v = editor_.Values();
    // filling_ holds the handlers back while the controls take the editor's values, so a
    // half-filled form is never sent back as edits.
    filling_ = true;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i]) fields_[i]->setText(Q(v.Fields[i]));
    // FirstOption true checks button 0 and false checks button 1; the group's exclusivity clears
    // the other button.
    for (int g = 0; g < 4; ++g) options_[g][v.FirstOption[g] ? 0 : 1]->setChecked(true);
    for (int i = 0; i < 2; ++i) closing_[i]->setEditText(Q(v.ClosingDays[i]));
    filling_ = false;
    ShowEndLabels();
    // A box keeps no more than it holds: the editor reads what it shows.
    for (const CompanyTextField& f : kCompanyTextFields)
        editor_.SetField(f.Index, fields_[f.Index]->text().toStdString());
}

void CompanyForm::ShowEndLabels()
{
    // Each of the three labels shows the editor's EndLabels entry at the same position.
    for (size_t i = 0; i < endLabels_.size(); ++i) endLabels_[i]->setText(Q(editor_.Values().EndLabels[i]));
}

void CompanyForm::showEvent(QShowEvent* e)
{
    // The books are looked at only on the first show, after the base class has shown the window,
    // so any message appears over a visible screen.
    QDialog::showEvent(e);
    if (databaseNoted_) return;
    databaseNoted_ = true;
    NoteDatabase();
}

// Books that take no writes are said once, as the screen opens, and nothing
// that would write into them can be started; the menu still chooses other
// books, which are looked at again.
void CompanyForm::NoteDatabase()
{
    const BooksLook look = editor_.LookAtBooks();
    if (!look.ReadOnlyNotice.empty()) ui::Error(Q(look.ReadOnlyNotice), this);
    // These are all the controls that could write: both buttons, both closing days, every box and
    // every radio. The menu stays enabled so that another book can be chosen.
    std::vector<QWidget*> edits{command1_, command2_, closing_[0], closing_[1]};
    edits.insert(edits.end(), fields_.begin(), fields_.end());
    for (const auto& group : options_) edits.insert(edits.end(), group.begin(), group.end());
    for (QWidget* w : edits)
        if (w) w->setEnabled(!look.ReadOnly);   // there is no txtFields(10)
    // When looking at the books changed the values, the controls are filled again.
    if (look.ValuesChanged) ShowValues();
    // When AgreedTo accepts look.Told, Carry(true) runs and its outcome is shown instead;
    // otherwise look.Told itself is shown.
    ShowOutcome(AgreedTo(look.Told, this) ? editor_.Carry(true) : look.Told, this);
}

bool CompanyForm::SaveAll()
{
    // A first Save may come back as a question; if the person agrees, Save(true) runs. A failure
    // keeps its question, or its cause when there is none, in lastFailure_ for the log.
    StepOutcome outcome = editor_.Save();
    if (AgreedTo(outcome, this)) outcome = editor_.Save(true);
    if (!outcome) lastFailure_ = outcome.question.empty() ? outcome.cause : outcome.question;
    return ShowOutcome(outcome, this);
}

void CompanyForm::closeEvent(QCloseEvent* e)
{
    // Nothing could be changed in read-only books.
    if (closingOk_ || editor_.ReadOnly() || SaveAll() ||
        MayCloseWithoutSaving("保存せずに閉じますか？", Q(lastFailure_), this)) {
        closingOk_ = true;
        e->accept();
        QDialog::closeEvent(e);
    } else {
        // Ignoring the event keeps the window open with its edits.
        e->ignore();
    }
}

void CompanyForm::reject()
{
    // Escape goes through close(), so the save and its questions run; once the close is allowed,
    // the base reject finishes the dialog.
    if (closingOk_) QDialog::reject();
    else close();
}

void CompanyForm::CarryForwardNow()
{
    // This follows the same pattern as SaveAll: a first try, then Carry(true) if the person agrees
    // to its question.
    StepOutcome outcome = editor_.Carry();
    if (AgreedTo(outcome, this)) outcome = editor_.Carry(true);
    ShowOutcome(outcome, this);
}

// The file the person picks in the data folder; nullopt when cancelled.
std::optional<std::string> CompanyForm::AskFile(ui::FileMode mode)
{
    // The chooser proposes the editor's AppPath and offers only .MDB files; the chosen path comes
    // back as a UTF-8 std::string.
    const auto chosen = ui::CurrentPrompt().ChooseFile({.mode = mode,
                                                        .proposed = Q(editor_.AppPath()),
                                                        .filters = {"データベース名(*.MDB) | *.MDB"},
                                                        .parent = this});
    return chosen ? std::optional<std::string>(chosen->toStdString()) : std::nullopt;
}

void CompanyForm::ChooseDatabase()
{
    // A cancelled choice passes nullopt to the editor. NoteDatabase runs only when ShowOutcome
    // reports success, so a newly chosen book is looked at again.
    if (ShowOutcome(editor_.ChooseDatabase(AskFile(ui::FileMode::Open)), this)) NoteDatabase();
}

void CompanyForm::CopyDatabase()
{
    // When the copy succeeds, the copied book is looked at again, in the same way as a chosen one.
    if (ShowOutcome(editor_.CopyDatabase(AskFile(ui::FileMode::Save)), this)) NoteDatabase();
}

bool CompanyForm::eventFilter(QObject* o, QEvent* e)
{
    // Only the boxes and combo line edits given the filter in Take and Build come here. Return or
    // Enter moves focus to the next control and is consumed; every other event passes on.
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace nv
