/*
 * Tests the prompt layer through which the program asks questions and chooses files, folders and
 * printers. One current Prompt is swapped with ScopedPrompt or SetPrompt. ScriptedPrompt answers
 * from a queue and records each request, AutoPrompt takes defaults and logs one stderr line per
 * request, and QtPrompt opens real modal dialogs. The Qt tests arm a zero-delay QTimer before the
 * blocking call; it fires inside the dialog's event loop, finds the active modal widget, reads it
 * and clicks a button so the call returns. A plug-in loaded at run time asks through the same
 * current prompt.
 */
#include "support/TestApp.h"
#include <gtest/gtest.h>

#include <filesystem>

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileInfo>
#include <QGlyphRun>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRawFont>
#include <QTextLayout>
#include <QTimer>

#include <cstdlib>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTreeView>

#include <fstream>

#include "support/TempDir.h"

#include "platform/ui/AutoPrompt.h"
#include "platform/ui/MessagePath.h"
#include "platform/ui/QtPrompt.h"
#include "platform/ui/QtTranslation.h"
#include "platform/ui/ScriptedPrompt.h"

using namespace nv::ui;

namespace {

void EnsureApp() { nvtest::EnsureWidgetApp(); }

// One row of the style table: the style word, and the buttons, icon, default answer and return
// code it must give.
struct StyleCase {
    unsigned style;
    Buttons buttons;
    Icon icon;
    Answer def;
    int code;  // what messageBox returns unattended
};

TEST(Prompt, StyleWordsGiveButtonsIconAndDefault)
{
    // The return codes pair with answers as Ok 1, Cancel 2, Retry 4, Yes 6 and No 7.
    const StyleCase cases[] = {
        {MbOk, Buttons::Ok, Icon::None, Answer::Ok, 1},
        {MbOk | MbIconExclamation, Buttons::Ok, Icon::Warning, Answer::Ok, 1},
        {MbOkCancel | MbIconStop | MbDefButton2, Buttons::OkCancel, Icon::Error, Answer::Cancel, 2},
        {MbYesNo | MbIconQuestion, Buttons::YesNo, Icon::Question, Answer::Yes, 6},
        {MbYesNo | MbIconQuestion | MbDefButton2, Buttons::YesNo, Icon::Question, Answer::No, 7},
        {MbYesNoCancel | MbDefButton3, Buttons::YesNoCancel, Icon::None, Answer::Cancel, 2},
        {MbAbortRetryIgnore | MbDefButton2 | MbIconInformation, Buttons::AbortRetryIgnore,
         Icon::Information, Answer::Retry, 4},
        {MbRetryCancel, Buttons::RetryCancel, Icon::None, Answer::Retry, 4},
        // A default button past the last one, and unknown button kinds, fall back.
        {MbYesNo | MbDefButton3, Buttons::YesNo, Icon::None, Answer::Yes, 6},
        {0x9, Buttons::Ok, Icon::None, Answer::Ok, 1},
    };
    // An empty scripted queue makes MessageBox return the default without blocking.
    ScopedPrompt scope(std::make_unique<ScriptedPrompt>());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        const Message m = MessageFromStyle("t", c.style);
        EXPECT_EQ(m.buttons, c.buttons);
        EXPECT_EQ(m.icon, c.icon);
        EXPECT_EQ(DefaultAnswer(m), c.def);
        EXPECT_EQ(MessageBox("t", c.style), c.code);
    }
}

TEST(Prompt, DefaultNotAmongTheButtonsIsTheFirst)
{
    Message m;
    m.buttons = Buttons::YesNo;
    m.defaultAnswer = Answer::Cancel;
    // Cancel is not among Yes and No, so the first button wins.
    EXPECT_EQ(DefaultAnswer(m), Answer::Yes);
}

