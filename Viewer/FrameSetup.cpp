// Print setup and page setting of the main window.
#include "Viewer/MainFrame.h"

#include "Viewer/PageSettingDialog.h"
#include "Viewer/PagelookDoc.h"
#include "Viewer/PagelookView.h"
#include "Viewer/TreePane.h"
#include "Viewer/VirtualPdfPrinter.h"
#include "platform/core/Cp932.h"
#include "platform/ui/Prompt.h"

namespace nv::viewer {
namespace {

// An empty printer name stands for the virtual PDF printer. Any other name is converted from CP932
// to UTF-8 for display.
QString NameOf(const std::string& printer)
{
    return printer.empty() ? VirtualPdfPrinterName() : QString::fromStdString(Cp932ToUtf8(printer));
}

ui::PrinterSetupChoice ChoiceOf(const std::optional<PrinterSetup>& s)
{
    // With no setup, the choice is empty, including an empty printer name. PrintSetup replaces
    // that empty choice with its own proposal.
    if (!s) return {};
    return {NameOf(s->printer), s->paper.id,
            QString::fromStdString(Cp932ToUtf8(s->paper.name)), s->paper.size.width, s->paper.size.length,
            s->orientation};
}

PrinterSetup SetupOf(const ui::PrinterSetupChoice& c)
{
    PrinterSetup s;
    // This is the reverse of NameOf. Choosing the PDF printer stores an empty printer name, so a
    // round trip through ChoiceOf gives back the same setup.
    if (c.printer != VirtualPdfPrinterName()) s.printer = Utf8ToCp932Lossy(c.printer.toStdString());
    s.paper.id = static_cast<int16_t>(c.paperId);
    s.paper.name = Utf8ToCp932Lossy(c.paperName.toStdString());
    s.paper.size = {c.widthTenths, c.lengthTenths};
    const StandardPaper* standard = FindStandardPaper(s.paper.id);
    // If the dialog gave no usable size, such as a width or length of 0, a paper id found among
    // the standard papers supplies its catalogue size. Otherwise the size is kept as given.
    if ((s.paper.size.width <= 0 || s.paper.size.length <= 0) && standard) s.paper.size = standard->size;
    if (s.paper.name.empty() && standard) s.paper.name = standard->name;
    // Any orientation other than 2 is stored as 1.
    s.orientation = c.orientation == 2 ? 2 : 1;
    return s;
}

// What shows on paper: the printer, the paper by number and by size, the
// orientation. A new name for the same paper changes nothing.
bool SamePaper(const std::optional<PrinterSetup>& a, const std::optional<PrinterSetup>& b)
{
    // Two missing setups count as the same. One missing and one present always differ.
    if (!a || !b) return !a && !b;
    return a->printer == b->printer && a->paper.id == b->paper.id && a->paper.size == b->paper.size &&
           a->orientation == b->orientation;
}

ui::PaperOffer OfferOf(const CatalogPaper& p)
{
    return {p.id, QString::fromStdString(Cp932ToUtf8(p.name)), p.size.width, p.size.length};
}

// The machine's printers with their papers, then the PDF file.
QList<ui::PrinterOffer> Offers(PrinterCatalog& catalog)
{
    QList<ui::PrinterOffer> out;
    for (const std::string& name : catalog.PrinterNames()) {
        ui::PrinterOffer o{NameOf(name), {}};
        for (const CatalogPaper& p : catalog.Papers(name)) o.papers << OfferOf(p);
        out << o;
    }
    ui::PrinterOffer pdf{VirtualPdfPrinterName(), {}};
    // The PDF file's papers come from a spooler built here, not from the catalogue.
    const VirtualPdfSpooler file;
    for (const CatalogPaper& p : file.Papers()) pdf.papers << OfferOf(p);
    out << pdf;
    return out;
}

} // namespace

void MainFrame::PrintSetup()
{
    AskPrinter();
    ui::PrinterSetupChoice proposed = ChoiceOf(printer_.setup);
    // Without a printer the PDF file is offered first, on A4 portrait.
    if (!printer_.setup) proposed = {VirtualPdfPrinterName(), 9, QStringLiteral("A4"), 2100, 2970, 1};
    const auto chosen = ui::CurrentPrompt().ChoosePrinterSetup({.title = QStringLiteral("プリンタの設定"),
                                                         .proposed = proposed,
                                                         .printers = Offers(*printer_.catalog),
                                                         .parent = this});
    if (!chosen) return;
    std::optional<PrinterSetup> next;
    // A choice with no printer clears the setup.
    if (!chosen->printer.isEmpty()) next = SetupOf(*chosen);
    // Only a change that shows on paper is stored. A choice that renames the paper alone is
    // dropped, along with its new name.
    if (SamePaper(next, printer_.setup)) return;
    printer_.setup = next;
    RefreshAllViews();
}

void MainFrame::PageSetting()
{
    PagelookView* v = ActiveView();
    if (!v) return;
    // The printer is asked before the dialog, so its paper mode and its setup button both work
    // with a known printer.
    AskPrinter();
    PageSettingDialog d(QStringLiteral("ページ設定  - %1").arg(v->Document().DisplayName()), v->PaperMode(),
                        v->PrintFlags(), this);
    // The dialog's printer button runs the full print setup. That may refresh every view while the
    // dialog is still open.
    d.printerSetup = [this] { PrintSetup(); };
    if (d.exec() != QDialog::Accepted) return;
    v->PrintFlags() = d.Flags();
    // A negative mode leaves the view's paper mode as it was.
    if (d.Mode() >= 0) v->SetPaperMode(d.Mode());
    tree_->ShowPrintFlags(v->TreeItem(), v->PrintFlags());
    v->Refresh(false);
}

} // namespace nv::viewer
