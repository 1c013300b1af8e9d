/*
 * Tests the page-setting dialog and the printing it drives. Per-page print flags are toggled in
 * PageSettingDialog and shown in the tree; they decide which pages reach a PDF printed through a
 * pdf: printer name, while shell printing ignores them. Other tests cover when the default printer
 * is asked at start, paper-mode and printer-setup effects on the view's paper, which views refresh
 * after print setup, and print-dialog ranges and copies. The fixture's catalog counts
 * default-printer queries and prompts replays scripted answers. WithDialog arms WhenModal before
 * triggering the command, because the dialog runs modally. PDFs are read back with pdftotext.
 */
#include "ViewerFixture.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTreeView>

#include "FakePrinterCatalog.h"
#include "Viewer/CommandIds.h"
#include "Viewer/PageSettingDialog.h"
#include "Viewer/PagelookDoc.h"
#include "Viewer/PrintLoop.h"
#include "Viewer/ShellPrint.h"
#include "Viewer/TreePane.h"
#include "platform/qt/PrinterByName.h"

using namespace nv::viewer;
using nvtest::ButtonOf;
using nvtest::WhenModal;

namespace {

// pdftotext's pages with blanks dropped: "P1", "P3", ...
QStringList PdfPages(const QString& pdf)
{
    // Runs pdftotext with output to stdout and waits up to ten seconds; if the tool is missing or
    // fails, the output is empty and so is the list.
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    p.waitForFinished(10000);
    QStringList pages;
    // pdftotext separates pages with form feeds; whitespace is stripped from each page and empty
    // ones dropped, so a page reads as just "P3".
    for (QString page : QString::fromUtf8(p.readAllStandardOutput()).split('\f', Qt::SkipEmptyParts)) {
        page.remove(QRegularExpression("\\s"));
        if (!page.isEmpty()) pages << page;
    }
    return pages;
}

class PageSetting : public nvtest::FakePrinterFixture {
protected:
    // Opens the dialog, selects the rows, runs `act` on it.
    void WithDialog(std::function<void(PageSettingDialog&)> act)
    {
        // The callback must be armed before Trigger, because the modal dialog blocks the call
        // until the callback closes it.
        WhenModal<PageSettingDialog>(act);
        Trigger(cmd::kPageSetup);
    }

    static QModelIndex Row(PageSettingDialog& d, int row) { return d.List()->model()->index(row, 0); }

    // Clears the selection first, so afterwards exactly the given rows are selected.
    static void Select(PageSettingDialog& d, std::initializer_list<int> rows)
    {
        d.List()->clearSelection();
        for (int r : rows) d.List()->selectionModel()->select(Row(d, r), QItemSelectionModel::Select);
    }

    // Reads kPrintedRole row by row: these are the dialog's pending flags, which reach the view
    // only on OK.
    static std::vector<int> Rows(PageSettingDialog& d)
    {
        std::vector<int> out;
        for (int i = 0; i < d.List()->model()->rowCount(); ++i)
            out.push_back(Row(d, i).data(PageSettingDialog::kPrintedRole).toInt());
        return out;
    }

