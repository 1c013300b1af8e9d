/*
 * Runs the 自社登録 dialog on top of CompanyEditor, which holds every value and rule while this form
 * only lays out widgets and moves text between them and the editor. The constructor has the editor
 * read the settings, builds the controls from the tables below, fills them from the editor's
 * values, and only then connects the edit signals. Each later edit is forwarded to the editor, and
 * the filling_ flag stops that echo while ShowValues writes the editor's values back. The first
 * show looks at the books and locks the edits on read-only ones. Closing saves through the editor,
 * and the form itself is the status bar the carry-forward writes to.
 */
#include "ledger/master/CompanyForm.h"

#include "ledger/common/ShownFailure.h"
#include "ledger/master/CloseUnsaved.h"
#include "ledger/master/ItemNameForm.h"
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

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The grid of text boxes and labels, in the order a person tabs through it.
enum class Kind { Caption, Edit, EndLabel };
// caption: a caption's text; field: txtFields(field) or Label2(field).
struct Control { Kind kind; const char* caption; int row, column, span, field; };
// Each entry makes one widget, in the tab order of creation. For an Edit, field indexes fields_
// (txtFields), and for an EndLabel it indexes endLabels_ (Label2). The start boxes are 0, 6 and 1
// (year, month, day). The end labels are 2, 0 and 1 in the same order, matching the editor's
// EndLabels, where [2] is the year.
constexpr Control kGrid[] = {
    {Kind::Caption, "氏名", 0, 0, 1, -1}, {Kind::Edit, nullptr, 0, 1, 6, 8},
    {Kind::Caption, "ふりがな ", 1, 0, 1, -1}, {Kind::Edit, nullptr, 1, 1, 6, 5},
    {Kind::Caption, "〒", 2, 0, 1, -1}, {Kind::Edit, nullptr, 2, 1, 6, 2},
    {Kind::Caption, "住所", 3, 0, 1, -1}, {Kind::Edit, nullptr, 3, 1, 6, 7},
    {Kind::Caption, "氏名(帳票での)", 4, 0, 1, -1}, {Kind::Edit, nullptr, 4, 1, 6, 9},
    {Kind::Caption, "電話", 5, 0, 1, -1}, {Kind::Edit, nullptr, 5, 1, 6, 3},
    {Kind::Caption, "ＦＡＸ", 6, 0, 1, -1}, {Kind::Edit, nullptr, 6, 1, 6, 4},
    {Kind::Caption, "事業年度（期首日付）", 7, 0, 1, -1}, {Kind::Edit, nullptr, 7, 1, 1, 0},
    {Kind::Caption, "年", 7, 2, 1, -1}, {Kind::Edit, nullptr, 7, 3, 1, 6}, {Kind::Caption, "月", 7, 4, 1, -1},
    {Kind::Edit, nullptr, 7, 5, 1, 1}, {Kind::Caption, "日", 7, 6, 1, -1},
    {Kind::Caption, "事業年度（期末日付）", 8, 0, 1, -1}, {Kind::EndLabel, nullptr, 8, 1, 1, 2},
    {Kind::Caption, "年", 8, 2, 1, -1}, {Kind::EndLabel, nullptr, 8, 3, 1, 0}, {Kind::Caption, "月", 8, 4, 1, -1},
    {Kind::EndLabel, nullptr, 8, 5, 1, 1}, {Kind::Caption, "日", 8, 6, 1, -1},
    {Kind::Caption, "第", 9, 0, 1, -1}, {Kind::Edit, nullptr, 9, 1, 1, 11}, {Kind::Caption, "期", 9, 2, 1, -1},
    {Kind::Caption, "　税率", 9, 3, 1, -1}, {Kind::Edit, nullptr, 9, 4, 1, 12}, {Kind::Caption, "％", 9, 5, 1, -1},
};

struct OptionGroup { const char *frame, *name, *first, *second; };
// name becomes the object name with the button's index, e.g. "Opt個人(0)"; index 0 is the option the
// editor's FirstOption means when true.
constexpr OptionGroup kOptionGroups[] = {{"事業形態", "Opt個人", "　　　　　　　個人", "　　　　　　　法人"},
                                         {"消費税処理", "Opt課税事業者", "　　課税事業者", "　　免税事業者"},
                                         {"集計表", "Opti集計表縦", "　　縦書き", "　　横書き"},
                                         {"ディスプレイ解像度の変更", "Opti解像度", "　　８００Ｘ６００", "　　変更なし"}};

constexpr const char* kClosingCaptions[] = {"仕入〆切期日", "売上〆切期日"};

