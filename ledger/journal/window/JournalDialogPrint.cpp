// The journal window's prints: the ledger and the summary, to the printer
// from the print menu or into a document shown in the viewer, then the
// balances again and a new line.
#include "ledger/journal/window/JournalDialog.h"

#include "ledger/journal/window/PreviewViewer.h"
#include "platform/automation/Automation.h"
#include "platform/ui/Prompt.h"

namespace nv {

namespace {

// The control only prints, so it stays hidden on the journal window, which
// owns it from the first print on.
void Adopt(const ObjectRef& ink, QWidget* window)
{
    auto* w = static_cast<QWidget*>(ink.Get()->QueryInterface(kIID_QWidget));
    if (!w) return;
    w->setParent(window);
    w->setObjectName("Inkplate1");
    w->hide();
}

} // namespace

JournalPrinting& JournalDialog::Printing()
{
    if (printing_) return *printing_;
    PrintFollow follow;
    follow.relayout = [this](const std::function<void()>& f) { model_.Relayout(f); };
    follow.reload = [this] { model_.Reload(); };
    follow.controlMade = [this](const ObjectRef& ink) {
        ink_ = ink;
        Adopt(ink, this);
    };
    printing_.emplace(*book_, db_, global_.Settings, IsTrue(global_.PortraitSummary),
                      PrintContext{static_cast<StatusBarPanels*>(this), this}, std::move(follow));
    if (ink_) printing_->SetDrawingControl(ink_);
    return *printing_;
}

void JournalDialog::ShowDocument(JournalReport report, bool doneWhenStarted)
{
    std::string document;
    if (const StepOutcome found = Printing().DocumentFile(report, document); !found) {
        SayOnce(found);
        return;
    }
    waitingForViewer_ = true;
    RunViewer(ViewerProgramPath(viewerProgram_), QString::fromStdString(document), this, [&] {
        if (doneWhenStarted) SetPanelText(1, kStatusWorkDone);
    });
    waitingForViewer_ = false;
}

void JournalDialog::RecomputeAfterPrint(int passes)
{
    // As after the balance button; what the print has said already is not
    // said again, and a pass that failed is not run a second time.
    const JournalBook::Rebalanced out = book_->Rebalance(passes);
    SayOnce(out.balance);
    SayOnce(out.newLine);
    said_.clear();
    model_.Reload();
    cursor_->ShowNewLine();
    // The balance pass leaves its working text; the work is done.
    SetPanelText(1, kStatusWorkDone);
}

void JournalDialog::cmdPrint_Click()
{
    cursor_->CloseOpenEditor();
    said_.clear();
    JournalPrinting& printing = Printing();
    SetPanelText(1, kStatusWorking);
    StepOutcome printed = printing.Ledger(OutputMode::Document);
    SayOnce(printed);
    // Only a document written now is shown: never an older one as new.
    if (printed) ShowDocument(JournalReport::Ledger, false);
    SetPanelText(1, kStatusWorkDone);
    if (printing.DrawsLedgerAgain() && printed) SayOnce(printing.Ledger(OutputMode::Document));
    RecomputeAfterPrint(printing.PassesAfterLedger());
}

void JournalDialog::btnPreview_Click()
{
    cursor_->CloseOpenEditor();
    said_.clear();
    JournalPrinting& printing = Printing();
    SetPanelText(1, kStatusWorking);
    const StepOutcome printed = printing.Summary(OutputMode::Document);
    SayOnce(printed);
    if (printed) ShowDocument(printing.SummaryReport(), printing.DrawsLedgerAgain());
    SetPanelText(1, kStatusWorkDone);
    RecomputeAfterPrint(1);
}

void JournalDialog::mnuPRINT_Click(int index)
{
    cursor_->CloseOpenEditor();
    said_.clear();
    if (index != 0 && index != 1) return;
    JournalPrinting& printing = Printing();
    const StepOutcome printed = index == 0 ? printing.Ledger(OutputMode::Printer) : printing.Summary(OutputMode::Printer);
    SayOnce(printed);
    RecomputeAfterPrint(1);
}

} // namespace nv
