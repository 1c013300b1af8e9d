// The output jobs of the control: report documents, print jobs, a host's
// device context, and printing a stored document again.
#include "control/CInkplateCtrl.h"

#include "control/CXForm.h"
#include "control/CXPrinters.h"
#include "control/ControlErrors.h"
#include "control/ControlText.h"
#include "engine/core/EngineLog.h"
#include "engine/core/PathUtil.h"
#include "engine/render/TvReportDoc.h"
#include "engine/store/TvDocStore.h"
#include "platform/automation/HandleTable.h"
#include "platform/core/Cp932.h"
#include "platform/qt/PrinterByName.h"

#include <QFileInfo>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace nv {

// Called each time an output starts successfully (a document, a print job, a device context set by
// the host), so the face list is rebuilt at that point and marked built.
void CInkplateCtrl::RebuildFaceList()
{
    m_faceList.Rebuild();
    m_bFaceListBuilt = true;
}

namespace {

// A numbered name an empty file of ours reserved: removed only while it is
// still that empty file, never what another program wrote there since.
void RemoveReservedFile(const std::string& path)
{
    // lstat does not follow a link, so a symbolic link at the path is not a regular file and is
    // left alone; a file with any bytes in it is also kept.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) ::unlink(path.c_str());
}

} // namespace

void CInkplateCtrl::DropReservedDocumentName()
{
    // The flag is cleared before the removal, so a second call removes nothing, and a name the
    // caller chose (flag false) is never removed here.
    if (!m_bReservedDocumentName) return;
    m_bReservedDocumentName = false;
    RemoveReservedFile(m_strDocumentFileName);
}

void CInkplateCtrl::EndJobFile(bool written)
{
    // A written file now belongs to the user: clearing the flag keeps any later
    // DropReservedDocumentName from removing it, and the name stays for the host to ask for. An
    // unwritten job loses both its reserved file and its name.
    if (written) {
        m_bReservedDocumentName = false;
        return;
    }
    DropReservedDocumentName();
    m_strDocumentFileName.clear();
}

void CInkplateCtrl::EndJobHandle()
{
    // Only a handle StartPrinter reserved is removed from the table; a handle the host passed to
    // SetOutputDC is its own and is only forgotten.
    if (m_bOwnOutputDc) RemoveHandle(m_hOutputDc);
    m_hOutputDc = 0;
    m_bOwnOutputDc = false;
}

std::unique_ptr<OutputJob> CInkplateCtrl::MakeJob(CXPrinter& printer, const std::string& docName, int32_t& result)
{
    // Sets result on every path: tvlErrCreateDc when no job could be made, tvlErrStartDoc when it
    // would not start, tvlNoError with the job otherwise. Any name left from an earlier job is
    // dropped first.
    std::unique_ptr<OutputJob> job;
    DropReservedDocumentName();
    m_strDocumentFileName.clear();
    try {
        printer.Refresh();
        bool reserved = false;
        // The flag it fills says whether the job's file name was reserved, and decides whether
        // EndJobFile may later remove that file.
        const std::string name = printer.JobPrinterName(&reserved);
        // The PDF file a job writes is what the host asks for afterwards.
        if (const QString pdf = PdfFileOfPrinterName(QString::fromStdString(name)); !pdf.isEmpty())
            m_strDocumentFileName = QFileInfo(pdf).absoluteFilePath().toStdString();
        m_bReservedDocumentName = reserved;
        // A set m_jobFactory makes the job in place of MakeQtOutputJob.
        job = m_jobFactory ? m_jobFactory(name) : MakeQtOutputJob(name);
    } catch (const std::exception& e) {
        LogLine("Inkplate", "プリンタ " + printer.GetPrinterName() + " の印刷ジョブを作れません: " + LogText(e));
        job.reset();
    }
    if (!job) {
        // Nothing was written, so a reserved file of this job is removed and its name forgotten.
        EndJobFile(false);
        result = tvlErrCreateDc;
        return nullptr;
    }
    if (!job->StartDoc(docName)) {
        LogJobFailure("印刷を開始できません", *job);
        EndJobFile(false);
        result = tvlErrStartDoc;
        return nullptr;
    }
    // BeginJob is called only once StartDoc has succeeded.
    printer.BeginJob();
    result = tvlNoError;
    return job;
}