// The buttons and the notes under them, top to bottom.
struct Note { int index; const char* text; };
// index gives the label's object name, here "Label3(3)".
constexpr Note kCarryNote{3, "事業年度を変更してからクリックすると、新事業年度の繰越金額を元帳へ自動記入します。元帳にデータがあると自動記入しません。"
                             "元帳の１行目は繰越金額です。元帳の繰越金額を手動で変更する場合は、品名を前期繰越金額に変更してください。"
                             "前事業年度の元帳にデータがない取引先は、登録されている繰越金額のままです。"};
constexpr Note kItemNotes[] = {{1, "元帳入力に必要な品名を登録します。"}, {4, "DB : データベースファイル"}};

// By StepOutcome::Tone.
constexpr ui::Icon kIcons[] = {ui::Icon::Information, ui::Icon::Warning, ui::Icon::Error};

} // namespace

// The form is the editor's StatusBarPanels. Open must run before ShowValues fills the widgets, and
// its notice is kept so that a Lost or Damaged message already said while opening is not repeated
// by Offer.
CompanyForm::CompanyForm(ModuleGlobal& g, QWidget* parent) : QDialog(parent), editor_(g, *this)
{
    loadNotice_ = Q(editor_.Open());
    Build();
    ShowValues();
    Connect();
}

void CompanyForm::SetPanelText(int panel, const std::string& text)
{
    // Only panel 1 is shown. The null check covers calls made before BuildButtons creates stt1_.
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
    BuildGrid(grid);
    BuildOptions(top);
    BuildClosingDays(top);
    BuildButtons(top, outer);
}

QVBoxLayout* CompanyForm::BuildMenu()
{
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

void CompanyForm::BuildGrid(QGridLayout* grid)
{
    for (const Control& c : kGrid) {
        QWidget* w = nullptr;
        if (c.kind == Kind::Caption) {
            w = new QLabel(c.caption, this);
        } else if (c.kind == Kind::EndLabel) {
            auto* l = new QLabel(this);
            l->setObjectName(QString("Label2(%1)").arg(c.field));
            // The three end labels only show what the editor derives from the start; they take no
            // input.
            endLabels_[c.field] = l;
            w = l;
        } else {
            auto* e = new QLineEdit(this);
            e->setObjectName(QString("txtFields(%1)").arg(c.field));
            // Lets eventFilter turn Return into a move to the next box.
            e->installEventFilter(this);
            fields_[c.field] = e;
            w = e;
        }
        grid->addWidget(w, c.row, c.column, 1, c.span);
    }
    // Each box takes no more than its item holds.
    for (const CompanyTextField& f : kCompanyTextFields) fields_[f.Index]->setMaxLength(int(f.Width));
}

void CompanyForm::BuildOptions(QVBoxLayout* top)
{
    auto* optionRow = new QHBoxLayout;
    for (int gi = 0; gi < 4; ++gi) {
        auto* box = new QGroupBox(kOptionGroups[gi].frame, this);
        auto* v = new QVBoxLayout(box);
        for (int k = 0; k < 2; ++k) {
            // Two buttons per group box: placed in the same parent, they exclude each other
            // automatically, so checking one unchecks the other.
            auto* r = new QRadioButton(k ? kOptionGroups[gi].second : kOptionGroups[gi].first, box);
            r->setObjectName(QString("%1(%2)").arg(kOptionGroups[gi].name).arg(k));
            options_[gi][k] = r;
            v->addWidget(r);
        }
        optionRow->addWidget(box);
    }
    top->addLayout(optionRow);
}

void CompanyForm::BuildClosingDays(QVBoxLayout* top)
{
    auto* closingRow = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString("Cmb〆日(%1)").arg(i));
        c->setEditable(true);
        // Only the offered words are listed, but the box stays editable. Typed text reaches the
        // editor as it is, and the editor's Read refuses anything IsClosingDay rejects.
        for (const ClosingDayWord& w : kClosingDayWords)
            if (w.Offered) c->addItem(w.Word);
        c->installEventFilter(this);
        // The editable combo's line edit gets the key press itself, so the filter sits on it as
        // well as on the combo.
        if (c->lineEdit()) c->lineEdit()->installEventFilter(this);
        closing_[i] = c;
        closingRow->addWidget(new QLabel(kClosingCaptions[i], this));
        closingRow->addWidget(c);
    }
    top->addLayout(closingRow);
}

