/*
 * Checks that every kind of bad file is refused with exactly one prompt message and leaves the
 * viewer as it was, whether it is opened from the frame or named on the command line. The bad
 * files are plain text, empty, missing, a folder, a zero-page document, truncated or byte-flipped
 * copies, and a form that opens but cannot be drawn. The OpenFailure fixture writes each variant
 * into the fixture's temporary dir. ExpectRefused records the subwindow count, the tree's root
 * count and the active view, calls OpenDocument, and compares all three afterwards. Messages
 * collect in the fixture's prompts object, which each check clears first so the counts belong to
 * that open alone.
 */
#include "ViewerFixture.h"

#include <QStatusBar>
#include <QTreeView>

#include "Viewer/CommandIds.h"
#include "Viewer/PagelookDoc.h"
#include "Viewer/TreePane.h"
#include "engine/core/EngineLog.h"
#include "platform/gdi/RecordingDc.h"

#include <filesystem>

using namespace nv::viewer;

namespace {

// Expected message openings; ExpectRefused and the command-line test compare them with startsWith,
// so only the start of the prompt text has to agree.
const char* const kNotADocument = "タベロドキュメントファイルでないか、未対応バージョンのファイルフォーマットです。";
const char* const kDamaged = "データが正しくありません。\nタベロドキュメントのファイルが壊れている可能性があります。";
const char* const kCannotOpen = "ファイルのオープンに失敗しました。";

class OpenFailure : public nvtest::ViewerFixture {
protected:
    // Writes the bytes under the fixture's temporary dir and returns the path as dir.file spells
    // it, because later checks look for that exact spelling inside messages and log lines.
    QString Write(const std::string& name, const std::string& bytes)
    {
        nvtest::WriteFileBytes(dir.path() / name, bytes);
        return QString::fromStdString(dir.file(name));
    }

    // The five-source sample's raw bytes, the base that the truncation, flip and probe tests cut
    // or corrupt.
    std::string FiveBytes() { return nvtest::ReadFileBytes(Sample("five-source.tvd").toStdString()); }

