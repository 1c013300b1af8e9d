#pragma once
// The supplier or customer register's window: the form laid out from its
// table of controls over a PartyRegister, which holds the rows and does the
// work. The window forwards what is typed and clicked, asks the person the
// register's questions and shows what each step came to.
#include "ledger/master/window/ControlTable.h"
#include "ledger/master/window/PartyColumns.h"
#include "ledger/master/window/PartyGridModel.h"
#include "ledger/master/PartyRegister.h"
#include "platform/ui/Prompt.h"

#include <QDialog>
#include <QPushButton>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QTableView;

namespace nv {

class PartyRegisterDialog : public QDialog {
    Q_OBJECT
public:
    // appFolder ends with "/"; the database is the settings' name in it.
    PartyRegisterDialog(JournalSide side, std::string appFolder, CompanySettings settings,
                        QWidget* parent = nullptr);

    // Opens the database and sets the rows up; false (after the message)
    // when there is no usable database, and the screen must not be shown.
    bool Open();

    void reject() override;

private:
    using Pending = PartyRegister::Pending;

    void BuildForm();
    void ConnectControls();
    // The form's controls by their names.
    template <class W = QPushButton>
    W* Control(const char* name) const { return FormChild<W>(this, name); }
    QPushButton* RegisterButton() const;
    // Runs a step of the register while the grid follows it quietly.
    StepOutcome Quietly(const std::function<StepOutcome()>& step);
    // Runs a step quietly, and again with the person's answer when it asks
    // what becomes of the party being added. Nothing when the party is still
    // being added (gone back to, or refused, which is said): the step stopped.
    std::optional<StepOutcome> Run(const std::function<StepOutcome(Pending)>& step);
    // Where the person's answer left the party being added, once settled.
    void ShowSettled();
    // Says what the step said, if more than a status line, in a message of
    // icon, and goes to the field it names; true when words were said.
    bool Tell(const StepOutcome& outcome, ui::Icon icon = ui::Icon::Warning);
    // Puts the grid's cursor where the register's is (on column, or the
    // grid's own) and fills the fields.
    void ShowCurrent(int column = -1);
    void FillFields();
    void CurrentRowChanged(int current);
    bool eventFilter(QObject* watched, QEvent* event) override;

    void OnSearch();
    void OnAdd();
    void OnRegister();
    void OnDelete();
    void OnData();

    PartyRegister parties_;
    PartyGridModel model_;
    std::array<QLineEdit*, kPartyColumnCount> fields_{};   // by the column each shows; none for 〆切期日
    std::unique_ptr<PartyColumns> columns_;
    bool filling_ = false;
    bool moving_ = false;
    Pending answered_;   // while a step runs on the person's answer
    QTableView* grid_ = nullptr;
    QLabel* panel1_ = nullptr;
};

} // namespace nv
