// What the menu does: the start and the exit shown from the books' work,
// the hand-over to the components, and help.
#include "ledger/shell/ComponentCalls.h"
#include "ledger/shell/window/ComponentFailure.h"
#include "ledger/shell/window/HelpWindow.h"
#include "ledger/shell/window/MenuForm.h"

#include "platform/core/Failure.h"
#include "platform/core/Paths.h"
#include "platform/ui/MessagePath.h"
#include "platform/ui/Prompt.h"

#include <QProcess>
#include <QPushButton>

namespace nv {

namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// The menu stays disabled while a component's modal screen is up.
class DisabledWhile {
public:
    explicit DisabledWhile(QWidget* w) : w_(w) { w_->setEnabled(false); }
    ~DisabledWhile() { w_->setEnabled(true); }
    DisabledWhile(const DisabledWhile&) = delete;
    DisabledWhile& operator=(const DisabledWhile&) = delete;

private:
    QWidget* w_;
};

} // namespace

bool MenuForm::Show(const StepOutcome& out)
{
    // By StepOutcome::Tone.
    static void (*const kTell[])(const QString&, QWidget*) = {ui::Inform, ui::Warn, ui::Error};
    if (!out.said.empty()) kTell[int(out.tone)](Q(out.said), this);
    return bool(out);
}

bool MenuForm::Agreed(const StepOutcome& out)
{
    ui::Message m;
    m.text = Q(out.question);
    m.icon = ui::Icon::None;
    m.buttons = ui::Buttons::OkCancel;
    m.parent = this;
    return !out.question.empty() && ui::CurrentPrompt().Ask(m) == ui::Answer::Ok;
}

LineDate MenuForm::Today() const
{
    const QDate today = hooks_.today();
    return {today.year(), today.month(), today.day()};
}

void MenuForm::Load()
{
    // Before the start moves into it: a relative folder read again from
    // inside would be another one.
    books_ = MenuBooks(AnchorDataFolder());
    Show(books_.EnterFolder());
    CallQuietly("ScreenMode.displayClass", "gsDispIni");
    StepOutcome made = books_.CreateDatabase();
    if (!made.question.empty()) made = books_.CreateDatabase(Agreed(made));
    Show(made);
    // A settings file lost beside books that recorded it comes back from
    // them before a default one could be made.
    Show(books_.CheckDatabase());
    Show(books_.CreateSettings(Today()));
    ReadSettings();
}

void MenuForm::ReadSettings()
{
    for (const StepOutcome& out : books_.ReadSettings()) Show(out);
    // The registers need both the settings and the database; a button that
    // is off says why when the pointer rests on it.
    const QString why = Q(books_.RegistersOff());
    for (int index : {kSupplier, kCustomer, kDm}) {
        buttons_[index]->setEnabled(why.isEmpty());
        buttons_[index]->setToolTip(why);
    }
    if (books_.SettingsRead() && IsTrue(books_.Globals().ScreenFlag))
        CallQuietly("ScreenMode.displayClass", "gsDispChange");
}

void MenuForm::CombMenu_Click(int index)
{
    if (index == kFirm) CallFirmProfile();
    else if (index == kSupplier) CallRegister("SupplierBook.shiiresakiClass", 1);
    else if (index == kCustomer) CallRegister("CustomerBook.uriagesakiClass", 2);
    else if (index == kDm) books_.Globals().MenuMode = 3;
    else close();
}

void MenuForm::CallFirmProfile()
{
    try {
        DisabledWhile busy(this);
        Show(books_.ChooseBooks(OpenFirmProfile(books_.Globals())));
    } catch (const Failure& e) {
        ui::Warn(DescribeComponentFailure(QStringLiteral("自社登録を開けません。"), e), this);
    }
    Show(books_.CheckDatabase());
    ReadSettings();
}

void MenuForm::CallRegister(const char* progId, int menuMode)
{
    try {
        DisabledWhile busy(this);
        OpenRegister(books_.Globals(), progId, menuMode);
    } catch (const Failure& e) {
        const QString book = menuMode == 1 ? QStringLiteral("仕入帳") : QStringLiteral("売上帳");
        ui::Warn(DescribeComponentFailure(book + QStringLiteral("を開けません。"), e), this);
    }
}

void MenuForm::mnuHELP_Click(int index)
{
    if (index == 0) {
        OpenHelpPage(this, help_, hooks_.openUrl,
                     hooks_.programFolder ? ResourcePlacesFor(*hooks_.programFolder, kHelpPage) : ResourcePlaces(kHelpPage));
        return;
    }
    if (index != 1) return;
    try {
        OpenAbout();
    } catch (const Failure& e) {
        ui::Warn(DescribeComponentFailure(QStringLiteral("バージョン情報を表示できません。"), e), this);
    }
}

void MenuForm::QueryUnload()
{
    if (exited_) return;
    exited_ = true;
    // The clock's end is a courtesy, never a reason to stop the exit.
    CallQuietly("ClockPanel.tokeiClass", "fcEnd");
    OfferBackup();
    CallQuietly("ScreenMode.displayClass", "gsDispEnd");
}

void MenuForm::OfferBackup()
{
    if (!Agreed(MenuBooks::OfferBackup())) return;
    ui::FileRequest r;
    r.mode = ui::FileMode::Save;
    r.title = QStringLiteral("補助簿DBのバックアップ作成");
    r.proposed = Q(books_.ProposedBackup(Today()));
    r.filters = {QStringLiteral("データベース名(*.MDB)")};
    r.parent = this;
    if (const std::optional<QString> chosen = ui::CurrentPrompt().ChooseFile(r))
        Show(books_.Backup(chosen->toStdString()));
}

} // namespace nv