TEST(Prompt, ScriptedRecordsAndAnswersFromItsQueue)
{
    auto owned = std::make_unique<ScriptedPrompt>();
    auto& s = *owned;
    ScopedPrompt scope(std::move(owned));
    // The queue answers in order: No for the next Ask, a path for the file chooser, and an empty
    // optional, read as cancel, for the folder chooser.
    s.Then(Answer::No).Then(std::optional<QString>("/tmp/x.tvd")).Then(std::optional<QString>());
    EXPECT_EQ(Ask("Save?", Buttons::YesNoCancel), Answer::No);
    EXPECT_EQ(CurrentPrompt().ChooseFile({.mode = FileMode::Open, .title = "Open"}), QString("/tmp/x.tvd"));
    EXPECT_EQ(CurrentPrompt().ChooseFolder({.title = "Where", .proposed = "/tmp"}), std::nullopt);
    // Queue empty: defaults, as unattended.
    EXPECT_EQ(Ask("Again?", Buttons::YesNo, Answer::No), Answer::No);
    Warn("careful");
    // With the queue empty, the folder chooser returns the proposed folder.
    EXPECT_EQ(CurrentPrompt().ChooseFolder({.title = "Where", .proposed = "/tmp"}), QString("/tmp"));
    // Every request is recorded, warnings and choosers included: two Asks, the file chooser, two
    // folder choosers and the Warn make six, while Messages keeps only the three message texts.
    ASSERT_EQ(s.AllAsked().size(), 6u);
    EXPECT_EQ(s.Messages(), (QStringList{"Save?", "Again?", "careful"}));
    EXPECT_EQ(s.AllAsked()[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(s.AllAsked()[3].defaultAnswer, Answer::No);
    EXPECT_EQ(s.AllAsked()[4].icon, Icon::Warning);
    EXPECT_EQ(s.AllAsked()[1].kind, ScriptedPrompt::Kind::File);
}

TEST(Prompt, ScriptOutOfStepIsReported)
{
    auto owned = std::make_unique<ScriptedPrompt>();
    auto& s = *owned;
    ScopedPrompt scope(std::move(owned));
    s.Then(Answer::Retry);
    // A queued Retry cannot answer a Yes/No question, and a queued answer cannot stand for a file,
    // so both calls throw.
    EXPECT_THROW(Ask("?", Buttons::YesNo), ScriptMismatch);
    s.Then(Answer::Ok);
    EXPECT_THROW(CurrentPrompt().ChooseFile({}), ScriptMismatch);
}

TEST(Prompt, ScopedPromptRestoresThePrevious)
{
    auto outer = std::make_unique<ScriptedPrompt>();
    Prompt* outerPtr = outer.get();
    // Each ScopedPrompt installs its prompt and puts back the one before it when it ends, so
    // scopes nest.
    ScopedPrompt a(std::move(outer));
    {
        ScopedPrompt b(std::make_unique<ScriptedPrompt>());
        EXPECT_NE(&CurrentPrompt(), outerPtr);
    }
    EXPECT_EQ(&CurrentPrompt(), outerPtr);
}

TEST(Prompt, AutoTakesDefaultsAndLogsEachOnOneLine)
{
    AutoPrompt p;
    Message m;
    m.text = "line one\nline two";
    m.buttons = Buttons::YesNo;
    m.defaultAnswer = Answer::No;
    // Stderr is captured before the first request so that every log line lands in the string read
    // below.
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.Ask(m), Answer::No);
    // Saving appends the default suffix to the proposed name. The open chooser with a folder
    // proposed cancels, and the printer chooser keeps the proposed printer.
    EXPECT_EQ(p.ChooseFile({.mode = FileMode::Save, .title = "Save as", .proposed = "/tmp/out",
                            .defaultSuffix = "pdf"}),
              QString("/tmp/out.pdf"));
    EXPECT_EQ(p.ChooseFile({.mode = FileMode::Open, .title = "Open", .proposed = "/tmp"}), std::nullopt);
    EXPECT_EQ(p.ChoosePrinter({.title = "Printer", .proposed = "pdf:/tmp/a.pdf"}), QString("pdf:/tmp/a.pdf"));
    const std::string log = testing::internal::GetCapturedStderr();
    // The newline in the message is written as a backslash and n, which keeps each request on one
    // line.
    EXPECT_EQ(log,
              "prompt message: line one\\nline two -> No\n"
              "prompt save file: Save as -> /tmp/out.pdf\n"
              "prompt open file: Open -> (cancel)\n"
              "prompt printer: Printer -> pdf:/tmp/a.pdf\n");
}

TEST(Prompt, EnvironmentChoosesAutoAndNeverBlocks)
{
    EnsureApp();
    setenv("NIVALO_PROMPTS", "auto", 1);
    // SetPrompt(nullptr) has the current prompt chosen anew and hands back the one it replaced;
    // with the variable set, the new one is an AutoPrompt.
    auto previous = SetPrompt(nullptr);
    EXPECT_NE(dynamic_cast<AutoPrompt*>(&CurrentPrompt()), nullptr);
    unsetenv("NIVALO_PROMPTS");
    // Offscreen: nobody could answer a dialog either.
    SetPrompt(nullptr);
    EXPECT_NE(dynamic_cast<AutoPrompt*>(&CurrentPrompt()), nullptr);
    // The replaced prompt goes back so that later tests see what they had.
    SetPrompt(std::move(previous));
}

TEST(Prompt, QtDialogReturnsTheButtonPressed)
{
    EnsureApp();
    QtPrompt p;
    Message m;
    m.text = "Delete?";
    m.buttons = Buttons::YesNoCancel;
    m.defaultAnswer = Answer::Cancel;
    QString seenText;
    bool wasDefault = false;
    // The zero-delay timer fires only once Ask's dialog runs its modal loop; clicking No ends that
    // loop so that Ask returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenText = box->text();
        // The default answer, Cancel, must be the box's default button.
        wasDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(p.Ask(m), Answer::No);
    EXPECT_EQ(seenText, "Delete?");
    EXPECT_TRUE(wasDefault);
}

// The faces a label's text is drawn in, as laid out in its font.
QStringList FacesDrawn(const QLabel* label)
{
    // No width is set; the loop only has to lay out every line so that the glyph runs exist.
    QTextLayout layout(label->text(), label->font());
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    QStringList faces;
    // Each family is listed once, in the order of its first run.
    for (const QGlyphRun& run : layout.glyphRuns())
        if (!faces.contains(run.rawFont().familyName())) faces << run.rawFont().familyName();
    return faces;
}

TEST(Prompt, QtDialogDrawsAMessageInOneFace)
{
    EnsureApp();
    QtPrompt p;
    const QString programFace = QRawFont::fromFont(QApplication::font()).familyName();
    const struct { const char* text; bool programFace; } cases[] = {
        {"差引残高 3,460,403,700 が範囲 (-2,147,483,648 から 2,147,483,647）を超えています (2行目)", false},
        {"品名の一覧を読めません。品名は入力してください。\nno such table: 品名", false},
        {"Delete? (1,234)", true},
    };
    for (const auto& c : cases) {
        Message m;
        m.text = QString::fromUtf8(c.text);
        QStringList faces;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // qt_msgbox_label is the object name of QMessageBox's text label. When it is not
            // found, the faces stay empty and the size check fails.
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) faces = FacesDrawn(label);
            box->buttons().front()->click();
        });
        p.Ask(m);
        // A second family in the runs would mean that part of the text fell back to another font.
        ASSERT_EQ(faces.size(), 1) << c.text << ": " << faces.join(QStringLiteral(", ")).toStdString();
        if (c.programFace) {
            EXPECT_EQ(faces.front(), programFace) << c.text;
        }
    }
}

