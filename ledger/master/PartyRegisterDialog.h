#pragma once
// The supplier or customer register's window: the form laid out from its
// table of controls over a PartyRegister, which holds the rows and does the
// work. The window forwards what is typed and clicked, asks the person the
// register's questions and shows what each step came to.
#include "ledger/common/CompanySettings.h"
#include "ledger/common/JournalSide.h"
#include "ledger/master/ControlTable.h"
#include "ledger/master/PartyGridModel.h"
#include "ledger/master/PartyRegister.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QStatusBar;
class QTableView;

namespace nv {

class PartyRegisterDialog : public QDialog {
    Q_OBJECT
public:
    // appFolder ends with "/"; the database is the settings' name in it.
    PartyRegisterDialog(JournalSide side, std::string appFolder, CompanySettings settings,
                        QWidget* parent = nullptr);

    // Opens the database and runs the set-up; false (after the message) when
    // there is no usable database, and the screen must not be shown.
    bool Open();

    // The set-up that runs at the start and after each journal visit.
    void Setup();

    void reject() override;

private:
    void BuildForm();
    void PrepareControls();
    // The form's controls by their names.
    static constexpr int kFieldCount = 12;   // txtFields_0 to _11
    template <class W = QPushButton>
    W* Control(const char* name) const { return FormChild<W>(this, name); }
    QLineEdit* Field(int index) const { return FormChild<QLineEdit>(this, "txtFields", index); }
    QPushButton* RegisterButton() const;
    void ConnectControls();
    void WarnAndMakeReadOnly();
    void sGetCmbSort();
    void sRegisterGridColumns();
    void FitColumnsToValues();
    // Runs a step of the register while the grid follows it quietly.
    StepOutcome Quietly(const std::function<StepOutcome()>& step);
    // Puts the grid's cursor where the register's is (on column, or the
    // grid's own) and fills the fields.
    void ShowCurrent(int column = -1);
    void FillFields();
    QLineEdit* FieldShowing(int column) const;
    void FieldEdited(int column, const QString& text);
    bool SaveRow(int row);
    bool SettlePending(int goingTo = -1);
    void CurrentRowChanged(int current, int previous);
    void ChangeIme(QWidget* w, std::optional<PartyRegister::ImeSetting> ime);
    bool eventFilter(QObject* watched, QEvent* event) override;

    void OnSearch();
    void OnAdd();
    void OnRegister();
    void OnDelete();
    void OnData();

    PartyRegister parties_;
    PartyGridModel model_;
    std::array<int, kPartyColumnCount> drawnWidths_{};   // pixels; 0 for a column left as it is
    bool filling_ = false;
    bool moving_ = false;

    QTableView* grid_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* panel1_ = nullptr;
};

} // namespace nv