int32_t CInkplateCtrl::StartDocument(const std::string& fileName, const std::string& documentName)
{
    // With more than one fault, the first check that fails chooses the error: no printer, then an
    // open document, then an open print job.
    if (!HasPrinters()) return tvlErrNoPrinter;
    if (m_bDocumentOpen) return tvlErrAlreadyOpenDocument;
    if (m_bPrintJobOpen) return tvlErrAlreadyOpenPrinter;
    // The name goes into the file: refuse what it cannot hold before
    // anything is made.
    const std::string storedName = HostTextToEngine(documentName, "DocumentName");
    // From here the previous store and the forms' stored pages are gone, even when a later step
    // fails.
    for (const auto& f : m_forms) f->ClearStored();
    m_pDocStore.reset();
    auto store = std::make_unique<TvDocStore>();
    try {
        if (CurrentPrinter()) store->PrinterSettings().CopyFrom(CurrentPrinter()->Settings());
    } catch (const std::exception& e) {
        LogLine("Inkplate", "プリンタの設定をドキュメントに写せません: " + LogText(e));
        return tvlErrCreateDocument;
    }
    std::string path;
    const std::string folder = HostPath(m_strDocumentPath);
    if (!fileName.empty()) {
        std::string normalised;
        // A name given by the caller is joined to the normalised folder; without one, a numbered
        // Tvdoc name with the tvd extension is made in the folder.
        if (NormaliseFolder(normalised, folder, true) != 0) return tvlErrCreateDocument;
        JoinPath(path, normalised, HostPath(fileName));
    } else if (MakeUniqueFileName(path, folder, "Tvdoc", "tvd", 1, true) != 0) {
        return tvlErrCreateDocument;
    }
    store->Header().m_bPacked = (m_nFlags & tvlFlagsCompress) ? 1 : 0;
    store->Header().m_strName = storedName;
    store->SetWorkFolder(HostPath(m_strWorkPath));
    try {
        // The new store is still local: if Create throws, none of the control's state has changed
        // apart from the cleared store.
        store->Create(path);
    } catch (const std::exception& e) {
        LogLine("Inkplate", "ドキュメントファイル " + path + " を作成できません: " + LogText(e));
        // The numbered name was reserved by an empty file of our own.
        if (fileName.empty()) RemoveReservedFile(path);
        return tvlErrCreateDocument;
    }
    // State is set only after Create succeeded; the name counts as reserved only when it was
    // generated, so a caller-named file is never removed by DropReservedDocumentName.
    RebuildFaceList();
    m_pDocStore = std::move(store);
    m_nPage = 1;
    m_nOutput = tvlOutputDocument;
    m_strDocumentFileName = path;
    m_bReservedDocumentName = fileName.empty();
    m_strDocumentName = documentName;
    m_bDocumentOpen = true;
    return tvlNoError;
}

int32_t CInkplateCtrl::EndDocument()
{
    if (!m_bDocumentOpen) return tvlErrNotOpenDocument;
    const std::string storedName = HostTextToEngine(m_strDocumentName, "DocumentName");
    int32_t result = tvlNoError;
    try {
        // The header's name and packing are set again from the current m_strDocumentName and
        // m_nFlags before the font list is written and the store closed.
        m_pDocStore->Header().m_strName = storedName;
        m_pDocStore->Header().m_bPacked = (m_nFlags & tvlFlagsCompress) ? 1 : 0;
        m_pDocStore->WriteObjectList(m_fonts);
        m_pDocStore->Close();
    } catch (...) {
        LogLine("Inkplate", "ドキュメントファイル " + m_strDocumentFileName + " を書き終えられません: "
                                + CurrentExceptionText());
        result = tvlErrWriteDocument;
        // Any failure discards the store and removes a reserved empty file; the document still
        // ends as closed, with tvlErrWriteDocument.
        m_pDocStore->Discard();
        DropReservedDocumentName();
    }
    // After a good close the file is the finished document and no longer reserved.
    m_bReservedDocumentName = false;
    m_bDocumentOpen = false;
    m_nOutput = tvlOutputNone;
    return result;
}

int32_t CInkplateCtrl::AbortDocument()
{
    if (!m_bDocumentOpen) return tvlErrNotOpenDocument;
    // Nothing of it is wanted: drop the store rather than write it.
    try {
        // A failed Discard is only logged; the abort still returns tvlNoError.
        m_pDocStore->Discard();
    } catch (const std::exception& e) {
        LogLine("Inkplate", "ドキュメントファイル " + m_strDocumentFileName + " を破棄できません: " + LogText(e));
    }
    m_bDocumentOpen = false;
    // The store removes a target it made itself; an older document of the
    // name is the user's and stays.
    DropReservedDocumentName();
    return tvlNoError;
}