// A path in a message breaks only between its names, at the message box's
// own width and narrower, and is as wide as the path itself; the path as it
// stands breaks inside a name at these widths.
TEST(Prompt, APathInAMessageBreaksOnlyBetweenItsNames)
{
    EnsureApp();
    const QString paths[] = {QStringLiteral("/opt/のびのび 会計/share/nivalo/HELP/補助簿補足説明.htm"),
                             QStringLiteral("/home/山田 太郎/データ/補助簿DBバックアップ12-08-2024.MDB")};
    QFont font;
    int boxWidth = 0;
    // The dialog is shown once, only to learn the label's real font and width.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        font = label->font();
        boxWidth = label->width();
        box->buttons().front()->click();
    });
    QtPrompt().Ask({.text = QStringLiteral("ヘルプのページがありません:\n") + UnbrokenPath(paths[0])});
    ASSERT_GT(boxWidth, 0);
    // Where each line of the text laid out at width ends, without the marks
    // that draw as nothing.
    const auto lineEnds = [&](const QString& text, int width) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList ends;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Every line is laid out at the width under test.
            line.setLineWidth(width);
            QString piece = text.mid(line.textStart(), line.textLength());
            piece.remove(QChar(0x2060)).remove(QChar(0x200B));
            ends << piece.right(1);
        }
        layout.endLayout();
        // The last line ends where the text ends, not at a break, so it is dropped.
        ends.removeLast();
        return ends;
    };
    const QFontMetricsF metrics(font);
    for (const QString& path : paths) {
        bool cutAsItStands = false;
        for (int width : {boxWidth, 240, 160, 100}) {
            SCOPED_TRACE(path.toStdString() + " at " + std::to_string(width));
            // Every break in the marked path must fall just after a slash.
            for (const QString& end : lineEnds(UnbrokenPath(path), width)) EXPECT_EQ(end, QStringLiteral("/"));
            // At one width at least, the plain path must break after something other than a slash.
            for (const QString& end : lineEnds(path, width)) cutAsItStands = cutAsItStands || end != QStringLiteral("/");
        }
        EXPECT_TRUE(cutAsItStands) << path.toStdString();
        // The marks add no visible width: the two widths may differ by at most one pixel.
        EXPECT_NEAR(metrics.horizontalAdvance(UnbrokenPath(path)), metrics.horizontalAdvance(path), 1.0);
        QString read = UnbrokenPath(path);
        // Removing the two marks and turning no-break spaces back into spaces gives the path
        // again, so nothing visible is added or lost.
        EXPECT_EQ(read.remove(QChar(0x2060)).remove(QChar(0x200B)).replace(QChar(0x00A0), QLatin1Char(' ')), path);
    }
}

