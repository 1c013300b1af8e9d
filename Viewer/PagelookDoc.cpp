/*
 * Opens a report document and turns every failure into a logged line, a prompt and a null result.
 * Read does the work and throws on any failure, treating a document with no pages as one.
 * StartReading starts Read through std::async, which may instead defer it until get on the calling
 * thread. Both Open overloads end in Finish, which is where the catching, logging and prompting
 * happen.
 */
#include "Viewer/PagelookDoc.h"

#include "engine/core/AppException.h"
#include "engine/core/EngineLog.h"
#include "platform/core/Cp932.h"
#include "platform/ui/Prompt.h"

#include <QFileInfo>

#include <new>

namespace nv::viewer {

QString PagelookDoc::NoPagesText() { return QStringLiteral("指定されたタベロドキュメントファイルには\nページがありません。"); }

QString PagelookDoc::FailedToOpenText(const QString& path)
{
    return path + QStringLiteral("\nドキュメントを開くことができませんでした。");
}

namespace {
// The message names the file; the log keeps which and why for later.
void LogRefusal(const QString& path, const std::string& why)
{
    LogLine("Pagelook", "ドキュメント " + path.toStdString() + " を開けません: " + why);
}
} // namespace

std::unique_ptr<PagelookDoc> PagelookDoc::Read(const QString& path)
{
    std::unique_ptr<PagelookDoc> doc(new PagelookDoc);
    doc->path_ = path;
    doc->doc_.Open(path.toStdString());
    if (doc->doc_.PageCount() <= 0) {
        // The engine's messages are CP932, so the text is converted first. It goes in as the
        // argument to "%s" so that nothing in it is read as a format directive.
        CAppException none(std::string_view("%s"), {FormatArg(*Utf8ToCp932(NoPagesText().toStdString()))});
        none.m_nMessageId = kNoPagesId;
        throw none;
    }
    doc->storedName_ = QString::fromUtf8(Cp932ToUtf8(doc->doc_.Store().Header().m_strName));
    return doc;
}

PagelookDoc::Reading PagelookDoc::StartReading(const QString& path)
{
    Reading reading;
    reading.path_ = path;
    // The path is captured by value because the reading may run after this function has returned.
    reading.read_ = std::async(std::launch::async | std::launch::deferred, [path] { return Read(path); });
    return reading;
}

std::unique_ptr<PagelookDoc> PagelookDoc::Open(const QString& path)
{
    return Finish(path, [&] { return Read(path); });
}

std::unique_ptr<PagelookDoc> PagelookDoc::Open(Reading reading)
{
    // What the reading threw is thrown again here, on this thread.
    return Finish(reading.path_, [&] { return reading.read_.get(); });
}

template <class ReadDoc>
std::unique_ptr<PagelookDoc> PagelookDoc::Finish(const QString& path, ReadDoc read)
{
    std::unique_ptr<PagelookDoc> doc;
    try {
        // For a Reading, get rethrows here whatever Read threw on its thread.
        doc = read();
    } catch (const CAppException& e) {
        LogRefusal(path, LogText(e));
        // A CAppException carries its own message. Any other exception gets the generic
        // failed-to-open text with the path.
        e.ReportError(ui::MbOk | ui::MbIconExclamation);
        return nullptr;
    } catch (const std::exception& e) {
        // File and archive errors, and anything else a damaged file provokes.
        LogRefusal(path, LogText(e));
        ui::MessageBox(FailedToOpenText(path), ui::MbOk | ui::MbIconExclamation);
        return nullptr;
    }
    return doc;
}

QString PagelookDoc::Title() const { return QFileInfo(path_).fileName(); }

QString PagelookDoc::DisplayName() const
{
    // For example, "/tmp/sales.may.tvr" with no stored name gives "sales.may".
    return storedName_.isEmpty() ? QFileInfo(path_).completeBaseName() : storedName_;
}

} // namespace nv::viewer
