#pragma once
// The own-company settings screen F1_自社登録: a view of CompanyEditor. It
// lays its controls out from a table, forwards every edit to the editor and
// shows what the editor's steps return; the questions are put here.
#include "ledger/master/CompanyEditor.h"
#include "ledger/master/window/ControlTable.h"
#include "platform/ui/Prompt.h"

#include <QDialog>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QVBoxLayout;

namespace nv {

class CompanyForm : public QDialog, public StatusBarPanels {
    Q_OBJECT
public:
    // Reads company.w1 of g.AppFolderPath; a missing or unreadable file
    // gives the default settings and a notice saying so.
    explicit CompanyForm(ModuleGlobal& g, QWidget* parent = nullptr);

    void SetPanelText(int panel, const std::string& text) override;
    // Why the screen shows what it shows; empty when the file read.
    const QString& LoadNotice() const { return loadNotice_; }

    // The close steps; false (with the message shown) when nothing was saved.
    bool SaveAll();
    void CarryForwardNow();
    void ChooseDatabase();
    void CopyDatabase();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Build();
    QVBoxLayout* BuildMenu();
    void Take(std::span<const FormControl> table, const std::vector<QWidget*>& made);
    void BuildOptions(QVBoxLayout* top);
    void Connect();
    void ShowValues();
    void ShowEndLabels();
    void NoteDatabase();
    std::optional<std::string> AskFile(ui::FileMode mode);

    CompanyEditor editor_;
    std::array<QLineEdit*, 13> fields_{};
    std::array<QLabel*, 3> endLabels_{};
    std::array<QComboBox*, 2> closing_{};
    std::array<std::array<QRadioButton*, 2>, 4> options_{};
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    std::array<QAction*, 2> fileItems_{};
    QStatusBar* stt1_ = nullptr;
    QString loadNotice_;
    std::string lastFailure_;   // why the last save failed, for the log
    bool closingOk_ = false;
    bool databaseNoted_ = false;
    bool filling_ = false;      // the editor's values going into the controls
};

} // namespace nv