    // Image role of each page row under the active document's tree node, in page order.
    std::vector<int> TreeImages()
    {
        std::vector<int> out;
        const QModelIndex doc = Frame().Tree()->IndexOf(View()->TreeItem());
        const QAbstractItemModel* m = doc.model();
        for (int i = 0; i < m->rowCount(doc); ++i) out.push_back(m->index(i, 0, doc).data(TreePane::kImageRole).toInt());
        return out;
    }
};

TEST_F(PageSetting, FlippedPagesAreLeftOutOfThePrint)
{
    ASSERT_EQ(Start({Sample("five.tvd")}), PagelookApp::kContinue);
    View()->SetPage(3);
    // Page 5 (index 4) gets 7; OK below must turn it into 0 even with nothing toggled.
    View()->PrintFlags()[4] = 7; // anything but 1 is skipped, and comes back 0
    WithDialog([](PageSettingDialog& d) { ButtonOf(d, "OK")->click(); });
    EXPECT_EQ(View()->PrintFlags(), (std::vector<int>{1, 1, 1, 1, 0}));
    // Struck out in the tree as shown: the row's font over the tree's.
    const auto shownFont = [this](int row) {
        // IndexOf takes the page number, so row index 0 maps to page 1.
        const QModelIndex i = Frame().Tree()->IndexOf(View()->TreeItem(), row + 1);
        // resolve fills the row font's unset attributes from the tree's font, giving the font
        // actually drawn.
        return i.data(Qt::FontRole).value<QFont>().resolve(Frame().Tree()->Tree()->font());
    };
    EXPECT_FALSE(shownFont(3).strikeOut());
    EXPECT_TRUE(shownFont(4).strikeOut());
    // The skipped row differs only by strike-out; the family still comes from the tree.
    EXPECT_EQ(shownFont(4).family(), Frame().Tree()->Tree()->font().family());
    WithDialog([this](PageSettingDialog& d) {
        EXPECT_EQ(d.windowTitle(), "ページ設定  - five");
        EXPECT_EQ(d.List()->model()->headerData(0, Qt::Horizontal).toString(), "ページ番号");
        // The whole text shows, and a skipped page is struck out in grey.
        const QFontMetrics fm(d.List()->font());
        // Column 0 must fit the widest label, which includes a trailing space as row 2's text
        // shows, plus the icon.
        EXPECT_GE(d.List()->columnWidth(0), fm.horizontalAdvance("5ページ ") + d.List()->iconSize().width());
        const auto font = [&](int row) { return Row(d, row).data(Qt::FontRole).value<QFont>().resolve(d.List()->font()); };
        EXPECT_FALSE(font(0).strikeOut());
        EXPECT_TRUE(font(4).strikeOut());
        const auto colour = [&](int row) {
            const QVariant v = Row(d, row).data(Qt::ForegroundRole);
            // A row without ForegroundRole is drawn in the palette's text colour, so that is the
            // colour compared.
            return v.isValid() ? v.value<QBrush>().color() : d.List()->palette().color(QPalette::Text);
        };
        EXPECT_NE(colour(4), colour(0));
        ASSERT_EQ(d.List()->model()->rowCount(), 5);
        EXPECT_EQ(Row(d, 1).data().toString(), "2ページ ");
        EXPECT_EQ(Rows(d), (std::vector<int>{1, 1, 1, 1, 0}));
        EXPECT_TRUE(d.findChild<QRadioButton*>("radio1023")->isChecked());
        // Nothing selected: nothing changes.
        d.List()->clearSelection();
        // The toggle acts only on selected rows, so with none selected the flags stay as they
        // were.
        d.ToggleButton()->click();
        EXPECT_EQ(Rows(d), (std::vector<int>{1, 1, 1, 1, 0}));
        // Pages 2 and 5 swap their states; the new rows are not selected.
        Select(d, {1, 4});
        d.ToggleButton()->click();
        // Rows 1 and 4 each invert: 1→0 and 0→1, giving 1,0,1,1,1.
        EXPECT_EQ(Rows(d), (std::vector<int>{1, 0, 1, 1, 1}));
        EXPECT_TRUE(d.List()->selectionModel()->selectedRows().isEmpty());
        EXPECT_EQ(Row(d, 1).data().toString(), "2ページ ");
        // A double click flips the row clicked.
        QTreeView* list = d.List();
        const QRect row4 = list->visualRect(Row(d, 3));
        // The single click selects row 3 and the double click flips it (1→0, giving 1,0,1,0,1) and
        // leaves it unselected.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row4.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row4.center());
        EXPECT_EQ(Rows(d), (std::vector<int>{1, 0, 1, 0, 1}));
        EXPECT_FALSE(list->selectionModel()->isSelected(Row(d, 3)));
        ButtonOf(d, "OK")->click();
    });
    EXPECT_EQ(View()->PrintFlags(), (std::vector<int>{1, 0, 1, 0, 1}));
    // Each page shows image 2 where its flag is 1 and image 3 where it is 0.
    EXPECT_EQ(TreeImages(), (std::vector<int>{2, 3, 2, 3, 2}));

    const QString out = QString::fromStdString(dir.file("out.pdf"));
    // The next printer prompt is answered with the pdf: name of out, so the print goes to that
    // file.
    prompts->Then(std::optional<QString>(nv::PdfPrinterName(out)));
    Trigger(cmd::kPrint);
    // Only the flagged pages 1, 3 and 5 print, and the view stays on page 3, where it was set
    // earlier.
    EXPECT_EQ(PdfPages(out), (QStringList{"P1", "P3", "P5"}));
    EXPECT_EQ(View()->CurrentPage(), 3);

    // Cancel keeps the flags whatever was flipped.
    WithDialog([](PageSettingDialog& d) {
        // Every row is flipped, then the dialog is cancelled; the next check shows none of it
        // reached the view.
        Select(d, {0, 1, 2, 3, 4});
        d.ToggleButton()->click();
        ButtonOf(d, "ｷｬﾝｾﾙ")->click();
    });
    EXPECT_EQ(View()->PrintFlags(), (std::vector<int>{1, 0, 1, 0, 1}));

    // Every page off: the message and no file; the shell print still prints all.
    WithDialog([](PageSettingDialog& d) {
        // Rows 0, 2 and 4 are the pages still on, so toggling them turns every page off.
        Select(d, {0, 2, 4});
        d.ToggleButton()->click();
        ButtonOf(d, "OK")->click();
    });
    EXPECT_EQ(TreeImages(), (std::vector<int>{3, 3, 3, 3, 3}));
    QFile::remove(out);
    prompts->Clear();
    Trigger(cmd::kPrint);
    // With no flagged page the print shows NoPagesToPrintText and writes no file.
    EXPECT_EQ(prompts->Messages(), QStringList{NoPagesToPrintText()});
    EXPECT_FALSE(QFile::exists(out));
    CommandLine shell;
    shell.action = CommandLine::Action::PrintTo;
    shell.printer = nv::PdfPrinterName(out);
    // The windowless print takes the document's path and ignores the view's flags, so all 5 pages
    // come out.
    EXPECT_EQ(PrintWithoutWindow(shell, View()->Document().Path()), 0);
    EXPECT_EQ(PdfPages(out).size(), 5);
}

// A journal's ledger is named after its book and party: the dialog is as
// wide as the title that names it.
// The printer is asked before the start's first page only where it can
// change what that page shows; else once the page has painted, on the same
// sheet.
TEST_F(PageSetting, ThePrinterIsAskedAfterTheFirstPageWhereItChangesNothingOnIt)
{
    // In printMode/headOffSet pairs, 0/0 leaves the printer query until after the first paint,
    // while either nonzero asks before Start returns.
    const struct {
        int printMode, headOffSet;
        bool before;
    } kOptions[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}};
    for (const auto& o : kOptions) {
        // The trace value packs both options, e.g. mode 1 with offset 0 reads 10.
        SCOPED_TRACE(o.printMode * 10 + o.headOffSet);
        ViewerOptions options;
        options.printMode = o.printMode, options.headOffSet = o.headOffSet;
        // Saved to settings before Start so that the app being built reads these options.
        options.Save(*ViewerOptions::OpenSettings());
        catalog.defaultAsked = 0;
        ASSERT_EQ(Start({Sample("five.tvd")}), PagelookApp::kContinue);
        EXPECT_EQ(catalog.defaultAsked, o.before ? 1 : 0);
        EXPECT_EQ(Frame().Printer().setup.has_value(), o.before);
        // The paper pane's text is captured so it can be shown unchanged when the deferred query
        // arrives.
        const QString paper = Frame().PaperPane()->text();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
        // QTRY_COMPARE keeps running the event loop until the query made after painting has
        // happened.
        QTRY_COMPARE(catalog.defaultAsked, 1);
        ASSERT_TRUE(Frame().Printer().setup.has_value());
        EXPECT_EQ(Frame().PaperPane()->text(), paper);
        Frame().close();
        // Dropping the app lets the next option set start a fresh one.
        app.reset();
    }
}

