/*
 * Answers each Prompt request with a real Qt dialog run modally through exec. Each dialog is owned
 * by the given widget or else the active window, and titled by the request or else the
 * application's name. Messages use QMessageBox with Japanese captions and a font chosen for
 * everything shown. File and folder choosers use Qt's own QFileDialog, with sizes and times shown
 * in Japanese through a proxy model; the printer chooser is a small combo-box dialog. Print setup
 * is handed to PrinterSetupDialog, and a print job runs QPrintDialog over a QPrinter made by
 * PrinterNamed, whose name NameOf reads back. Progress is a single button-less dialog kept in
 * progress_ across calls until a step ends it.
 */
#include "platform/ui/QtPrompt.h"

#include "platform/qt/PrinterByName.h"
#include "platform/ui/MessageFace.h"
#include "platform/ui/PrinterSetupDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace nv::ui {

namespace {

// With no parent and no active window, the dialog has no owner.
QWidget* Owner(QWidget* parent) { return parent ? parent : QApplication::activeWindow(); }

// Falls back from the given title to the display name, then to the application name.
QString Title(const QString& title)
{
    if (!title.isEmpty()) return title;
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

QMessageBox::StandardButton ToButton(Answer a)
{
    switch (a) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Abort: return QMessageBox::Abort;
    case Answer::Retry: return QMessageBox::Retry;
    case Answer::Ignore: return QMessageBox::Ignore;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon ToIcon(Icon i)
{
    switch (i) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// A file's size and time as Japanese write them, whatever the system's
// language (Qt's file list follows the system's, not the program's).
class JapaneseTimes : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    static constexpr int kSizeColumn = 1;
    static constexpr int kTimeColumn = 3;
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Only display text from a file-system source is rewritten; every other role keeps Qt's
        // values.
        if (role != Qt::DisplayRole || !files) return QIdentityProxyModel::data(index, role);
        const QLocale japanese(QLocale::Japanese, QLocale::Japan);
        // Columns 1 and 3 are the file-system model's size and modification-time columns. Folders
        // fall through to Qt's own text.
        if (index.column() == kSizeColumn && !files->isDir(mapToSource(index)))
            return japanese.formattedDataSize(files->size(mapToSource(index)));
        if (index.column() == kTimeColumn)
            if (const QDateTime t = files->lastModified(mapToSource(index)); t.isValid())
                return japanese.toString(t, QStringLiteral("yyyy/MM/dd HH:mm"));
        return QIdentityProxyModel::data(index, role);
    }
};

// Qt's own chooser, the same on every desktop: its dates in Japanese and its
// columns as wide as what they show, in a window as wide as the screen allows.
void MakeReadable(QFileDialog& dlg)
{
    // This must come first: only Qt's own dialog has the widget tree and proxy model that the
    // following lines use.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    auto* times = new JapaneseTimes(&dlg);
    dlg.setProxyModel(times);
    // "treeView" is the object name of the detail list inside Qt's dialog. If it is not found, the
    // proxy still applies but the column widths stay as Qt sets them.
    auto* view = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* files = qobject_cast<QFileSystemModel*>(times->sourceModel());
    if (!view || !files) return;
    // The model loads folders in the background, so the columns are fitted again each time a
    // folder finishes loading.
    QObject::connect(files, &QFileSystemModel::directoryLoaded, view, [view, times] {
        for (int c = 0; c < times->columnCount(view->rootIndex()); ++c) view->resizeColumnToContents(c);
    });
    // About a hundred digits wide, capped at nine tenths of the available screen. Example: a
    // 12-pixel zero gives 1200 pixels, cut to 1152 on a screen 1280 wide; the height keeps the
    // size hint, bounded the same way.
    const int wide = view->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 100;
    QSize size = dlg.sizeHint().expandedTo(QSize(wide, dlg.sizeHint().height()));
    if (const QScreen* screen = dlg.screen()) size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dlg.resize(size);
}

} // namespace

Answer QtPrompt::Ask(const Message& m)
{
    QMessageBox box(ToIcon(m.icon), Title(m.title), m.text, QMessageBox::NoButton, Owner(m.parent));
    const auto choices = ButtonsOf(m.buttons);
    // Buttons follow ButtonsOf order and carry their Japanese captions.
    for (Answer a : choices) box.addButton(ToButton(a))->setText(AnswerCaption(a));
    QString shown = m.text;
    // MessageFace gets the text and every caption together, so one face is chosen for everything
    // the box shows.
    for (QAbstractButton* b : box.buttons()) shown += b->text();
    box.setFont(MessageFace(box.font(), shown));
    box.setDefaultButton(ToButton(DefaultAnswer(m)));
    // Closing the box counts as Cancel where there is one, else the default.
    box.setEscapeButton(choices.contains(Answer::Cancel) ? ToButton(Answer::Cancel)
                        : choices.size() == 1 ? ToButton(choices.front())
                                              : QMessageBox::NoButton);
    box.exec();
    // A box closed without a click has no clicked button, so none of the choices match below.
    const auto clicked = box.standardButton(box.clickedButton());
    for (Answer a : choices)
        if (ToButton(a) == clicked) return a;
    // Example: YesNo closed from the title bar gives the message's default, which is Yes unless No
    // was asked for.
    return choices.contains(Answer::Cancel) ? Answer::Cancel : DefaultAnswer(m);
}

std::optional<QString> QtPrompt::ChooseFile(const FileRequest& r)
{
    QFileDialog dlg(Owner(r.parent), Title(r.title), r.proposed);
    const bool save = r.mode == FileMode::Save;
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving allows a new name; opening allows only an existing file.
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!r.filters.isEmpty()) dlg.setNameFilters(r.filters);
    if (!r.defaultSuffix.isEmpty()) dlg.setDefaultSuffix(r.defaultSuffix);
    MakeReadable(dlg);
    // Only the first selected file is returned. An accepted dialog with nothing selected counts as
    // cancelled.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().front();
}

