// The journal window's prints: the buttons and the menu forwarded to the
// printing, the control it makes kept on the window, and a document it
// writes shown in the viewer while the window waits.
#include "ledger/journal/window/JournalDialog.h"

#include "ledger/journal/window/PreviewViewer.h"
#include "platform/automation/Automation.h"

#include <QGuiApplication>

namespace nv {

namespace {

// The wait cursor a print asks for while the control works.
void ShowBusy(bool on)
{
    if (on) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else QGuiApplication::restoreOverrideCursor();
}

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

void JournalDialog::FollowPrints()
{
    follow_.controlMade = [this](const ObjectRef& ink) {
        ink_ = ink;
        Adopt(ink, this);
    };
    follow_.show = [this](const std::string& document, const std::function<void()>& started) {
        waitingForViewer_ = true;
        RunViewer(ViewerProgramPath(viewerProgram_), QString::fromStdString(document), this, started);
        waitingForViewer_ = false;
    };
}

JournalPrinting& JournalDialog::Printing()
{
    if (printing_) return *printing_;
    printing_.emplace(*book_, opening_->Db(), opening_->Settings(), opening_->PortraitSummary(),
                      PrintContext{static_cast<StatusBarPanels*>(this), this, ShowBusy}, follow_);
    if (ink_) printing_->SetDrawingControl(ink_);
    return *printing_;
}

void JournalDialog::cmdPrint_Click()
{
    Printing().LedgerButton();
}

void JournalDialog::btnPreview_Click()
{
    Printing().SummaryButton();
}

void JournalDialog::mnuPRINT_Click(int index)
{
    Printing().PrintMenu(index);
}

} // namespace nv
