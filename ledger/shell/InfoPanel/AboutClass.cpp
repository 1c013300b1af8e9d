/*
 * Builds and shows the package's version box, a fixed-size dialog filled from an AboutInfo and a
 * Registration. The upper part holds a drawn icon and the texts, a two-tone rule separates it, and
 * the lower part holds the legal warning and two buttons. The second button opens a read-only
 * system report assembled from /proc, Qt and the printer list. AboutClass::fcFrmOp is the
 * automation entry point: it takes its texts from the sources set by SetSources, or from
 * DefaultAboutInfo and ReadRegistration when none are set. Those sources are file-level state
 * shared by every call.
 */
#include "ledger/shell/InfoPanel/AboutClass.h"

#include "engine/core/EngineLog.h"
#include "platform/core/Paths.h"
#include "platform/ui/DesignUnits.h"
#include "platform/ui/MessageFace.h"
#include "platform/ui/Prompt.h"

#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSettings>
#include <QSysInfo>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include <pwd.h>
#include <unistd.h>

#ifndef NV_INFOPANEL_MAJOR
// These values apply only when the build does not define NV_INFOPANEL_MAJOR, and all three are
// then defined together.
#define NV_INFOPANEL_MAJOR 2
#define NV_INFOPANEL_MINOR 6
#define NV_INFOPANEL_REVISION 2
#endif

namespace nv {

namespace {

// Empty functions make fcFrmOp fall back to DefaultAboutInfo and ReadRegistration.
std::function<AboutInfo()> gInfo;
std::function<Registration()> gRegistration;

QString CRLF() { return QStringLiteral("\r\n"); }

const char* const kLegalWarning =
    "警告: このプログラムは著作権法および国際条約により保護されています。このプログラムの全部または一部を"
    "無断で複製、改変または配布すると、法律により罰せられることがあります。";

// The box's picture: an open ledger book, drawn rather than shipped.
QPixmap IconPicture()
{
    // Two 33-pixel-wide pages sit side by side at x 6 and x 39, ruled at y 20, 28, 36, 44 and 52.
    // A red spine at x 39 reaches 4 pixels past the pages at each end.
    QPixmap p(79, 72);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x30, 0x50, 0x80), 2));
    g.setBrush(QColor(0xF8, 0xF4, 0xE8));
    g.drawRect(QRectF(6, 10, 33, 52));
    g.drawRect(QRectF(39, 10, 33, 52));
    g.setPen(QPen(QColor(0x80, 0x90, 0xB0), 1));
    for (int y = 20; y < 60; y += 8) {
        g.drawLine(QPointF(10, y), QPointF(35, y));
        g.drawLine(QPointF(43, y), QPointF(68, y));
    }
    g.setPen(QPen(QColor(0xC0, 0x30, 0x30), 2));
    g.drawLine(QPointF(39, 6), QPointF(39, 66));
    return p;
}

// The first line of /proc/<file> that starts with key, after the colon.
// Files there tell no size, so they are read until a read comes back empty.
QString ProcValue(const char* file, const char* key)
{
    QFile f(QStringLiteral("/proc/") + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    // section(':', 1) keeps everything after the first colon, so "model name\t: X" gives "X". The
    // loop stops at the first empty read, and no match yields an empty string.
    for (QByteArray read = f.readLine(); !read.isEmpty(); read = f.readLine()) {
        QString line = QString::fromUtf8(read);
        if (line.startsWith(QLatin1String(key))) return line.section(QLatin1Char(':'), 1).trimmed();
    }
    return {};
}

} // namespace

AboutInfo DefaultAboutInfo()
{
    AboutInfo a;
    a.title = QStringLiteral("のびのび補助簿");
    a.major = NV_INFOPANEL_MAJOR;
    a.minor = NV_INFOPANEL_MINOR;
    a.revision = NV_INFOPANEL_REVISION;
    a.description = QStringLiteral("仕入帳・売上帳と仕入先・売上先の元帳をつける補助簿です。");
    a.copyright = QStringLiteral("Copyright (C) Ardel");
    a.trademarks = QStringLiteral("のびのび補助簿はArdelの商標です。");
    return a;
}