TEST_F(PageSetting, TheTitleNamingALongDocumentIsWhole)
{
    ASSERT_EQ(Start({Sample("ledger.tvd", {.pages = 2, .nameUtf8 = "仕入帳 山田商店株式会社本店営業部　東京支店"})}),
              PagelookApp::kContinue);
    WithDialog([](PageSettingDialog& d) {
        EXPECT_EQ(d.windowTitle(), "ページ設定  - 仕入帳 山田商店株式会社本店営業部　東京支店");
        QFont bold = d.font();
        bold.setBold(true);
        // The dialog must be wider than its whole title measured in the dialog's font made bold.
        EXPECT_GT(d.width(), QFontMetrics(bold).horizontalAdvance(d.windowTitle()));
        ButtonOf(d, "OK")->click();
    });
}

TEST_F(PageSetting, TenThousandPagesListInFullAndTheLastFlips)
{
    ASSERT_EQ(Start({Sample("many.tvd", {.pages = 10000})}), PagelookApp::kContinue);
    WithDialog([](PageSettingDialog& d) {
        ASSERT_EQ(d.List()->model()->rowCount(), 10000);
        const QFontMetrics fm(d.List()->font());
        // Column 0 must fit the five-digit label of the last page plus the icon.
        EXPECT_GE(d.List()->columnWidth(0), fm.horizontalAdvance("10000ページ ") + d.List()->iconSize().width());
        Select(d, {9999});
        d.ToggleButton()->click();
        ButtonOf(d, "OK")->click();
    });
    // Only page 10000 (index 9999) is off; its neighbour keeps 1 and its tree row shows image 3.
    EXPECT_EQ(View()->PrintFlags()[9998], 1);
    EXPECT_EQ(View()->PrintFlags()[9999], 0);
    EXPECT_EQ(Frame().Tree()->IndexOf(View()->TreeItem(), 10000).data(TreePane::kImageRole).toInt(), 3);
}

