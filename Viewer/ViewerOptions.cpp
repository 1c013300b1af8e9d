#include "Viewer/ViewerOptions.h"

#include "Viewer/OptionKeys.h"

#include "engine/core/EngineLog.h"
#include "platform/core/FileErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace nv::viewer {

namespace {
// Why the settings file could not be written, asked of the system: QSettings
// only says that it failed. Its file is written beside and renamed, so the
// folder must take a file, and what stands at the name must be a file.
int WriteErrorOf(const QString& file)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    if (::access(folder.constData(), W_OK) != 0) return errno;
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return EIO;
    }
    return errno == ENOENT ? EIO : errno;
}

int ReadInt(QSettings& s, const char* key)
{
    bool ok = false;
    const int v = s.value(key, 0).toInt(&ok);
    return ok ? v : 0;
}
} // namespace

ViewerOptions ViewerOptions::Load(QSettings& settings)
{
    ViewerOptions o;
    settings.beginGroup(keys::kGroup);
    o.printMode = ReadInt(settings, keys::kPrintMode);
    // Any other value would leave a view without a paper to show.
    if (o.printMode < 0 || o.printMode > 3) o.printMode = 0;
    o.wakusen = ReadInt(settings, keys::kWakusen);
    o.headOffSet = ReadInt(settings, keys::kHeadOffSet);
    o.logPath = settings.value(keys::kLogPath, QString()).toString();
    o.logMode = ReadInt(settings, keys::kLogMode);
    o.mainViewMax = ReadInt(settings, keys::kMainViewMax);
    o.childViewMax = ReadInt(settings, keys::kChildViewMax);
    settings.endGroup();
    return o;
}

void ViewerOptions::Save(QSettings& settings) const
{
    settings.beginGroup(keys::kGroup);
    settings.setValue(keys::kPrintMode, printMode);
    settings.setValue(keys::kWakusen, wakusen);
    settings.setValue(keys::kHeadOffSet, headOffSet);
    settings.setValue(keys::kChildViewMax, childViewMax);
    settings.setValue(keys::kMainViewMax, mainViewMax);
    settings.setValue(keys::kLogPath, logPath);
    settings.setValue(keys::kLogMode, logMode);
    settings.endGroup();
}

QString ViewerOptions::Store(QSettings& settings) const
{
    Save(settings);
    settings.sync();
    if (settings.status() == QSettings::NoError) return {};
    const std::string file = settings.fileName().toStdString();
    const int err = WriteErrorOf(settings.fileName());
    LogLine("Pagelook", "環境設定を保存できません: " + file + ": " + std::strerror(err) +
                            (settings.status() == QSettings::FormatError ? " (format)" : ""));
    return QString::fromStdString(FileErrorText(err, file));
}

std::unique_ptr<QSettings> ViewerOptions::OpenSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, keys::kOrganisation,
                                       keys::kApplication);
}

} // namespace nv::viewer