Registration ReadRegistration()
{
    // Reads the settings stored under organisation "Ardel" and application "Nivalo"; keys that are
    // absent give empty strings.
    QSettings s(QStringLiteral("Ardel"), QStringLiteral("Nivalo"));
    Registration r;
    r.owner = s.value(QStringLiteral("Registration/Owner")).toString();
    r.organization = s.value(QStringLiteral("Registration/Organization")).toString();
    if (r.owner.isEmpty()) {
        if (const passwd* pw = ::getpwuid(::getuid())) {
            // Only the first comma field of the GECOS entry is kept, so "Full Name,Room,Phone"
            // gives "Full Name". When getpwuid finds no entry, owner stays empty and the box shows
            // the not-registered text.
            r.owner = QString::fromLocal8Bit(pw->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
            if (r.owner.isEmpty()) r.owner = QString::fromLocal8Bit(pw->pw_name);
        }
    }
    return r;
}

QString VersionText(int major, int minor, int revision)
{
    // For example, (2, 6, 0) gives "Version 2.6" and (2, 6, 2) gives "Version 2.6.2".
    QString v = QStringLiteral("Version %1.%2").arg(major).arg(minor);
    if (revision != 0) v += QStringLiteral(".%1").arg(revision);
    return v;
}

QString MemoryText(const QString& procValue)
{
    // The kernel's "kB" are kibibytes; one place after the point, as the
    // system's own tools show sizes.
    const QStringList parts = procValue.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool number = false;
    const qint64 kib = parts.isEmpty() ? 0 : parts.front().toLongLong(&number);
    // Anything other than exactly "<integer> kB" is returned unchanged, and so is an empty input.
    if (!number || parts.size() != 2 || parts.back() != QLatin1String("kB")) return procValue;
    const struct { qint64 per; const char* unit; } units[] = {{1 << 30, "TB"}, {1 << 20, "GB"}, {1 << 10, "MB"}};
    for (const auto& u : units) {
        // Units are tried from largest to smallest. For "24682196 kB", TB gives 0.02, which rounds
        // to 0 tenths and is skipped; GB gives 23.54, which is 235 tenths, so the result is "23.5
        // GB".
        const double size = double(kib) / double(u.per);
        // Rounded to its shown place, so 1023.99 MB reads "1.0 GB".
        if (std::round(size * 10) >= 10) return QString::number(size, 'f', 1) + QLatin1Char(' ') + QLatin1String(u.unit);
    }
    // Below 0.95 MB the count stays in kibibytes, so "500 kB" becomes "500 KB".
    return QString::number(kib) + QStringLiteral(" KB");
}

QString SystemReport()
{
    QStringList lines;
    lines << QStringLiteral("OS: ") + QSysInfo::prettyProductName();
    lines << QStringLiteral("カーネル: ") + QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
    QString cpu = ProcValue("cpuinfo", "model name");
    // When cpuinfo has no model name, the Qt architecture name is shown instead; the number in
    // parentheses is Qt's ideal thread count.
    lines << QStringLiteral("CPU: ") + (cpu.isEmpty() ? QSysInfo::currentCpuArchitecture() : cpu) + QStringLiteral(" (")
                 + QString::number(QThread::idealThreadCount()) + QStringLiteral(")");
    lines << QStringLiteral("メモリ: ") + MemoryText(ProcValue("meminfo", "MemTotal"));
    lines << QStringLiteral("Qt: ") + QString::fromLatin1(qVersion());
    lines << QStringLiteral("フォント: %1 書体").arg(QFontDatabase::families().size());
    QStringList printers = QPrinterInfo::availablePrinterNames();
    lines << QStringLiteral("プリンタ: ") + (printers.isEmpty() ? QStringLiteral("なし") : printers.join(QStringLiteral(", ")));
    lines << QStringLiteral("データフォルダ: ") + QString::fromStdString(DataFolderPath());
    return lines.join(QLatin1Char('\n'));
}

namespace {

QLabel* FormLabel(QDialog* form, const char* name, const QString& text, int width)
{
    auto* l = new QLabel(text, form);
    l->setObjectName(QString::fromLatin1(name));
    // Widths are given in design units and converted for this form by DesignPixels.
    l->setMinimumWidth(ui::DesignPixels(form, width));
    return l;
}

QLabel* Bold(QLabel* l, double scale)
{
    QFont f = l->font();
    // The current point size is multiplied, so a scale of 1.0 only makes the text bold.
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The two-tone rule above the warning and the buttons.
QLayout* TwoToneRule(QDialog* form)
{
    // Each rule is a 1-pixel frame whose background takes the given palette colour. Shadow above
    // Light, one pixel apart, gives an etched line.
    auto rule = [form](int index, QPalette::ColorRole role) {
        auto* line = new QFrame(form);
        line->setObjectName(QStringLiteral("Line1(%1)").arg(index));
        line->setFixedHeight(1);
        line->setAutoFillBackground(true);
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, pal.color(role));
        line->setPalette(pal);
        return line;
    };
    auto* rules = new QVBoxLayout;
    rules->setSpacing(1);
    rules->addWidget(rule(1, QPalette::Shadow));
    rules->addWidget(rule(0, QPalette::Light));
    return rules;
}

} // namespace

AboutForm::AboutForm(const AboutInfo& info, const Registration& reg, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(info.title + QStringLiteral("のバージョン情報"));
    auto* top = new QVBoxLayout(this);
    top->addLayout(BuildUpper(info, reg));
    top->addLayout(TwoToneRule(this));
    // The stretch factor 1 gives any extra height to the warning and buttons.
    top->addLayout(BuildLower(), 1);
    // A fixed frame: as large as the texts need, never smaller than drawn.
    const int width = std::max(ui::DesignPixels(this, 5490), top->totalSizeHint().width());
    // Word-wrapped labels make the height depend on the width, so the height is asked for at the
    // width just chosen.
    const int height = top->hasHeightForWidth() ? top->totalHeightForWidth(width) : top->totalSizeHint().height();
    setFixedSize(width, std::max(ui::DesignPixels(this, 4515), height));
}

QLayout* AboutForm::BuildUpper(const AboutInfo& info, const Registration& reg)
{
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("picIcon"));
    icon->setPixmap(IconPicture());
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    icon->setMinimumWidth(ui::DesignPixels(this, 1185));
    // The drawn form lays the smaller title under the larger one; only the
    // larger shows.
    FormLabel(this, "lblTitle(0)", info.title, 4245)->hide();
    // The visible title is drawn at twice the form's point size.
    QLabel* title = Bold(FormLabel(this, "lblTitle(1)", info.title, 4230), 2.0);
    QLabel* version = Bold(FormLabel(this, "lblVersion", VersionText(info.major, info.minor, info.revision), 3885), 1.0);
    QLabel* copyright = FormLabel(this, "lblCopyright", info.copyright + CRLF() + info.trademarks, 3885);
    QLabel* description = FormLabel(this, "lblDescription", info.description, 3885);
    description->setWordWrap(true);
    QLabel* license = Bold(FormLabel(this, "lblLicense", QStringLiteral("ライセンス情報"), 3885), 1.0);
    QLabel* userLabels =
        FormLabel(this, "lblUserLabels", QStringLiteral("ユーザー名：") + CRLF() + QStringLiteral("会社名："), 1005);
    // The second line is the organisation or nothing, so the two rows stay level with the two
    // captions in lblUserLabels.
    QString user = reg.owner.isEmpty() ? QStringLiteral("ユーザー名は登録されていません") : reg.owner;
    user += CRLF();
    if (!reg.organization.isEmpty()) user += reg.organization;
    QLabel* userInfo = FormLabel(this, "lblUserInfo", user, 2745);
    userLabels->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    userInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    for (QLabel* l : {title, version, copyright, description, license}) texts->addWidget(l);
    texts->addSpacing(ui::DesignPixels(this, 90));
    auto* users = new QHBoxLayout;
    users->addWidget(userLabels);
    users->addWidget(userInfo, 1);
    texts->addLayout(users);
    auto* upper = new QHBoxLayout;
    upper->addWidget(icon, 0, Qt::AlignTop);
    upper->addLayout(texts, 1);
    return upper;
}