TEST_F(PageSetting, ANewModeReadsThePaperAgainAndPrinterSetupRunsFromTheDialog)
{
    // An A3-sized page, paper id 8, given as 2970×4200 tenths of a millimetre.
    ASSERT_EQ(Start({Sample("a3.tvd", {.pages = 2, .paperId = 8, .widthTenths = 2970, .lengthTenths = 4200})}),
              PagelookApp::kContinue);
    EXPECT_EQ(View()->Paper().id, 8);
    // A scripted setup answer of an A3 printer and paper, handed out at the next printer-setup
    // prompt.
    nv::ui::PrinterSetupChoice a3{"A3 printer", 8, "A3", 2970, 4200, 1};
    prompts->ThenSetup(a3);
    WithDialog([](PageSettingDialog& d) {
        // The dialog's printer button runs printer setup while the dialog stays open.
        d.PrinterButton()->click();
        EXPECT_TRUE(d.isVisible());
        // After OK, choosing radio1025 leaves the view in paper mode 2.
        d.findChild<QRadioButton*>("radio1025")->click();
        ButtonOf(d, "OK")->click();
    });
    EXPECT_EQ(View()->PaperMode(), 2);
    EXPECT_EQ(Frame().Printer().setup->printer, "A3 printer");
    EXPECT_EQ(View()->Paper().id, 8);
    // The page already matches the printer's A3 paper, so no scaling is needed: 100.
    EXPECT_EQ(View()->Paper().scale, 100);

    prompts->ThenSetup(nv::ui::PrinterSetupChoice{"A4 printer", 9, "A4", 2100, 2970, 1});
    Trigger(cmd::kPrintSetup);
    // After the printer changes to A4 the view reads its paper again: id 9, with the A3 page
    // fitted at scale 70.
    EXPECT_EQ(View()->Paper().id, 9);
    EXPECT_EQ(View()->Paper().scale, 70);
}

