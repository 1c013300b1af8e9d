// The register window's opening, its buttons and moves: each asks what the
// person must decide, hands the step to the register and shows what came of
// it.
#include "ledger/master/PartyRegisterDialog.h"

#include "engine/core/EngineLog.h"
#include "ledger/common/ImeHint.h"
#include "ledger/master/CloseUnsaved.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/WidgetHandle.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace nv {

// Fills the search and sort combos from the party table's columns, once.
void PartyRegisterDialog::sGetCmbSort()
{
    for (const SearchField& f : parties_.SearchFields()) {
        Control<QComboBox>("CmbSort")->addItem(QString::fromStdString(f.name));
        Control<QComboBox>("CmbKensaku")->addItem(QString::fromStdString(f.name), f.typeClass);
    }
}

bool PartyRegisterDialog::Open()
{
    if (const StepOutcome opened = parties_.Open(); !opened) {
        ui::Warn(QString::fromStdString(opened.said), this);
        return false;
    }
    sGetCmbSort();
    Control<QComboBox>("CmbShiki")->setCurrentText("Like");
    Control<QComboBox>("CmbKensaku")->setCurrentText("検索キー");
    Control<QComboBox>("CmbKensaku")->setCurrentIndex(1);
    Control<QComboBox>("CmbSort")->setCurrentText(parties_.Words().PartyNo);
    setWindowTitle(RegisterWordsOf(parties_.Side()).Caption);
    sRegisterGridColumns();
    Setup();
    if (parties_.ReadOnly()) WarnAndMakeReadOnly();
    return true;
}