    // Opens `path` beside five.tvd: nothing but a message may change.
    void ExpectRefused(const QString& path, const QString& messageStart)
    {
        // Tags any failure below with the path being refused, since ExpectRefused is called many
        // times in one test.
        SCOPED_TRACE(path.toStdString());
        // Snapshot taken before the open; the three EXPECT_EQs at the end require that a refused
        // open adds no subwindow, no tree root and no change of active view.
        const int windows = int(Frame().MdiArea()->subWindowList().size());
        const int roots = Frame().Tree()->Tree()->model()->rowCount();
        PagelookView* before = View();
        // Cleared so that the single message counted below can only come from this open.
        prompts->Clear();
        EXPECT_FALSE(Frame().OpenDocument(path));
        // ASSERT rather than EXPECT, because the next line indexes message 0.
        ASSERT_EQ(prompts->Messages().size(), 1);
        EXPECT_TRUE(prompts->Messages()[0].startsWith(messageStart)) << prompts->Messages()[0].toStdString();
        EXPECT_EQ(Frame().MdiArea()->subWindowList().size(), windows);
        EXPECT_EQ(Frame().Tree()->Tree()->model()->rowCount(), roots);
        // Compared by pointer: the active view must be the very same object, not just an equal
        // one.
        EXPECT_EQ(View(), before);
    }
};

TEST_F(OpenFailure, EachKindOfBadFileGetsItsMessageAndNoWindow)
{
    // five.tvd must be open and the app running (kContinue) so each refusal is measured against
    // one already open document.
    ASSERT_EQ(Start({Sample("five.tvd")}), PagelookApp::kContinue);
    ExpectRefused(Write("text.tvd", "This is plain text, not a report document.\n"), kNotADocument);
    // Nothing promised "below" that is not there.
    EXPECT_FALSE(prompts->Messages().value(0).contains("以下から"));
    // The empty file is checked against the whole FailedToOpenText built for its own path, not
    // against one of the constant prefixes.
    ExpectRefused(Write("empty.tvd", ""), PagelookDoc::FailedToOpenText(QString::fromStdString(dir.file("empty.tvd"))));
    ExpectRefused(QString::fromStdString(dir.file("missing.tvd")), kCannotOpen);
    // The temporary dir itself, which is a folder without the .tvd ending, gets the same
    // kCannotOpen opening as a missing file.
    ExpectRefused(QString::fromStdString(dir.path().string()), kCannotOpen);
    // A folder named like a document is called what it is, here and in the log.
    std::filesystem::create_directory(dir.path() / "x.tvd");
    const QString folder = QString::fromStdString(dir.file("x.tvd"));
    ExpectRefused(folder, kCannotOpen);
    EXPECT_TRUE(prompts->Messages().value(0).contains(folder + " はフォルダです。")) << prompts->Messages().value(0).toStdString();
    EXPECT_FALSE(prompts->Messages().value(0).contains("アクセスが拒否"));
    // The open's log line must be the most recent one, so nothing may be logged between the
    // refusal and this read.
    EXPECT_NE(nv::RecentLogLines().back().find("ドキュメント " + folder.toStdString() + " を開けません: "), std::string::npos)
        << nv::RecentLogLines().back();
    // A sample built with zero pages is refused with NoPagesText, whose exact wording the next
    // line pins.
    ExpectRefused(Sample("none.tvd", {.pages = 0}), PagelookDoc::NoPagesText());
    EXPECT_EQ(prompts->Messages().back(), "指定されたタベロドキュメントファイルには\nページがありません。");
    // The document that was open is still whole.
    Trigger(cmd::kLastPage);
    EXPECT_EQ(View()->CurrentPage(), 5);
}

TEST_F(OpenFailure, TruncatedAndFlippedDocumentsNeverCrash)
{
    ASSERT_EQ(Start({Sample("five.tvd")}), PagelookApp::kContinue);
    const std::string whole = FiveBytes();
    // Cuts go from 4 bytes up to 60 short of the end, with half the file in between; each
    // truncated copy must fail, give one message, and leave only the starting window open.
    for (size_t cut : {size_t(4), size_t(20), size_t(47), size_t(100), whole.size() / 2, whole.size() - 60}) {
        const QString path = Write("cut" + std::to_string(cut) + ".tvd", whole.substr(0, cut));
        prompts->Clear();
        EXPECT_FALSE(Frame().OpenDocument(path)) << cut;
        EXPECT_EQ(prompts->Messages().size(), 1) << cut;
        EXPECT_EQ(Frame().MdiArea()->subWindowList().size(), 1) << cut;
    }
    // Flipped bytes: refused with a message, or opened and every page drawn
    // or reported as not drawn.
    for (size_t at = 0; at < whole.size(); at += 37) {
        std::string bytes = whole;
        // ~ inverts every bit of that one byte, so the value always changes.
        bytes[at] = char(~bytes[at]);
        const QString path = Write("flip" + std::to_string(at) + ".tvd", bytes);
        prompts->Clear();
        if (!Frame().OpenDocument(path)) {
            EXPECT_EQ(prompts->Messages().size(), 1) << at;
            continue;
        }
        // At most 6 pages are drawn, which bounds the loop if a flipped byte makes the page count
        // very large; drawing must not crash.
        for (int p = 1; p <= View()->PageCount() && p <= 6; ++p) {
            View()->SetPage(p);
            // repaint() paints synchronously, so a crash while drawing happens inside this
            // iteration rather than at some later event.
            View()->viewport()->repaint();
        }
        // Deleting the active subwindow closes the document just opened, so the next flip starts
        // again from the single original window.
        delete Frame().MdiArea()->activeSubWindow();
    }
    // After every flip only five.tvd's window and its one tree root remain.
    EXPECT_EQ(Frame().MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(Frame().Tree()->Tree()->model()->rowCount(), 1);
}

TEST_F(OpenFailure, APageThatCannotBeDrawnKeepsItsSheetAndSaysSo)
{
    // A damaged form opens (only page settings are read at open) and fails
    // when its page is drawn: find such a byte.
    const std::string whole = FiveBytes();
    std::string bytes;
    // Scans from offset 100 for the first flip that passes TvReportDoc::Open yet fails to draw
    // page 1: DrawPage returns false, throws, or leaves the RecordingDc marked failed; the loop
    // stops when bytes is set.
    for (size_t at = 100; at < whole.size() && bytes.empty(); ++at) {
        std::string candidate = whole;
        candidate[at] = char(~candidate[at]);
        nvtest::WriteFileBytes(dir.path() / "probe.tvd", candidate);
        // A fresh document for each candidate, so nothing read from an earlier flip carries over.
        nv::TvReportDoc doc;
        try {
            doc.Open(dir.file("probe.tvd"));
        } catch (...) {
            continue;
        }
        nv::RecordingDc dc;
        try {
            // A clean draw is useless for this test, so the search moves on; any failure or
            // exception falls through and keeps the candidate.
            if (doc.DrawPage(dc, 1, {0, 0}, 100) && !dc.Failed()) continue;
        } catch (...) {
        }
        bytes = candidate;
    }
    // The search must have found such a byte, or the rest of the test has nothing to open.
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(Start({Write("bad-form.tvd", bytes)}), PagelookApp::kContinue);
    // With the page fitted into a 600×800 viewport, the corner pixel must be the grey around the
    // sheet and a point inside must be the white sheet, so the failed page still shows its blank
    // paper.
    SizeViewport(600, 800);
    Trigger(cmd::kFitPage);
    View()->viewport()->repaint();
    const QImage img = View()->viewport()->grab().toImage();
    EXPECT_EQ(img.pixelColor(5, 5), QColor(128, 128, 128));
    EXPECT_EQ(img.pixelColor(300, 700), QColor(Qt::white));
    // The draw failure is reported in the status bar, and the empty prompt list shows no modal
    // message was raised.
    EXPECT_EQ(Frame().statusBar()->currentMessage(), "1ページを描画できませんでした。");
    EXPECT_TRUE(prompts->Messages().isEmpty());
}

TEST_F(OpenFailure, FromTheCommandLineTheProcessEndsNonZero)
{
    // Read while the window is built, refused as when opened from the menu:
    // its one message, and no window shown.
    const std::string whole = FiveBytes();
    // Each refused command-line file paired with the opening its one message must have.
    const struct {
        QString path;
        QString messageStart;
    } refused[] = {
        {Write("text.tvd", "not a document"), kNotADocument},
        {Write("cut.tvd", whole.substr(0, whole.size() / 2)), kDamaged},
        {Sample("none.tvd", {.pages = 0}), PagelookDoc::NoPagesText()},
        {QString::fromStdString(dir.file("missing.tvd")), kCannotOpen},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path.toStdString());
        prompts->Clear();
        // Start returns the process exit code: 1 for a file refused at start, with the frame left
        // hidden.
        EXPECT_EQ(Start({r.path}), 1);
        EXPECT_EQ(app->Frame()->isVisible(), false);
        ASSERT_EQ(prompts->Messages().size(), 1);
        EXPECT_TRUE(prompts->Messages()[0].startsWith(r.messageStart)) << prompts->Messages()[0].toStdString();
    }
    prompts->Clear();
    // One refusal is staged so that the message count can be shown not to grow during the switch
    // runs that follow.
    EXPECT_EQ(Start({Write("text.tvd", "not a document")}), 1);
    ASSERT_EQ(prompts->Messages().size(), 1);
    // /Embedding and /Automation end with 2 and /Regserver with 0; the count staying at 1 shows
    // none of the three prompts.
    EXPECT_EQ(Start({"/Embedding"}), 2);
    EXPECT_EQ(Start({"/Automation", "x.tvd"}), 2);
    EXPECT_EQ(Start({"/Regserver"}), 0);
    EXPECT_EQ(prompts->Messages().size(), 1);
}

} // namespace