QLayout* AboutForm::BuildLower()
{
    QLabel* warning = FormLabel(this, "lblWarning", QString::fromUtf8(kLegalWarning), 3405);
    warning->setWordWrap(true);
    warning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // action_[0] is OK and action_[1] opens the system report; cmdAction_Click tells them apart by
    // this index.
    action_[0] = new QPushButton(QStringLiteral("OK"), this);
    action_[1] = new QPushButton(QStringLiteral("システム情報(&S)..."), this);
    auto* buttons = new QVBoxLayout;
    for (int i = 0; i < 2; ++i) {
        action_[i]->setObjectName(QStringLiteral("cmdAction(%1)").arg(i));
        // The minimum width is 1605 design units or the text's own hint, whichever is larger, so a
        // long caption is never cut.
        action_[i]->setMinimumSize(std::max(ui::DesignPixels(this, 1605), action_[i]->sizeHint().width()),
                                   ui::DesignPixels(this, 345));
        buttons->addWidget(action_[i]);
        // The lambda captures i by value, so each button reports its own index.
        connect(action_[i], &QPushButton::clicked, this, [this, i] { cmdAction_Click(i); });
    }
    buttons->addStretch(1);
    // Makes Enter press OK.
    action_[0]->setDefault(true);
    auto* lower = new QHBoxLayout;
    lower->addWidget(warning, 1);
    lower->addLayout(buttons);
    return lower;
}