TEST_F(PageSetting, PrintSetupRefreshesEveryViewOnlyWhenThePaperChanges)
{
    ASSERT_EQ(Start({Sample("five.tvd")}), PagelookApp::kContinue);
    // Two documents are open, and mixed.tvd's view is the active one.
    ASSERT_TRUE(Frame().OpenDocument(Sample("mixed.tvd", {.pages = 4, .alternate = true})));
    PagelookView* active = View();
    QList<PagelookView*> refreshed;
    for (PagelookView* v : Frame().Views())
        QObject::connect(v, &PagelookView::StateChanged, [&refreshed, v] { refreshed << v; });

    struct Case {
        const char* what;
        nv::ui::PrinterSetupChoice choice;
        bool refresh;
    };
    // Only the printer name, paper code, orientation and size count; the first two cases agree
    // with the setup in force on all of these, differing at most in the paper's name.
    const Case cases[] = {
        {"the same printer and paper", {"A4 printer", 9, "A4", 2100, 2970, 1}, false},
        {"the same paper under another name", {"A4 printer", 9, "A4 (210 x 297 mm)", 2100, 2970, 1}, false},
        {"another printer, the same paper code", {"A3 printer", 9, "A4", 2100, 2970, 1}, true},
        {"another orientation", {"A3 printer", 9, "A4", 2100, 2970, 2}, true},
        {"another size under the same code", {"A3 printer", 9, "A4", 2100, 2960, 2}, true},
    };
    for (const Case& c : cases) {
        refreshed.clear();
        prompts->ThenSetup(c.choice);
        Trigger(cmd::kPrintSetup);
        if (!c.refresh) {
            EXPECT_TRUE(refreshed.isEmpty()) << c.what;
            continue;
        }
        ASSERT_FALSE(refreshed.isEmpty()) << c.what;
        // Both views refresh, and the active one refreshes last.
        EXPECT_EQ(refreshed.size(), 2) << c.what;
        EXPECT_EQ(refreshed.back(), active) << c.what;
    }
    refreshed.clear();
    // A cancelled setup changes nothing and refreshes no view.
    prompts->ThenSetup(std::nullopt); // cancelled
    Trigger(cmd::kPrintSetup);
    EXPECT_TRUE(refreshed.isEmpty());
}

TEST_F(PageSetting, PrintDialogRangeAndCopies)
{
    ASSERT_EQ(Start({Sample("five.tvd")}), PagelookApp::kContinue);
    View()->PrintFlags() = {1, 0, 1, 0, 1};
    const QString out = QString::fromStdString(dir.file("range.pdf"));
    // The range 2 to 4 over flags 1,0,1,0,1 leaves only page 3, which is printed twice.
    prompts->ThenJob(nv::ui::PrintJobChoice{nv::PdfPrinterName(out), true, 2, 4, 2, false});
    Trigger(cmd::kPrint);
    EXPECT_EQ(PdfPages(out), (QStringList{"P3", "P3"}));
    EXPECT_EQ(prompts->AllAsked().back().kind, nv::ui::ScriptedPrompt::Kind::PrintJob);

    QFile::remove(out);
    prompts->Clear();
    // The range 2 to 2 holds only page 2, which is off, so the job has no pages and writes no
    // file.
    prompts->ThenJob(nv::ui::PrintJobChoice{nv::PdfPrinterName(out), true, 2, 2});
    Trigger(cmd::kPrint);
    EXPECT_EQ(prompts->Messages(), QStringList{NoPagesToPrintText()});
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
