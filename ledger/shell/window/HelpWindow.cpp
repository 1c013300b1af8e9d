#include "ledger/shell/window/HelpWindow.h"

#include "engine/core/EngineLog.h"
#include "platform/ui/MessagePath.h"
#include "platform/ui/Prompt.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>

namespace nv {

HelpWindow::HelpWindow(const QString& page, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    auto* layout = new QVBoxLayout(this);
    text_ = new QTextBrowser(this);
    text_->setObjectName(QStringLiteral("helpText"));
    // Links to other pages of the help stay in the window; a page on the
    // web has nowhere to open on such a machine.
    text_->setOpenLinks(true);
    text_->setSource(QUrl::fromLocalFile(page), QTextDocument::HtmlResource);
    layout->addWidget(text_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    layout->addWidget(buttons);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    const QString title = text_->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("ヘルプ") : title);
    // A line of the page's width (44 of its letters) and most of the screen's height.
    const QFontMetrics metrics(text_->font());
    QSize size(metrics.horizontalAdvance(QChar(0x3042)) * 48, metrics.lineSpacing() * 40);
    const QScreen* screen = parent ? parent->screen() : this->screen();
    if (!screen) {
        resize(size);
        return;
    }
    // Whole on the screen, in its middle.
    const QRect area = screen->availableGeometry();
    size = size.boundedTo(area.size() * 9 / 10);
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area));
}

namespace {

// The program a desktop entry runs: the first word of its Exec line.
QString ExecProgram(const QString& exec)
{
    const QString first = exec.trimmed().section(QLatin1Char(' '), 0, 0);
    return first.startsWith(QLatin1Char('"')) ? exec.trimmed().section(QLatin1Char('"'), 1, 1) : first;
}

// A desktop entry that opens HTML pages in a window of its own.
QString DesktopBrowser(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&f);
    bool entry = false, html = false, terminal = false;
    QString program;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) entry = line == QLatin1String("[Desktop Entry]");
        if (!entry) continue;
        if (line.startsWith(QLatin1String("MimeType=")))
            html = line.mid(9).split(QLatin1Char(';')).contains(QLatin1String("text/html"));
        if (line.startsWith(QLatin1String("Terminal="))) terminal = line.mid(9) == QLatin1String("true");
        if (line.startsWith(QLatin1String("Exec="))) program = ExecProgram(line.mid(5));
    }
    if (!html || terminal || program.isEmpty()) return {};
    return QStandardPaths::findExecutable(program);
}

} // namespace

QString FindBrowser()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList names;
    for (const char* variable : {"BROWSER", "DEFAULT_BROWSER"})
        for (const QString& entry : env.value(QLatin1String(variable)).split(QLatin1Char(':'), Qt::SkipEmptyParts))
            names << entry.section(QLatin1Char(' '), 0, 0);
    // Debian's choice of browser, then the common ones.
    names << QStringLiteral("x-www-browser") << QStringLiteral("gnome-www-browser") << QStringLiteral("firefox")
          << QStringLiteral("firefox-esr") << QStringLiteral("chromium") << QStringLiteral("chromium-browser")
          << QStringLiteral("google-chrome") << QStringLiteral("epiphany-browser") << QStringLiteral("epiphany")
          << QStringLiteral("konqueror") << QStringLiteral("falkon") << QStringLiteral("midori")
          << QStringLiteral("opera") << QStringLiteral("vivaldi") << QStringLiteral("brave-browser");
    for (const QString& name : names)
        if (const QString found = QStandardPaths::findExecutable(name); !found.isEmpty()) return found;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files))
            if (const QString found = DesktopBrowser(dir.filePath(file)); !found.isEmpty()) return found;
    }
    return {};
}

void OpenHelpPage(QWidget* parent, QPointer<HelpWindow>& help, const std::function<bool(const QUrl&)>& openUrl,
                  const std::vector<std::string>& places)
{
    QString shown;
    for (const std::string& place : places) {
        if (QFile::exists(QString::fromStdString(place))) {
            shown = QString::fromStdString(place);
            break;
        }
    }
    if (shown.isEmpty()) {
        // The package puts the page in its share folder; one the person
        // copied into the data folder is read first. Every place is said, so
        // whoever mends it sees where the page should be.
        QString text = QStringLiteral("ヘルプを表示できません\nヘルプのページ %1 は次のどこにもありません:")
                           .arg(QFileInfo(QString::fromUtf8(kHelpPage)).fileName());
        std::string logged;
        for (const std::string& place : places) {
            text += QLatin1Char('\n') + ui::UnbrokenPath(QString::fromStdString(place));
            logged += (logged.empty() ? "" : ", ") + place;
        }
        LogLine("Menu", "help page missing: looked in " + logged);
        ui::Warn(text + QStringLiteral("\nパッケージを入れ直してください。"), parent);
        return;
    }
    // The desktop opens a page through xdg-open, which starts a browser
    // without saying whether there is one: where none is installed the
    // program shows the page itself. A browser the desktop cannot reach (no
    // xdg-open) is started on the page directly, and only one that does not
    // start either leaves the page to the program's window.
    const QString browser = FindBrowser();
    if (!browser.isEmpty() && openUrl(QUrl::fromLocalFile(shown))) return;
    if (!browser.isEmpty() && QProcess::startDetached(browser, {shown})) {
        LogLine("Menu", "help page " + shown.toStdString() + " opened by starting " + browser.toStdString() +
                            ": the desktop did not open it");
        return;
    }
    LogLine("Menu", "help page " + shown.toStdString() + " shown in the program's window: " +
                        (browser.isEmpty() ? std::string("no web browser is installed")
                                           : "the desktop did not open it with " + browser.toStdString() +
                                                 ", nor did it start"));
    if (!help) help = new HelpWindow(shown, parent);
    help->show();
    help->raise();
    help->activateWindow();
}

} // namespace nv
