#pragma once
// The main menu F0_menu: start-up, the buttons that hand over to the ledger
// components by ProgID, help, and the exit with its backup offer. The work
// on the books is MenuBooks's; the window asks its questions and shows what
// it says.
#include "ledger/shell/window/HelpWindow.h"
#include "ledger/shell/MenuBooks.h"
#include "platform/ui/Prompt.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>
#include <string>

class QPushButton;
class QAction;
class QVBoxLayout;

namespace nv {

// What tests replace: the date of the backup's name and the page opener
// (asked only where a browser is installed).
struct MenuHooks {
    std::function<QDate()> today;
    std::function<bool(const QUrl&)> openUrl;
    // The folder the program runs from, whose share folder holds the help;
    // the running program's when none is given.
    std::optional<std::string> programFolder;
};

inline constexpr const char* kMenuCaption = "のびのび補助簿 V2.6";

class MenuForm : public QMainWindow {
    Q_OBJECT
public:
    // Button indexes as the menu numbers them.
    enum : int { kFirm = 1, kSupplier = 2, kCustomer = 3, kDm = 4, kExit = 11 };

    explicit MenuForm(MenuHooks hooks = {}, QWidget* parent = nullptr);
    ~MenuForm() override;

    // Start-up: data folder made current, ScreenMode, the database, the
    // settings file (the shipped one copied when missing), the settings.
    // Each step stands alone: what it says is shown and the next runs.
    void Load();

    void CombMenu_Click(int index);
    void mnuHELP_Click(int index);

    QPushButton* Button(int index) const { return buttons_.at(index); }
    QAction* HelpAction(int index) const { return index == 0 ? helpStart_ : helpVersion_; }
    // The help page in the program's own window, once shown.
    HelpWindow* Help() const { return help_; }
    const ModuleGlobal& Globals() const { return books_.Globals(); }
    bool SettingsRead() const { return books_.SettingsRead(); }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildWindow();
    void BuildPicture(QWidget* client, QVBoxLayout* column, int bottom);
    void BuildMenus(QWidget* client);
    // The settings read and said, and the registers' buttons set by them.
    void ReadSettings();
    void CallFirmProfile();
    void CallRegister(const char* progId, int menuMode);
    void QueryUnload();
    void OfferBackup();
    // What a step of the books said, in its tone; true when it was done.
    bool Show(const StepOutcome& out);
    // The step's question (OK or cancel); true for OK.
    bool Agreed(const StepOutcome& out);
    LineDate Today() const;

    MenuHooks hooks_;
    MenuBooks books_;
    bool firstPaint_ = false;
    bool exited_ = false;
    std::map<int, QPushButton*> buttons_;
    QAction* helpStart_ = nullptr;
    QAction* helpVersion_ = nullptr;
    QPointer<HelpWindow> help_;
};

} // namespace nv