void CompanyForm::BuildButtons(QVBoxLayout* top, QVBoxLayout* outer)
{
    const struct { QPushButton** button; const char* caption; const char* name; } buttons[] = {
        {&command1_, "繰越の計算(&C)", "Command1"}, {&command2_, "品名の登録(&R)", "Command2"},
        {&cmdClose_, "閉じる(&C)", "cmdClose"}};
    for (const auto& b : buttons) {
        *b.button = new QPushButton(b.caption, this);
        (*b.button)->setObjectName(b.name);
        (*b.button)->setAutoDefault(false);
    }
    auto note = [&](const Note& n) {
        auto* l = new QLabel(n.text, this);
        l->setObjectName(QString("Label3(%1)").arg(n.index));
        l->setWordWrap(true);
        return l;
    };
    top->addWidget(command1_);
    top->addWidget(note(kCarryNote));
    top->addWidget(command2_);
    for (const Note& n : kItemNotes) top->addWidget(note(n));
    // On a small screen the controls scroll; 閉じる and the status line stay
    // in sight below them.
    outer->addWidget(new ui::ScrollingPage(top, this), 1);
    auto* closeRow = new QVBoxLayout;
    // 閉じる gets the style's side margins and half of it below, since it sits outside the scrolling
    // page.
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    closeRow->setContentsMargins(margin, 0, margin, margin / 2);
    closeRow->addWidget(cmdClose_);
    outer->addLayout(closeRow);
    stt1_ = new QStatusBar(this);
    stt1_->setObjectName("stt1");
    outer->addWidget(stt1_);
}

// Every edit goes to the editor; the end labels show what it makes of a
// start.
void CompanyForm::Connect()
{
    connect(fileItems_[0], &QAction::triggered, this, &CompanyForm::ChooseDatabase);
    connect(fileItems_[1], &QAction::triggered, this, &CompanyForm::CopyDatabase);
    connect(command1_, &QPushButton::clicked, this, &CompanyForm::CarryForwardNow);
    connect(command2_, &QPushButton::clicked, this, [this] {
        try {
            ItemNameForm form(editor_.Db(), this);
            if (form.Load()) form.exec();
        } catch (const Failure& e) {
            ui::Error(Q(ShownFailure("Company", e)), this);
        }
    });
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::close);
    for (int i = 0; i < int(fields_.size()); ++i)
        if (fields_[i]) connect(fields_[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            // While ShowValues fills the boxes, each setText would otherwise send the value it
            // came from straight back.
            if (filling_) return;
            editor_.SetField(i, text.toStdString());
            // A start edit changes the editor's end labels, e.g. start 2024/4/1 gives an end of
            // 2025/3/31, so the labels are redrawn after every edit.
            ShowEndLabels();
        });
    for (int g = 0; g < 4; ++g)
        connect(options_[g][0], &QRadioButton::toggled, this, [this, g](bool on) {
            if (!filling_) editor_.SetOption(g, on);
        });
    for (int i = 0; i < 2; ++i) {
        auto forward = [this, i] {
            if (!filling_) editor_.SetClosingDay(i, closing_[i]->currentText().toStdString());
        };
        // A pick from the list and typed text arrive by different signals; both forward the
        // current text.
        connect(closing_[i], &QComboBox::currentTextChanged, this, forward);
        connect(closing_[i], &QComboBox::editTextChanged, this, forward);
    }
}

void CompanyForm::ShowValues()
{
    const CompanyValues& v = editor_.Values();
    filling_ = true;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i]) fields_[i]->setText(Q(v.Fields[i]));
    // Checking the button the value names unchecks its partner.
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
    for (size_t i = 0; i < endLabels_.size(); ++i) endLabels_[i]->setText(Q(editor_.Values().EndLabels[i]));
}

void CompanyForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // showEvent runs on each show; the books are looked at only on the first.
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
    if (look.ReadOnly && !noticeShown_) {
        noticeShown_ = true;
        ui::Error(Q(look.ReadOnlyNotice), this);
    }
    // fields_ has a null slot (index 10), hence the check below; the menu stays enabled so other
    // books can still be chosen.
    std::vector<QWidget*> edits{command1_, command2_, closing_[0], closing_[1]};
    edits.insert(edits.end(), fields_.begin(), fields_.end());
    for (const auto& group : options_) edits.insert(edits.end(), group.begin(), group.end());
    for (QWidget* w : edits)
        if (w) w->setEnabled(!look.ReadOnly);   // there is no txtFields(10)
    // Books that could not be opened say nothing here; the save says it as the screen closes.
    if (look.Usable) Offer(look);
}

