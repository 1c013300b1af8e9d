#pragma once
// The journal window of one party: its lines of the fiscal year in an
// editable grid, the party's details above, buttons for balances, saving,
// reloading, deleting and closing. One class serves both sides. The book
// holds the lines and their rules and the printing drives the control; the
// window forwards what is typed and clicked and shows what comes back.
#include "ledger/common/StatusText.h"
#include "ledger/journal/JournalBook.h"
#include "ledger/journal/JournalOpening.h"
#include "ledger/journal/print/JournalPrinting.h"
#include "ledger/journal/window/JournalColumns.h"
#include "ledger/journal/window/JournalGridCursor.h"
#include "ledger/journal/window/JournalGridModel.h"

#include <QDialog>
#include <QLabel>

#include <memory>
#include <optional>
#include <string>

class QTableView;

namespace nv {

class JournalGridDelegate;

class JournalDialog : public QDialog, private StatusBarPanels {
    Q_OBJECT
public:
    explicit JournalDialog(JournalEntry entry, QWidget* parent = nullptr);
    ~JournalDialog() override;

    // Form_Load: database path, database, settings file, the party's book.
    // Throws a Failure with the cause; the window must then not be shown.
    void Load();

    QTableView* Grid() const { return grid_; }
    JournalGridModel& Model() { return model_; }
    JournalBook& Book() { return *book_; }
    QString StatusText() const { return panel1_->text(); }
    QString NavigatorText() const { return navigator_->text(); }
    bool FirstPaintDone() const { return firstPaintDone_; }

    // The drawing control the prints drive (made by ProgID on first use).
    void SetDrawingControl(ObjectRef control)
    {
        ink_ = control;
        if (printing_) printing_->SetDrawingControl(std::move(control));
    }
    // The preview viewer to start instead of the one found.
    void SetViewerProgram(const QString& program) { viewerProgram_ = program; }
    bool WaitingForViewer() const { return waitingForViewer_; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void WarnAndMakeReadOnly();
    void SetPanelText(int panel, const std::string& text) override;
    void BuildForm();
    // How the window follows the book's steps and the prints.
    void FollowSteps();
    void FollowPrints();
    void FirstPaint();
    // What a step said, as its tone; with a field, the cursor back there.
    void Say(const StepOutcome& out);

    JournalPrinting& Printing();
    void cmdPrint_Click();
    void btnPreview_Click();
    void mnuPRINT_Click(int index);

    void cmdZandaka_Click();
    void cmdUpdate_Click();
    void cmdRefresh_Click();
    void cmdDelete_Click();
    bool Form_QueryUnload();

    JournalEntry entry_;
    const SideWords& words_;
    std::unique_ptr<JournalOpening> opening_;
    std::unique_ptr<JournalBook> book_;
    std::optional<JournalPrinting> printing_;
    PrintFollow follow_;
    JournalGridModel model_;
    JournalGridDelegate* delegate_ = nullptr;
    std::optional<JournalColumns> columns_;
    JournalGridCursor* cursor_ = nullptr;
    bool firstPaintDone_ = false;
    ObjectRef ink_;
    QString viewerProgram_;
    bool waitingForViewer_ = false;

    QTableView* grid_ = nullptr;
    QLabel* navigator_ = nullptr;
    QLabel* panel1_ = nullptr;
};

} // namespace nv
