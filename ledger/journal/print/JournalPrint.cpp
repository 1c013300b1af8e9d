/*
 * Turns the journal's ledger and summaries into a DrawingJob and runs it through the drawing
 * control. Each print builds its pages, settles the output place with Prepare, and narrows
 * too-wide figures against the form file it will print on. It then names the job and picks its
 * layers before RunDrawingJob. A Failure at any of these steps is warned once and returns false
 * with nothing drawn. ReportDocumentFile is also used to find the document a preview shows.
 */
#include "ledger/journal/print/JournalPrint.h"

#include "ledger/common/CompanySettings.h"
#include "ledger/common/ShownFailure.h"
#include "ledger/journal/JournalLine.h"
#include "ledger/journal/print/FigureFit.h"
#include "ledger/journal/print/LedgerPages.h"
#include "ledger/journal/print/SummaryPages.h"
#include "platform/core/FileErrors.h"
#include "platform/core/Paths.h"
#include "platform/ui/Prompt.h"

#include <filesystem>
#include <stdexcept>

namespace nv {

namespace {

namespace fs = std::filesystem;

void Warn(const std::string& text, const PrintContext& context)
{
    ui::Warn(QString::fromStdString(text), context.Parent);
}

// Settles where the output goes before anything starts; a folder that cannot
// be made is reported and nothing runs.
bool Prepare(DrawingJob& job, OutputMode mode, const SideWords& words, JournalReport report,
             const PrintContext& context)
{
    // Printer output needs only the PDF printer's folder and document output only the file.
    // ReportDocumentFile makes the same folder, so the folder is checked on either path.
    job.Mode = mode;
    job.FormFile = ReportFormFile(report);
    // The wide summary's paper lies on its side, as its form does.
    if (report == JournalReport::LandscapeSummary) job.Orientation = 2;
    // Where the PDF printer's files go, and the document file: a folder that
    // cannot be made stops the print rather than send it elsewhere.
    try {
        if (mode != OutputMode::Document) job.PrintFolder = PrintFolderPath();
        else job.DocumentFile = ReportDocumentFile(words, report);
        return true;
    } catch (const Failure& e) {
        Warn(ShownFailure("JournalPrint", e), context);
        return false;
    }
}

// Figures too wide for their cells narrowed on their page; read from the
// form the control prints on, so the cells are the printed ones.
void FitFigures(const std::string& formFile, std::vector<ReportPage>& pages, const FigureFit::Describe& describe)
{
    // The form is read fresh for each print and dropped with fit once the pages are adjusted. A
    // read failure or an unfittable figure throws to the caller's catch.
    FigureFit fit(ReadPrintForm(formFile));
    fit.Apply(pages, describe);
}

// The names must match the form's layers; the job makes them visible in this order.
const std::vector<std::string> kLedgerLayers = {"フレイム", "フレイム２", "明細", "見出し"};
const std::vector<std::string> kSummaryLayers = {"フレイム", "フレイム売上げ", "明細", "見出し"};

} // namespace

std::string ReportFormFile(JournalReport report)
{
    const char* name = report == JournalReport::Ledger            ? kLedgerForm
                       : report == JournalReport::PortraitSummary ? kPortraitSummaryForm
                                                                  : kLandscapeSummaryForm;
    // Uses the resource lookup's path when it finds one, else the bare name as OpenForm takes it.
    return FindResourcePath(name).value_or(name);
}

std::string PrintFolderPath()
{
    // Each call makes or checks the folder again, so every caller of this or of ReportDocumentFile
    // can throw.
    const fs::path folder = fs::absolute(fs::path(DataFolderPath()) / kPrintFolder);
    // Printed ledgers are as private as the books.
    if (const std::string why = MakePrivateFolder(folder.string()); !why.empty())
        throw JournalError("印刷用の" + why);
    return folder.string();
}

std::string ReportDocumentFile(const SideWords& words, JournalReport report)
{
    const char* name = report == JournalReport::Ledger            ? words.LedgerDocument
                       : report == JournalReport::PortraitSummary ? words.PortraitDocument
                                                                  : words.LandscapeDocument;
    // Goes through PrintFolderPath, so asking for the document path also makes the folder.
    return (fs::path(PrintFolderPath()) / name).string();
}

std::string ReportDocumentName(const SideWords& words, JournalReport report, const std::string& partyName)
{
    // Trailing spaces of the stored name are dropped: the caption plus "Name   " gives caption + "
    // Name".
    if (report == JournalReport::Ledger) return std::string(words.Caption) + " " + TrimRight(partyName);
    // The printed title spaces its letters out; a name does not.
    std::string title = SummaryTitle(words);
    // Only ASCII spaces are removed, so a title "A B C" becomes "ABC"; other whitespace is kept.
    std::erase(title, ' ');
    return title;
}

bool PrintLedger(const ObjectRef& control, OutputMode mode, const SideWords& words, const CompanySettings& settings,
                 const PartyRecord& party, const std::vector<JournalLine>& lines, const PrintContext& context)
{
    // An empty journal is refused before anything is built or any folder is made.
    if (lines.empty()) {
        Warn(kNoLinesToPrintMessage, context);
        return false;
    }
    DrawingJob job;
    try {
        // Building throws when the running totals overflow; a Failure here stops the print before
        // any folder is made.
        LedgerReport report = BuildLedgerReport(words, settings.PrintName, party, lines);
        job.Header = std::move(report.Header);
        job.Pages = std::move(report.Pages);
    } catch (const Failure& e) {
        Warn(ShownFailure("JournalPrint", e), context);
        return false;
    }
    // Runs after building, so a report that cannot be built makes no folder. It also runs before
    // fitting, because fitting needs job.FormFile.
    if (!Prepare(job, mode, words, JournalReport::Ledger, context)) return false;
    try {
        FitFigures(job.FormFile, job.Pages, [&](const ReportPage& page, const std::string& field) {
            return LedgerFigureName(words, party, page, field);
        });
    } catch (const Failure& e) {
        Warn(ShownFailure("JournalPrint", e), context);
        return false;
    }
    job.DocumentName = ReportDocumentName(words, JournalReport::Ledger, party.Name);
    job.Layers = kLedgerLayers;
    // Ledger prints drive the ledger's status texts; summaries leave them off.
    job.LedgerStatus = true;
    return RunDrawingJob(control, job, context);
}

namespace {

bool PrintSummary(const ObjectRef& control, OutputMode mode, const SideWords& words, JournalReport report,
                  std::vector<ReportPage> pages, const PrintContext& context)
{
    DrawingJob job;
    // Summaries arrive as pages already built, so Prepare is the first step that can stop here.
    // They carry no header, and the fields are cleared after each page instead.
    if (!Prepare(job, mode, words, report, context)) return false;
    job.DocumentName = ReportDocumentName(words, report, {});
    job.Layers = kSummaryLayers;
    job.Pages = std::move(pages);
    try {
        FitFigures(job.FormFile, job.Pages, [&](const ReportPage& page, const std::string& field) {
            return SummaryFigureName(words, page, field);
        });
    } catch (const Failure& e) {
        Warn(ShownFailure("JournalPrint", e), context);
        return false;
    }
    job.ClearAfterEachPage = true;
    return RunDrawingJob(control, job, context);
}

} // namespace

bool PrintSummaryPortrait(const ObjectRef& control, OutputMode mode, const SideWords& words,
                          const CompanySettings& settings, const SummaryData& data, const PrintContext& context)
{
    // The heading comes from the company settings. The two summaries differ only in builder and
    // report, which picks the form, the document file and the orientation.
    return PrintSummary(control, mode, words, JournalReport::PortraitSummary,
                        BuildPortraitSummary(words, SummaryHeadingOf(settings), data), context);
}

bool PrintSummaryLandscape(const ObjectRef& control, OutputMode mode, const SideWords& words,
                           const CompanySettings& settings, const SummaryData& data, const PrintContext& context)
{
    return PrintSummary(control, mode, words, JournalReport::LandscapeSummary,
                        BuildLandscapeSummary(words, SummaryHeadingOf(settings), data), context);
}

} // namespace nv