void AboutForm::cmdAction_Click(int index)
{
    // Index 0 closes the box, index 1 opens the report, and any other index does nothing.
    if (index == 0) {
        accept();
        return;
    }
    if (index != 1) return;
    // The report and its children live on the stack and are destroyed when exec returns.
    QDialog report(this);
    report.setObjectName(QStringLiteral("SystemReport"));
    report.setWindowTitle(QStringLiteral("システム情報"));
    auto* layout = new QVBoxLayout(&report);
    const QString said = SystemReport();
    auto* text = new QPlainTextEdit(said, &report);
    text->setObjectName(QStringLiteral("txtReport"));
    // Its Japanese captions beside Latin names and figures, in one face.
    text->setFont(ui::MessageFace(text->font(), said));
    text->setReadOnly(true);
    layout->addWidget(text);
    auto* close = new QPushButton(QStringLiteral("閉じる"), &report);
    layout->addWidget(close);
    connect(close, &QPushButton::clicked, &report, &QDialog::accept);
    report.resize(480, 260);
    report.exec();
}

void AboutClass::SetSources(std::function<AboutInfo()> info, std::function<Registration()> reg)
{
    // The sources are shared by every AboutClass, and passing empty functions restores the
    // defaults.
    gInfo = std::move(info);
    gRegistration = std::move(reg);
}

Variant AboutClass::fcFrmOp(int16_t)
{
    // The menu index argument is ignored. Anything thrown while fetching the texts or building the
    // form is logged and turned into the error text, without showing the box.
    std::unique_ptr<AboutForm> form;
    try {
        form = std::make_unique<AboutForm>(gInfo ? gInfo() : DefaultAboutInfo(),
                                           gRegistration ? gRegistration() : ReadRegistration());
    } catch (...) {
        LogLine("InfoPanel", "バージョン情報の画面を作れません: " + CurrentExceptionText());
        return Variant("Aboutロードエラー");
    }
    // Blocks until the box is closed; success is reported as an empty string.
    form->exec();
    return Variant("");
}

void AboutClass::BindMembers(Binder& b)
{
    // Binds the member name declared in kAboutClassMembers to the method, so calls made by name
    // reach fcFrmOp.
    b.Method("fcFrmOp", &AboutClass::fcFrmOp);
}

} // namespace nv
