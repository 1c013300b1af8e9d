/*
 * Drives a print control through one drawing job: it starts a printer or a document, opens the
 * form, makes the job's layers visible, writes the header and each page's fields, prints each
 * page, and ends the output. A JobRun holds the control, job and context by reference for a single
 * run. Steps shows a warning and throws on the first failing control call, and Run then leaves
 * through Exit, which aborts any open output and closes the form without reporting anything more.
 * The Hourglass keeps the window busy until Restore, which acts only once.
 */
#include "ledger/journal/print/DrawingJob.h"

#include "engine/core/EngineLog.h"
#include "ledger/common/DrawErrMsg.h"
#include "ledger/common/ShownFailure.h"
#include "platform/core/Failure.h"
#include "platform/ui/Prompt.h"

#include <unordered_map>

namespace nv {

namespace {

// The window's hourglass until restored or the scope ends.
class Hourglass {
public:
    // busy_ is held by reference, so the function passed must outlive the Hourglass; JobRun passes
    // its context's Busy.
    explicit Hourglass(const std::function<void(bool)>& busy) : busy_(busy)
    {
        if (busy_) busy_(true);
    }
    ~Hourglass() { Restore(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
    void Restore()
    {
        // on_ makes every Restore after the first do nothing, so each exit path may call it.
        if (!on_) return;
        on_ = false;
        if (busy_) busy_(false);
    }

private:
    const std::function<void(bool)>& busy_;
    bool on_ = true;
};

// A failed step: its message has been shown; the exit path follows.
struct FailureAlreadyShown : Failure {};

class JobRun {
public:
    JobRun(const ObjectRef& control, const DrawingJob& job, const PrintContext& context)
        : ink_(control), job_(job), context_(context), hourglass_(context.Busy)
    {
    }

    // Returns true only when every step ran. A FailureAlreadyShown has had its warning already,
    // while the other failures are shown here; every failure ends in Exit and false.
    bool Run()
    {
        Status(kLedgerWorkingStatus);
        try {
            Steps();
            return true;
        } catch (const FailureAlreadyShown&) {
            // Its message has been shown; only the exit path is left.
        } catch (const AutomationError& e) {
            Warn(ShownFailure("JournalPrint", e));
        } catch (const Failure& e) {
            Warn(ShownFailure("JournalPrint", e));
        }
        Exit();
        return false;
    }

private:
    void Status(const char* text)
    {
        if (job_.LedgerStatus && context_.Status) gsStatusText(*context_.Status, text);
    }

    void Warn(const std::string& text) { ui::Warn(QString::fromStdString(text), context_.Parent); }

    // A nonzero code from a control method is warned with its text, and the job stops without a
    // second message.
    void Check(const char* method, const Variant& result)
    {
        int32_t code = result.ToLong();
        if (code == 0) return;
        Warn(ControlFailureText(method, code));
        throw FailureAlreadyShown{};
    }

    // A field and the id of its Text member, looked up once per job: every
    // page writes the same few hundred fields again.
    struct Field {
        ObjectRef object;
        int32_t textId;
    };

    // A name's first lookup asks fieldList_, so Steps sets that list before the first Write; later
    // pages reuse the cached object and Text id.
    const Field& FieldNamed(const std::string& name)
    {
        auto it = fields_.find(name);
        if (it != fields_.end()) return it->second;
        ObjectRef o(fieldList_.Get("Item", {Variant(name)}));
        const int32_t textId = IdOfName(o.Get(), "Text");
        return fields_.emplace(name, Field{std::move(o), textId}).first->second;
    }

    void Write(const std::vector<FieldWrite>& writes)
    {
        for (const FieldWrite& w : writes) {
            const Field& f = FieldNamed(w.Name);
            // An empty Property writes the Text member through its cached id; otherwise the
            // property is named.
            if (w.Property.empty()) f.object.Put(f.textId, w.Value);
            else f.object.Put(w.Property, w.Value);
        }
    }

    void Steps()
    {
        Check("Initialize", ink_.Call("Initialize"));
        ObjectRef printer(ink_.Get("Printer"));
        printer.Put("Orientation", Variant(job_.Orientation));
        printer.Put("PaperSize", Variant(int32_t{9}));
        printer.Put("PrintScale", Variant(int16_t{100}));
        if (job_.Mode == OutputMode::Printer) {
            if (ObjectRef(ink_.Get("TvPrinters")).Get("Count").ToLong() == 0) {
                // The hourglass is restored before the warning is shown.
                hourglass_.Restore();
                Warn(kNoPrinterMessage);
                throw FailureAlreadyShown{};
            }
            if (!job_.PrintFolder.empty()) ink_.Put("DocumentPath", Variant(job_.PrintFolder));
            Check("StartPrinter", ink_.Call("StartPrinter", {Variant(""), Variant(job_.DocumentName)}));
        } else {
            Check("StartDocument", ink_.Call("StartDocument", {Variant(job_.DocumentFile), Variant(job_.DocumentName)}));
        }
        // From here a failing step makes Exit abort the output.
        outputOpen_ = true;
        form_ = ObjectRef(ink_.Call("OpenForm", {Variant(job_.FormFile)}));
        ObjectRef layers(form_.Get("TvLayers"));
        for (const std::string& name : job_.Layers)
            ObjectRef(layers.Get("Item", {Variant(name)})).Put("VisibleAtPrint", Variant(true));
        form_.Call("ClearAllFields");
        fieldList_ = ObjectRef(form_.Get("TvObjects"));
        Write(job_.Header);
        for (const ReportPage& page : job_.Pages) {
            Write(page.Writes);
            Check("PrintOut", form_.Call("PrintOut"));
            // Without this clear, a field keeps the previous page's value unless the page writes
            // it again.
            if (job_.ClearAfterEachPage) form_.Call("ClearAllFields");
        }
        // formOpen_ drops before Close, so Exit does not try a Close that has already thrown.
        formOpen_ = false;
        form_.Call("Close");
        if (job_.Mode == OutputMode::Printer) {
            Check("EndPrinter", ink_.Call("EndPrinter"));
            outputOpen_ = false;
            Status(kPrintedStatus);
            // The hourglass is restored before the done message is shown.
            hourglass_.Restore();
            // The PDF file the job wrote, as the control names it: empty for
            // a printer.
            const std::string file = ink_.Get("DocumentFileName").ToString();
            ui::Inform(QString::fromUtf8(kPrintDoneMessage) +
                           (file.empty() ? QString() : "\n" + QString::fromUtf8(kPrintFileLine) + QString::fromStdString(file)),
                       context_.Parent);
        } else {
            Check("EndDocument", ink_.Call("EndDocument"));
            outputOpen_ = false;
            Status(kDocumentDoneStatus);
        }
        hourglass_.Restore();
        Status(kReadyStatus);
    }

    // From here nothing is reported: the failure already was.
    void Exit()
    {
        // The abort call matches the mode the output was started in.
        if (outputOpen_) {
            try {
                ink_.Call(job_.Mode == OutputMode::Printer ? "AbortPrinter" : "AbortDocument");
            } catch (const Failure& e) {
                LogLine("JournalPrint", "Inkplate abort: " + LogText(e));
            }
        }
        if (form_ && formOpen_) {
            try {
                form_.Call("Close");
            } catch (const Failure& e) {
                LogLine("JournalPrint", "Inkplate form close: " + LogText(e));
            }
        }
        hourglass_.Restore();
        Status(kReadyStatus);
    }

    const ObjectRef& ink_;
    const DrawingJob& job_;
    const PrintContext& context_;
    Hourglass hourglass_;
    bool outputOpen_ = false;
    // It starts true; Exit also requires form_, which is empty until OpenForm, so nothing is
    // closed before then.
    bool formOpen_ = true;
    ObjectRef form_;
    ObjectRef fieldList_;
    std::unordered_map<std::string, Field> fields_;
};

} // namespace

// Names the failed method and gives the message gfDrawErrMsg returns for its result code.
std::string ControlFailureText(const std::string& method, int32_t result)
{
    return "Err:" + method + "(" + gfDrawErrMsg(result) + ")";
}

bool RunDrawingJob(const ObjectRef& control, const DrawingJob& job, const PrintContext& context)
{
    // Each call builds a new JobRun, so the field cache lives for one job only.
    return JobRun(control, job, context).Run();
}

} // namespace nv