int32_t CInkplateCtrl::StartPrinter(const std::string& printerName, const std::string& documentName)
{
    // The same checks as StartDocument, in a different order, so an open print job is reported
    // before an open document.
    if (m_bPrintJobOpen) return tvlErrAlreadyOpenPrinter;
    if (m_bDocumentOpen) return tvlErrAlreadyOpenDocument;
    if (!HasPrinters()) return tvlErrNoPrinter;
    // An empty name keeps the current printer.
    if (!printerName.empty()) {
        if (Printers().SelectPrinter(printerName) != 0) return tvlErrPrinterNotExists;
    }
    CXPrinter* printer = CurrentPrinter();
    if (!printer) return tvlErrNoPrinter;
    // Any earlier handle is released before the new job, so a failed MakeJob leaves no output
    // handle either.
    EndJobHandle();
    m_strDocumentName = documentName;
    int32_t result = tvlNoError;
    m_pJob = MakeJob(*printer, documentName, result);
    if (!m_pJob) return result;
    // The handle is reserved only once the job has started, and marked owned so EndJobHandle
    // removes it later.
    m_hOutputDc = ReserveHandle(HandleKind::DeviceContext);
    m_bOwnOutputDc = true;
    RebuildFaceList();
    m_nOutput = tvlOutputPrinter;
    m_bPrintJobOpen = true;
    m_nPage = 1;
    return tvlNoError;
}

int32_t CInkplateCtrl::EndPrinter()
{
    if (!m_bPrintJobOpen) return tvlErrNotOpenPrinter;
    // Both flags are cleared before anything can fail, so even a failing end leaves no print job
    // open.
    m_bPrintJobOpen = false;
    m_nOutput = tvlOutputNone;
    if (!m_pJob) return tvlErrInvalidHdc;
    const bool ended = m_pJob->EndDoc();
    if (!ended) LogJobFailure("印刷を終了できません", *m_pJob);
    m_pJob.reset();
    // A job whose EndDoc failed loses its reserved file, just as an aborted one does.
    EndJobFile(ended);
    EndJobHandle();
    return ended ? tvlNoError : tvlErrEndDoc;
}

int32_t CInkplateCtrl::AbortPrinter()
{
    if (!m_bPrintJobOpen) return tvlErrNotOpenPrinter;
    m_bPrintJobOpen = false;
    if (!m_pJob) return tvlErrInvalidHdc;
    m_pJob->AbortDoc();
    m_pJob.reset();
    EndJobFile(false);
    EndJobHandle();
    return tvlNoError;
}

int32_t CInkplateCtrl::SetOutputDC(int32_t hDC)
{
    if (m_bDocumentOpen) return tvlErrAlreadyOpenDocument;
    if (m_bPrintJobOpen) return tvlErrAlreadyOpenPrinter;
    // A zero or unknown handle raises a control error rather than returning a code; by the time of
    // the lookup an earlier handle is already dropped and output is none.
    if (hDC == 0) ThrowControlError(kErrInvalidValue, kTextBadHdc);
    EndJobHandle();
    m_nOutput = tvlOutputNone;
    if (!LookUpHandle(HandleKind::DeviceContext, hDC)) ThrowControlError(kErrInvalidValue, kTextBadHdc);
    m_hOutputDc = hDC;
    RebuildFaceList();
    m_nOutput = tvlOutputDC;
    return tvlNoError;
}

int32_t CInkplateCtrl::Initialize()
{
    int32_t result = tvlNoError;
    // An open job and an open document are both aborted; when both were open, the document's error
    // is the one returned.
    if (m_bPrintJobOpen) {
        AbortPrinter();
        result = tvlErrAlreadyOpenPrinter;
    }
    if (m_bDocumentOpen) {
        AbortDocument();
        result = tvlErrAlreadyOpenDocument;
    }
    CloseAllForms();
    m_nOutput = tvlOutputNone;
    m_pJob.reset();
    EndJobHandle();
    m_strDocumentFileName.clear();
    m_nPage = 0;
    if (!HasPrinters()) return tvlErrNoPrinter;
    CXPrinter* previous = CurrentPrinter();
    CXPrinter* printer = Printers().DefaultPrinter();
    if (!printer) return tvlErrNoPrinter;
    // A previous printer other than the default is forgotten, and the default, now current, is
    // forgotten as well.
    if (previous && previous != printer) previous->Forget();
    SetCurrentPrinter(printer);
    printer->Forget();
    return result;
}

