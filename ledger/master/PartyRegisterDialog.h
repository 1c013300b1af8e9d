#pragma once
// The supplier or customer register's window: the form laid out from its
// table of controls over a PartyRegister, which holds the rows and does the
// work. The window forwards what is typed and clicked, asks the person the
// register's questions and shows what each step came to.
#include "ledger/common/CompanySettings.h"
#include "ledger/common/JournalSide.h"
#include "ledger/master/PartyGridModel.h"
#include "ledger/master/PartyRegister.h"
#include "platform/ui/Prompt.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;

namespace nv {

class PartyRegisterDialog : public QDialog, private PartyRowsWatcher {
    Q_OBJECT
public:
    // appFolder ends with "/"; the database is the settings' name in it.
    PartyRegisterDialog(JournalSide side, std::string appFolder, CompanySettings settings,
                        QWidget* parent = nullptr);
    ~PartyRegisterDialog() override;

    // Opens the database and runs the set-up; false (after the message) when
    // there is no usable database, and the screen must not be shown.
    bool Open();

    // The set-up that runs at the start and after each journal visit.
    void Setup();

    // Controls by their form names, for tests and the focus order.
    QLineEdit* Field(int index) const { return fields_.at(size_t(index)); }
    QComboBox* ClosingDayCombo() const { return closingDay_; }
    QComboBox* SearchFieldCombo() const { return searchField_; }
    QComboBox* OperatorCombo() const { return operator_; }
    QLineEdit* SearchValue() const { return searchValue_; }
    QComboBox* SortCombo() const { return sort_; }
    QPushButton* SearchButton() const { return searchButton_; }
    QPushButton* AddButton() const { return addButton_; }
    QPushButton* RegisterButton() const { return registerButton_; }
    QPushButton* DeleteButton() const { return deleteButton_; }
    QPushButton* DataButton() const { return dataButton_; }
    QPushButton* CloseButton() const { return closeButton_; }
    QTableView* Grid() const { return grid_; }
    PartyGridModel& Model() { return model_; }
    QString StatusText() const;
    QString NavigatorText() const;
    bool AddPending() const { return parties_.AddPending(); }
    int CurrentRow() const;

    void reject() override;

private:
    // What the register tells of its rows.
    void RowsChanging(Change change, int row) override;
    void RowsChanged(Change change, int row) override;
    void CellChanged(int row, int column) override;
    void StatusChanged(const std::string& text) override;

    void BuildForm();
    void FindControls();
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
    void Warn(const std::string& text);
    void ReportFailure(const StepOutcome& outcome);
    bool SaveRow(int row);
    ui::Answer AskRegisterPending();
    bool ResolvePendingNew();
    bool RegisterNew();
    void LeaveNewRow(int current, int previous);
    void CurrentRowChanged(int current, int previous);
    void ChangeIme(QWidget* w, bool open, int mode);
    void SearchValueFocused();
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

    std::array<QLineEdit*, 12> fields_{};
    QComboBox* closingDay_ = nullptr;
    QComboBox* searchField_ = nullptr;
    QComboBox* operator_ = nullptr;
    QLineEdit* searchValue_ = nullptr;
    QComboBox* sort_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* registerButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* dataButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QTableView* grid_ = nullptr;
    QLabel* navigator_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* panel1_ = nullptr;
};

// The Enter order of the fields: the field after fieldIndex.
int NextFieldOnEnter(int fieldIndex);

} // namespace nv
