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
    } catch (const std::exception& e) {
        Warn(ShownFailure("JournalPrint", e), context);
        return false;
    }
}

// The text a page leaves in a field, the last write winning.
std::string PageText(const ReportPage& page, const std::string& field)
{
    std::string text;
    for (const FieldWrite& w : page.Writes)
        if (w.Name == field && w.Property.empty()) text = w.Value.ToString();
    return text;
}

// A figure as a person reads it: its digits with "," every three.
std::string Separated(std::string text)
{
    std::erase(text, ' ');
    size_t digits = text.find_first_of("0123456789");
    if (digits == std::string::npos) return text;
    size_t end = text.find_first_not_of("0123456789", digits);
    if (end == std::string::npos) end = text.size();
    for (size_t at = end; at > digits + 3; at -= 3) text.insert(at - 3, ",");
    return text;
}

// Figures too wide for their cells narrowed on their page; read from the
// form the control prints on, so the cells are the printed ones.
void FitFigures(const std::string& formFile, std::vector<ReportPage>& pages, const FigureFit::Describe& describe)
{
    FigureFit fit(ReadPrintForm(formFile));
    fit.Apply(pages, describe);
}

const std::vector<std::string> kLedgerLayers = {"フレイム", "フレイム２", "明細", "見出し"};
const std::vector<std::string> kSummaryLayers = {"フレイム", "フレイム売上げ", "明細", "見出し"};

} // namespace

std::string ReportFormFile(JournalReport report)
{
    const char* name = report == JournalReport::Ledger            ? kLedgerForm
                       : report == JournalReport::PortraitSummary ? kPortraitSummaryForm
                                                                  : kLandscapeSummaryForm;
    return FindResourcePath(name).value_or(name);
}

std::string PrintFolderPath()
{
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
    return (fs::path(PrintFolderPath()) / name).string();
}

std::string ReportDocumentName(const SideWords& words, JournalReport report, const std::string& partyName)
{
    if (report == JournalReport::Ledger) return std::string(words.Caption) + " " + TrimRight(partyName);
    // The printed title spaces its letters out; a name does not.
    std::string title = SummaryTitle(words);
    std::erase(title, ' ');
    return title;
}

bool PrintLedger(const ObjectRef& control, OutputMode mode, const SideWords& words, const CompanySettings& settings,
                 const PartyRecord& party, const std::vector<JournalLine>& lines, const PrintContext& context)
{
    if (lines.empty()) {
        Warn(kNoLinesToPrintMessage, context);
        return false;
    }
    DrawingJob job;
    try {
        LedgerReport report = BuildLedgerReport(words, settings.PrintName, party, lines);
        job.Header = std::move(report.Header);
        job.Pages = std::move(report.Pages);
    } catch (const std::exception& e) {
        Warn(ShownFailure("JournalPrint", e), context);
        return false;
    }
    if (!Prepare(job, mode, words, JournalReport::Ledger, context)) return false;
    try {
        const std::string partyText = std::string(words.PartyNo) + " " + std::to_string(party.PartyNo) + " " +
                                      TrimRight(party.Name);
        FitFigures(job.FormFile, job.Pages, [&](const ReportPage& page, const std::string& field) {
            const size_t digit = field.find_first_of("0123456789");
            const std::string prefix = field.substr(0, digit), row = field.substr(digit);
            const std::string cell = prefix == "uriage"   ? words.Amount
                                     : prefix == "ukeire" ? words.Settlement
                                     : prefix == "suuryou" ? "数量"
                                     : prefix == "tanka"   ? "単価"
                                                           : "差引残高";
            return std::string(words.Caption) + " " + partyText + " の " + PageText(page, "ページ") + "頁 " + row +
                   "行目 " + cell + " " + Separated(PageText(page, field));
        });
    } catch (const std::exception& e) {
        Warn(ShownFailure("JournalPrint", e), context);
        return false;
    }
    job.DocumentName = ReportDocumentName(words, JournalReport::Ledger, party.Name);
    job.Layers = kLedgerLayers;
    job.LedgerStatus = true;
    return RunDrawingJob(control, job, context);
}

namespace {

bool PrintSummary(const ObjectRef& control, OutputMode mode, const SideWords& words, JournalReport report,
                  std::vector<ReportPage> pages, const PrintContext& context)
{
    DrawingJob job;
    if (!Prepare(job, mode, words, report, context)) return false;
    job.DocumentName = ReportDocumentName(words, report, {});
    job.Layers = kSummaryLayers;
    job.Pages = std::move(pages);
    try {
        FitFigures(job.FormFile, job.Pages, [&](const ReportPage& page, const std::string& field) {
            const int position = field[0] - 'a';
            const int slot = std::stoi(field.substr(1));
            const std::string month = slot == 0 ? std::string() : PageText(page, "tsuki" + std::to_string((slot + 2) / 3));
            return std::string(job.DocumentName) + " " + PageText(page, "hito" + std::to_string(position + 1)) +
                   " の " + (month.empty() ? std::string() : month + "月 ") +
                   PageText(page, "head" + std::to_string(slot)) + " " + Separated(PageText(page, field));
        });
    } catch (const std::exception& e) {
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