int32_t CInkplateCtrl::PrintDocument(const std::string& fileName)
{
    if (m_bPrintJobOpen) return tvlErrAlreadyOpenPrinter;
    if (m_bDocumentOpen) return tvlErrAlreadyOpenDocument;
    if (!HasPrinters()) return tvlErrNoPrinter;
    std::string found;
    const int where = FindFileOnPathList(found, HostPath(m_strDocumentPath), HostPath(fileName), false);
    // -1 means the file is not in the document folder (tvlErrOpenDocument); any other non-zero
    // value means it was found but ProbeFile gives the reason it cannot be read
    // (tvlErrReadDocument).
    if (where != 0) {
        std::string why;
        if (where == -1) {
            why = "ドキュメントのフォルダ (" + m_strDocumentPath + ") にありません。";
        } else {
            ProbeFile(found, &why);
            why = Cp932ToUtf8(why);
        }
        LogLine("Inkplate", "ドキュメントファイル " + fileName + " を開けません: " + why);
        return where == -1 ? tvlErrOpenDocument : tvlErrReadDocument;
    }
    CXPrinter* printer = CurrentPrinter();
    if (!printer) return tvlErrNoPrinter;
    try {
        printer->Refresh();
    } catch (const std::exception& e) {
        // The settings read last still serve the job.
        LogLine("Inkplate", "プリンタ " + printer->GetPrinterName() + " の設定を読み直せません: " + LogText(e));
    }
    // Any document the control still held is dropped before the stored one is printed.
    m_pDocStore.reset();
    TvReportDoc doc;
    try {
        doc.Open(found);
    } catch (const std::exception& e) {
        LogLine("Inkplate", "ドキュメントファイル " + found + " を開けません: " + LogText(e));
        return tvlErrOpenDocument;
    }
    // The job is named after the name stored in the document's header, converted from CP932.
    const std::string jobName = Cp932ToUtf8(doc.Store().Header().m_strName);
    int32_t result = tvlNoError;
    std::unique_ptr<OutputJob> job = MakeJob(*printer, jobName, result);
    if (!job) return result;
    try {
        const int16_t scale = printer->PrintScale();
        // The loop stops at the first page error: a failed StartPage breaks out, and a failed
        // EndPage sets result, which ends the loop condition. For 5 pages with EndPage failing on
        // page 3, pages 4 and 5 are never started.
        for (int32_t n = 1; n <= doc.PageCount() && result == tvlNoError; ++n) {
            doc.GetPageData(n);
            // Each page's data is loaded and its settings applied to the job before its StartPage,
            // then drawn at the printer's scale.
            printer->ApplyDevMode(*job, doc.GetPageSettings(n));
            if (!job->StartPage()) {
                LogJobFailure("ページ " + std::to_string(n) + " を始められません", *job);
                result = tvlErrStartPage;
                break;
            }
            doc.DrawPage(*job->PageDc(), n, {0, 0}, scale);
            if (!job->EndPage()) {
                LogJobFailure("ページ " + std::to_string(n) + " を出力できません", *job);
                result = tvlErrEndPage;
            }
        }
    } catch (...) {
        LogLine("Inkplate", "ドキュメントファイル " + found + " を読み続けられません: " + CurrentExceptionText());
        // A document that cannot be read any further is not ended as if whole.
        job->AbortDoc();
        EndJobFile(false);
        // An earlier page error is kept; otherwise the failure is reported as tvlErrReadDocument.
        return result == tvlNoError ? tvlErrReadDocument : result;
    }
    // A page the printer refused stops the loop, but the pages before it
    // have gone out: the job is ended as usual.
    const bool ended = job->EndDoc();
    EndJobFile(ended);
    // When the job ends well, a page error from the loop is still returned; a failed EndDoc
    // overrides it with tvlErrEndDoc.
    if (ended) return result;
    LogJobFailure("印刷を終了できません", *job);
    return tvlErrEndDoc;
}

} // namespace nv