std::optional<QString> QtPrompt::ChooseFolder(const FolderRequest& r)
{
    QFileDialog dlg(Owner(r.parent), Title(r.title), r.proposed);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    MakeReadable(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().front();
}

std::optional<QString> QtPrompt::ChoosePrinter(const PrinterRequest& r)
{
    QDialog dlg(Owner(r.parent));
    dlg.setWindowTitle(Title(r.title));
    auto* layout = new QVBoxLayout(&dlg);
    auto* list = new QComboBox(&dlg);
    list->addItems(QPrinterInfo::availablePrinterNames());
    // An empty request proposes the system default. A proposed name that is not installed is still
    // added, so it shows as selected.
    const QString current = r.proposed.isEmpty() ? QPrinterInfo::defaultPrinterName() : r.proposed;
    if (!current.isEmpty() && list->findText(current) < 0) list->addItem(current);
    list->setCurrentText(current);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(AnswerCaption(Answer::Ok));
    buttons->button(QDialogButtonBox::Cancel)->setText(AnswerCaption(Answer::Cancel));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);
    // With no printer at all the box is empty, and even OK returns nothing.
    if (dlg.exec() != QDialog::Accepted || list->currentText().isEmpty()) return std::nullopt;
    return list->currentText();
}

namespace {
std::unique_ptr<QPrinter> PrinterNamed(const QString& name)
{
    // An empty name means the default printer; a name with no printer info gives a QPrinter made
    // without one.
    const QPrinterInfo info = name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
    auto p = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                           : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // A name IsPdfPrinterName accepts becomes PDF output to the file PdfFileOfPrinterName takes
    // from it.
    if (IsPdfPrinterName(name)) {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(PdfFileOfPrinterName(name));
    }
    return p;
}

QString NameOf(const QPrinter& p)
{
    // The inverse of PrinterNamed: PDF output is reported as a PDF printer name built from the
    // output file.
    return p.outputFormat() == QPrinter::PdfFormat ? PdfPrinterName(p.outputFileName()) : p.printerName();
}
} // namespace

std::optional<PrinterSetupChoice> QtPrompt::ChoosePrinterSetup(const PrinterSetupRequest& r)
{
    PrinterSetupDialog dlg(r, Owner(r.parent));
    dlg.setWindowTitle(Title(r.title));
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.Choice();
}

std::optional<PrintJobChoice> QtPrompt::ChoosePrintJob(const PrintJobRequest& r)
{
    std::unique_ptr<QPrinter> printer = PrinterNamed(r.printer);
    // Setting the range before the dialog opens makes it propose firstPage to lastPage; setMinMax
    // keeps entered pages within those bounds.
    printer->setFromTo(r.firstPage, r.lastPage);
    QPrintDialog dlg(printer.get(), Owner(r.parent));
    dlg.setWindowTitle(Title(r.title));
    dlg.setMinMax(r.firstPage, r.lastPage);
    dlg.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                   QAbstractPrintDialog::PrintCollateCopies);
    // Qt proposes a file in the home folder; the caller knows a better one.
    // (Its print dialog keeps the name in the edit "filename".)
    if (!r.pdfFile.isEmpty() && printer->outputFileName().isEmpty())
        if (auto* file = dlg.findChild<QLineEdit*>(QStringLiteral("filename"))) file->setText(r.pdfFile);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    PrintJobChoice c;
    // The dialog writes the person's choices into the printer, so they are read back from it.
    c.printer = NameOf(*printer);
    c.range = printer->printRange() == QPrinter::PageRange;
    // All pages report the request's whole range. Example: firstPage 1 and lastPage 5, printed
    // whole, give 1 to 5 with range false; pages 2 to 3 give range true, 2 and 3.
    c.from = c.range ? printer->fromPage() : r.firstPage;
    c.to = c.range ? printer->toPage() : r.lastPage;
    c.copies = printer->copyCount();
    c.collate = printer->collateCopies();
    return c;
}

} // namespace nv::ui

namespace nv::ui {

void QtPrompt::ShowProgress(const Progress& p)
{
    if (p.ended) {
        // Deleting clears the QPointer, so the next step builds a new dialog. An end with no
        // dialog deletes null and does nothing.
        delete progress_.data();
        return;
    }
    if (!progress_) {
        // Made once and reused for each step. WA_DeleteOnClose means a dialog closed any other way
        // also nulls progress_.
        progress_ = new QProgressDialog(Owner(nullptr));
        progress_->setWindowTitle(Title({}));
        progress_->setCancelButton(nullptr);
        progress_->setWindowModality(Qt::ApplicationModal);
        // Shows at once instead of after Qt's delay, and reaching 100 neither hides nor resets it.
        progress_->setMinimumDuration(0);
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
        progress_->setAttribute(Qt::WA_DeleteOnClose);
    }
    progress_->setLabelText(p.text);
    // Wide enough for its words and for the title with the window's buttons.
    const QFontMetrics metrics = progress_->fontMetrics();
    // Example: text 300 pixels, title 120, line height 16 gives 300 + 128 = 428 pixels minimum.
    progress_->setMinimumWidth(std::max(metrics.horizontalAdvance(p.text), metrics.horizontalAdvance(Title({}))) +
                               8 * metrics.height());
    // A range of none shows a busy bar.
    progress_->setRange(0, p.percent < 0 ? 0 : 100);
    if (p.percent >= 0) progress_->setValue(p.percent);
    if (!progress_->isVisible()) progress_->show();
}

} // namespace nv::ui