void PartyRegisterDialog::WarnAndMakeReadOnly()
{
    // Said once, when the screen opens: the parties can be looked at, not
    // changed.
    ui::Warn(QString::fromStdString(parties_.ReadOnlyNotice()), this);
    for (int i = 0; i < kFieldCount; ++i)
        if (QLineEdit* f = Field(i)) f->setReadOnly(true);
    Control<QComboBox>("Cmb〆日")->setEnabled(false);
    for (QPushButton* b : {Control("cmdAdd"), RegisterButton(), Control("cmdDelete")}) b->setEnabled(false);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void PartyRegisterDialog::Setup()
{
    Quietly([this] { return parties_.Setup(); });
    ShowCurrent();
}

void PartyRegisterDialog::OnSearch()
{
    const PartySearch search{Control<QComboBox>("CmbKensaku")->currentText().toStdString(), Control<QComboBox>("CmbShiki")->currentText().toStdString(),
                             Control<QLineEdit>("txOya")->text().toStdString(), Control<QComboBox>("CmbSort")->currentText().toStdString()};
    if (!parties_.CheckSearch(search)) return;
    if (!SettlePending() || !SaveRow(parties_.Current())) return;
    panel1_->setText("データ処理中");
    repaint();
    if (Quietly([&] { return parties_.Search(search); })) ShowCurrent();
    grid_->setFocus();
}

void PartyRegisterDialog::OnAdd()
{
    const bool adding = parties_.NewRow() < 0;
    if (const StepOutcome added = Quietly([this] { return parties_.Add(); }); !added) {
        ui::Warn(QString::fromStdString(added.said), this);
        return;
    }
    if (!adding) {
        ShowCurrent();
    } else {
        ShowCurrent(kName);
        grid_->setFocus();
    }
    Field(0)->setFocus();
}

void PartyRegisterDialog::OnRegister()
{
    const StepOutcome registered = Quietly([this] { return parties_.Register(); });
    if (registered.kind == StepOutcome::Kind::Refused) {
        ui::MessageBox(QString::fromStdString(registered.said), ui::MbOk);
        if (registered.field >= 0) FieldShowing(registered.field)->setFocus();
        return;
    }
    ShowCurrent();
    if (!registered) ui::Warn(QString::fromStdString(registered.said), this);
    else grid_->setFocus();
}

void PartyRegisterDialog::OnDelete()
{
    const int r = parties_.Current();
    if (r < 0) return;
    StepOutcome deleted = Quietly([&] { return parties_.Delete(r); });
    const bool stored = !deleted.question.empty();
    if (stored) {
        if (ui::Ask(QString::fromStdString(deleted.question), ui::Buttons::OkCancel, ui::Answer::Cancel, this) !=
            ui::Answer::Ok)
            return;
        deleted = Quietly([&] { return parties_.Delete(r, true); });
    }
    if (!deleted) {
        ui::MessageBox(QString::fromStdString(deleted.said), ui::MbOk | ui::MbIconExclamation);
        return;
    }
    ShowCurrent();
    if (stored) grid_->setFocus();
}

void PartyRegisterDialog::OnData()
{
    if (grid_->currentIndex().row() < 0 || !SettlePending()) return;
    const StepOutcome entered = Quietly([this] { return parties_.EnterData(); });
    if (entered.kind == StepOutcome::Kind::Refused) return;
    if (!entered) {
        ui::Warn(QString::fromStdString(entered.said), this);
        return;
    }
    if (!entered.said.empty()) ui::MessageBox(QString::fromStdString(entered.said), ui::MbOk | ui::MbIconExclamation);
    ShowCurrent();
}

// The party being added settled as the person says before a step leaves
// it; false when they went back to it or it could not be registered.
bool PartyRegisterDialog::SettlePending(int goingTo)
{
    StepOutcome settled = parties_.SettlePending();
    if (settled.question.empty()) return true;
    moving_ = true;
    const ui::Answer a = ui::Ask(QString::fromStdString(settled.question), ui::Buttons::YesNoCancel, ui::Answer::Yes, this);
    moving_ = false;
    using Said = PartyRegister::PendingAnswer;
    const Said answer = a == ui::Answer::Yes ? Said::Register : a == ui::Answer::No ? Said::Drop : Said::GoBack;
    settled = Quietly([&] { return parties_.SettlePending(answer, goingTo); });
    ShowCurrent();
    if (!settled) {
        if (!settled.said.empty()) ui::Warn(QString::fromStdString(settled.said), this);
        if (settled.field >= 0) FieldShowing(settled.field)->setFocus();
    } else if (answer == Said::Register) {
        grid_->setFocus();
    }
    return bool(settled);
}

void PartyRegisterDialog::CurrentRowChanged(int current, int previous)
{
    if (moving_) return;
    // The cursor left the party being added: register it, drop it, or go back.
    if (previous >= 0 && previous != current && parties_.IsNew(previous)) {
        SettlePending(current);
        return;
    }
    if (const StepOutcome moved = Quietly([&] { return parties_.MoveTo(current); }); !moved) {
        ui::Warn(QString::fromStdString(moved.said), this);
        ShowCurrent();
        return;
    }
    FillFields();
}

void PartyRegisterDialog::reject()
{
    if (!SettlePending()) return;
    if (const StepOutcome saved = Quietly([this] { return parties_.SaveAll(); }); !saved) {
        // As the journal: the window and its edits stay unless the user says so.
        const QString why = QString::fromStdString(saved.said);
        if (!MayCloseWithoutSaving(why + "\n" + "保存せずに閉じますか？", why, this)) {
            ShowCurrent();
            return;
        }
    }
    QDialog::reject();
}

void PartyRegisterDialog::ChangeIme(QWidget* w, std::optional<PartyRegister::ImeSetting> ime)
{
    if (!ime) return;
    if (const std::string why = HintImeMode(ui::WidgetHandle(w), Variant(ime->open), ime->mode); !why.empty())
        LogLine("PartyRegister", "NvZzIME.ChangeIMEModeEX: " + why);
}

bool PartyRegisterDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Control<QLineEdit>("txOya") && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Control("CmdKensaku")->setFocus();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        if (watched == Control<QLineEdit>("txOya")) ChangeIme(grid_, parties_.SearchIme(Control<QComboBox>("CmbKensaku")->currentText().toStdString()));
        else if (watched == Field(0)) ChangeIme(Field(0), PartyRegister::ImeSetting{true, 4});
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace nv