TEST(Prompt, QtDialogButtonsAndQtsOwnTextsReadJapanese)
{
    EnsureApp();
    // LoadQtTranslation must succeed and change Qt's standard texts.
    ASSERT_TRUE(LoadQtTranslation(*QApplication::instance()));
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
    // What the file and print dialogs and the menus show that Qt's own
    // translation leaves in English.
    const QString folder = QString::fromStdString(std::filesystem::temp_directory_path().string());
    // Each pair sets a text Qt shows against the Japanese the program must make of it.
    const struct { QString seen; const char* japanese; } texts[] = {
        {QCoreApplication::translate("QPrintSettingsOutput", "Pages"), "ページ指定"},
        {QAbstractFileIconProvider().type(QFileInfo(folder)), "フォルダー"},
        {QMimeDatabase().mimeTypeForFile(QStringLiteral("補助簿DB.MDB"), QMimeDatabase::MatchExtension).comment(),
         "JET データベース"},
        {QLocale().formattedDataSize(919), "919 バイト"},
        {QKeySequence(Qt::Key_PageDown).toString(QKeySequence::NativeText), "PgDn"},
    };
    for (const auto& t : texts) EXPECT_EQ(t.seen, QString::fromUtf8(t.japanese));
    QtPrompt p;
    const struct { Buttons buttons; QStringList captions; } cases[] = {
        {Buttons::OkCancel, {"OK", "キャンセル"}},
        {Buttons::YesNo, {"はい", "いいえ"}},
    };
    for (const auto& c : cases) {
        Message m;
        m.text = "t";
        m.buttons = c.buttons;
        QStringList seen;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons()) seen << b->text();
            box->buttons().front()->click();
        });
        p.Ask(m);
        // Both lists are sorted before comparing, so the box's button order does not matter.
        seen.sort();
        QStringList want = c.captions;
        want.sort();
        EXPECT_EQ(seen, want);
    }
}

} // namespace

#include <dlfcn.h>