// What the record says of company.w1 as the books are looked at.
void CompanyForm::Offer(const BooksLook& look)
{
    const SettingsCheck& check = look.Check;
    if (!look.Failure.empty()) {
        ui::Error(Q(look.Failure), this);
    } else if (check.State == SettingsAgreement::Finished || check.State == SettingsAgreement::Restored) {
        ShowValues();
        ui::Inform(Q(check.Message), this);
    } else if (check.State == SettingsAgreement::Lost || check.State == SettingsAgreement::Damaged) {
        // Said once: the opening said it already unless other books were
        // chosen since.
        if (!loadNotice_.contains(Q(check.Message))) ui::Warn(Q(check.Message), this);
    } else if (check.State == SettingsAgreement::Differ && look.ReadOnly) {
        ui::Error(Q(check.Message), this);
    } else if (check.State == SettingsAgreement::Differ) {
        // Moving the books is never what happens by default; the offer
        // names what a carry would rewrite.
        if (ui::Ask(Q(look.CarryOffer), ui::Buttons::YesNo, ui::Answer::No, this) == ui::Answer::Yes) Carry();
    }
}

bool CompanyForm::Show(const StepOutcome& outcome)
{
    if (!outcome.said.empty()) {
        ui::Message m;
        m.text = Q(outcome.said);
        // kIcons is indexed by the tone's value: Information, Warning, Error.
        m.icon = kIcons[int(outcome.tone)];
        m.parent = this;
        ui::CurrentPrompt().Ask(m);
    }
    return bool(outcome);
}

bool CompanyForm::SaveAll()
{
    // The first save may come back asking whether to rewrite 繰越金額 already carried; only a yes runs
    // it again with agreement.
    StepOutcome outcome = editor_.Save();
    if (Agreed(outcome)) outcome = editor_.Save(true);
    // On failure the question, or else the cause, becomes the reason given when asking whether to
    // close without saving.
    if (!outcome) lastFailure_ = outcome.question.empty() ? outcome.cause : outcome.question;
    return Show(outcome);
}

// Rewriting what was carried is never what happens by default.
bool CompanyForm::Agreed(const StepOutcome& outcome)
{
    // No is the preselected answer, so an Enter never agrees to a rewrite.
    return !outcome.question.empty() &&
           ui::Ask(Q(outcome.question), ui::Buttons::YesNo, ui::Answer::No, this) == ui::Answer::Yes;
}

bool CompanyForm::ConfirmCloseWithoutSaving()
{
    return MayCloseWithoutSaving("保存せずに閉じますか？", Q(lastFailure_), this);
}

void CompanyForm::closeEvent(QCloseEvent* e)
{
    // Nothing could be changed in read-only books.
    if (closingOk_ || editor_.ReadOnly() || SaveAll() || ConfirmCloseWithoutSaving()) {
        closingOk_ = true;
        e->accept();
        QDialog::closeEvent(e);
    } else {
        e->ignore();
    }
}

void CompanyForm::reject()
{
    // Escape and other rejects go through close(), so they save or ask just as 閉じる does.
    if (closingOk_) QDialog::reject();
    else close();
}

void CompanyForm::CarryForwardNow()
{
    const StepOutcome outcome = editor_.Carry();
    // A question the person declines is dropped without running the carry.
    if (Agreed(outcome)) Carry();
    else Show(outcome);
}

// The carry once agreed to.
void CompanyForm::Carry()
{
    Show(editor_.Carry(true));
}

// The file the person picks in the data folder; nullopt when cancelled.
std::optional<std::string> CompanyForm::AskFile(ui::FileMode mode)
{
    // The dialog opens in the data folder, and the editor keeps a chosen file there by its name
    // alone.
    const auto chosen = ui::CurrentPrompt().ChooseFile({.mode = mode,
                                                        .proposed = Q(editor_.AppPath()),
                                                        .filters = {"データベース名(*.MDB) | *.MDB"},
                                                        .parent = this});
    return chosen ? std::optional<std::string>(chosen->toStdString()) : std::nullopt;
}

void CompanyForm::ChooseDatabase()
{
    // After a successful choice or copy, the new books are looked at again: the edits are locked
    // or unlocked, and the record's offer is made.
    if (Show(editor_.ChooseDatabase(AskFile(ui::FileMode::Open)))) NoteDatabase();
}

void CompanyForm::CopyDatabase()
{
    if (Show(editor_.CopyDatabase(AskFile(ui::FileMode::Save)))) NoteDatabase();
}

bool CompanyForm::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Return moves to the next control and the key is consumed, so it never reaches the
        // dialog's default handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace nv