namespace {

TEST(Prompt, APluginLoadedAtRunTimeAsksThroughTheProgramsPrompt)
{
    auto owned = std::make_unique<ScriptedPrompt>();
    auto& s = *owned;
    ScopedPrompt scope(std::move(owned));
    s.Then(Answer::No);
    // NV_PROMPT_PLUGIN names the module. RTLD_NOW resolves all its symbols at load, and RTLD_LOCAL
    // keeps them out of the global scope.
    void* module = dlopen(NV_PROMPT_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto ask = reinterpret_cast<int (*)()>(dlsym(module, "nv_test_plugin_ask"));
    ASSERT_NE(ask, nullptr);
    // The plug-in's question reaches the ScriptedPrompt installed here, and its queued No comes
    // back as an int.
    EXPECT_EQ(ask(), int(Answer::No));
    EXPECT_EQ(s.Messages(), QStringList{"from the plug-in"});
    dlclose(module);
}

// Print setup offers printer, paper and orientation; another printer keeps
// the paper when it has it.
TEST(Prompt, QtPrinterSetupChoosesPrinterPaperAndOrientation)
{
    EnsureApp();
    QtPrompt p;
    PrinterSetupRequest r;
    r.title = "プリンタの設定";
    // The proposal is the Office printer on A4, with orientation 1.
    r.proposed = {"Office", 9, "A4", 2100, 2970, 1};
    r.printers = {PrinterOffer{"Office", {{9, "A4", 2100, 2970}, {8, "A3", 2970, 4200}}},
                  PrinterOffer{"PDFファイル", {{9, "A4", 2100, 2970}, {13, "B5 (JIS)", 1820, 2570}, {8, "A3", 2970, 4200}}}};
    QStringList papers;
    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        auto* printer = d->findChild<QComboBox*>("printer");
        auto* paper = d->findChild<QComboBox*>("paper");
        ASSERT_TRUE(printer && paper);
        // The paper is chosen before the printer changes, so the check below sees whether A3
        // survives the switch to a printer that also lists it.
        paper->setCurrentIndex(1);
        printer->setCurrentIndex(1);
        for (int i = 0; i < paper->count(); ++i) papers << paper->itemText(i);
        EXPECT_EQ(paper->currentText(), "A3");
        d->findChild<QRadioButton*>("landscape")->click();
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    const auto c = p.ChoosePrinterSetup(r);
    ASSERT_TRUE(c);
    // The paper list is rebuilt from the new printer's offers, in their order.
    EXPECT_EQ(papers, (QStringList{"A4", "B5 (JIS)", "A3"}));
    // The choice carries the new printer, A3's entry as that printer offers it, and orientation 2
    // after landscape was clicked.
    EXPECT_EQ(*c, (PrinterSetupChoice{"PDFファイル", 8, "A3", 2970, 4200, 2}));
}

} // namespace

namespace {

TEST(Prompt, QtFileChooserShowsWholeColumnsAndJapaneseSizesAndDates)
{
    EnsureApp();
    nvtest::TempDir dir;
    const std::string file = dir.file("補助簿DBバックアップ12-10-2026.MDB");
    { std::ofstream(file) << "x"; }
    QtPrompt p;
    QStringList faults;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The detailed list: the tree that shows the chooser's own files.
        QTreeView* view = nullptr;
        // The view is found only when the dialog has a proxy model set and a tree view shows it.
        if (dlg)
            for (QTreeView* v : dlg->findChildren<QTreeView*>())
                if (v->model() == dlg->proxyModel()) view = v;
        // The proxy's source must be the file system model, whose filePath and directoryLoaded are
        // used below.
        auto* files = view ? qobject_cast<QFileSystemModel*>(dlg->proxyModel()->sourceModel()) : nullptr;
        if (!files) {
            faults << "no chooser with a list of files";
            if (dlg) dlg->reject();
            return;
        }
        const auto unreadable = [view] {
            QStringList found;
            // Only the first listed row is checked: its date column against yyyy/MM/dd HH:mm, and
            // its size column.
            if (view->model()->rowCount(view->rootIndex()) == 0) return QStringList{"no file listed"};
            const QString date = view->model()->index(0, 3, view->rootIndex()).data().toString();
            if (!QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}$")).match(date).hasMatch())
                found << "date " + date;
            const QString size = view->model()->index(0, 1, view->rootIndex()).data().toString();
            if (size != QStringLiteral("1 バイト")) found << "size " + size;
            // sizeHintForColumn is called through the base class, where it is public; QTreeView's
            // override is protected.
            const QAbstractItemView* asView = view;
            for (int c = 0; c < 4; ++c)
                if (asView->sizeHintForColumn(c) > view->columnWidth(c))
                    found << QStringLiteral("column %1 needs %2, has %3")
                                 .arg(c)
                                 .arg(asView->sizeHintForColumn(c))
                                 .arg(view->columnWidth(c));
            return found;
        };
        // The columns are sized when the folder has been listed: a chooser
        // that has listed it already is looked at now, else when it has.
        if (unreadable().isEmpty()) {
            dlg->reject();
            return;
        }
        // The root index is mapped through the proxy to get the listed folder's path, which
        // directoryLoaded reports.
        const QString folder = files->filePath(dlg->proxyModel()->mapToSource(view->rootIndex()));
        // The dialog is the connection's context, so the slot goes when the dialog does; only the
        // listed folder's signal counts.
        QObject::connect(files, &QFileSystemModel::directoryLoaded, dlg, [&faults, dlg, unreadable, folder](const QString& path) {
            if (path != folder) return;
            faults << unreadable();
            dlg->reject();
        });
        // Only a bound for a chooser that never lists the folder.
        QTimer::singleShot(30000, dlg, [&faults, dlg] {
            faults << "the folder was never listed";
            dlg->reject();
        });
    });
    // Every branch above rejects the dialog, so the chooser must give no file.
    EXPECT_EQ(p.ChooseFile({.mode = FileMode::Save, .title = "保存", .proposed = QString::fromStdString(dir.file(""))}),
              std::nullopt);
    // Any fault collected by the checks or by the time bound fails the test, listed one per line.
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

} // namespace
