// The journals' reports as a person reads them, printed by the drawing
// control created by its ProgID in this program (no viewer code in it): on
// the virtual PDF printer and onto the caller's device context, each page
// looks as the same page written into a document and printed by the viewer,
// and its text holds the names and figures in reading order.
#include "ledger/journal/print/JournalPrint.h"

#include "PrintFixture.h"
#include "engine/format/TvPicture.h"
#include "engine/model/TvData.h"
#include "ledger/common/LedgerErrors.h"
#include "ledger/journal/print/FigureFit.h"
#include "ledger/journal/print/JournalPrinting.h"
#include "ledger/journal/print/LedgerPages.h"
#include "ledger/journal/print/SummaryPages.h"
#include "ledger/master/CarryForward.h"
#include "platform/core/Cp932.h"
#include "platform/automation/Automation.h"
#include "platform/qt/QtSurfaces.h"
#include "support/PagelookRun.h"
#include "support/FiscalColumnCases.h"
#include "support/PrintedPdf.h"

#include <QProcess>

#include <array>
#include <functional>
#include <regex>
#include <sstream>

using namespace nv;
using namespace nvtest;

namespace {

// An object seen through a host that adds to some of its members: each hook
// runs in place of the member and may call it (`forward`).
class Hooked : public RefCounted<Dispatch> {
public:
    using Forward = std::function<Variant()>;
    using Hook = std::function<Variant(const Forward& forward)>;
    Hooked(ObjectRef target, const std::map<std::string, Hook>& hooks) : target_(std::move(target))
    {
        for (const auto& [name, hook] : hooks) hooks_[IdOfName(target_.Get(), name)] = hook;
    }
    HRESULT GetIDOfName(std::string_view name, int32_t* id) override { return target_.Get()->GetIDOfName(name, id); }
    HRESULT Invoke(int32_t id, uint16_t flags, std::span<Variant> args, Variant* result, ErrorRecord* error) override
    {
        auto hook = hooks_.find(id);
        if (hook == hooks_.end()) return target_.Get()->Invoke(id, flags, args, result, error);
        try {
            Variant r = hook->second([&] { return InvokeOrThrow(target_.Get(), id, flags, args); });
            if (result) *result = std::move(r);
            return S_OK;
        } catch (...) {
            return RecordCurrentException(error);
        }
    }
    const InterfaceInfo* TypeInfo() override { return target_.Get()->TypeInfo(); }
    void* QueryInterface(std::string_view iid) override
    {
        if (iid == kIID_IDispatch) return static_cast<Dispatch*>(this);
        return RefCounted::QueryInterface(iid);
    }

private:
    ObjectRef target_;
    std::map<int32_t, Hook> hooks_;
};

// The drawing control as a host that draws on its own PDF context sees it:
// StartPrinter hands the control the context instead, each page after the
// first begins a new sheet of the context, and EndPrinter leaves the
// context to its owner.
ObjectRef OnTheContext(ObjectRef control, QtPdfDc& dc, int32_t hdc)
{
    auto pages = std::make_shared<int>(0);
    const Hooked::Hook printOut = [&dc, pages](const Hooked::Forward& forward) {
        if ((*pages)++ > 0) dc.NewPage();
        return forward();
    };
    const Hooked::Hook openForm = [printOut](const Hooked::Forward& forward) {
        return Variant(Ref<Dispatch>(new Hooked(ObjectRef(forward()), {{"PrintOut", printOut}})));
    };
    return ObjectRef(new Hooked(control, {
        {"StartPrinter", [control, hdc](const Hooked::Forward&) { return control.Call("SetOutputDC", {Variant(hdc)}); }},
        {"EndPrinter", [](const Hooked::Forward&) { return Variant(int32_t{0}); }},
        {"OpenForm", openForm},
    }));
}

// Width and height of a PDF's first page in millimetres, as it is shown
// (turned by its rotation).
std::pair<double, double> PageSizeMm(const std::string& pdf)
{
    QProcess p;
    p.start("pdfinfo", {QString::fromStdString(pdf)});
    p.waitForFinished(20000);
    const std::string info = p.readAllStandardOutput().toStdString();
    std::smatch m;
    if (!std::regex_search(info, m, std::regex(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"))) return {0, 0};
    std::pair<double, double> size{std::stod(m[1]) * 25.4 / 72, std::stod(m[2]) * 25.4 / 72};
    if (std::regex_search(info, m, std::regex(R"(Page rot:\s+(\d+))")) && std::stoi(m[1]) % 180 == 90)
        std::swap(size.first, size.second);
    return size;
}

// Figures too small to read: a glyph box under 8 points high or a digit
// under 3.5 points wide.
std::string SmallFigures(const std::string& pdf)
{
    static const std::regex figure(R"(-?\d[\d,]*)");
    std::string small;
    for (const PdfWord& w : PdfWords(pdf)) {
        if (!std::regex_match(w.text, figure)) continue;
        const double high = w.yMax - w.yMin, wide = (w.xMax - w.xMin) / double(w.text.size());
        if (high < 8 || wide < 3.5)
            small += "page " + std::to_string(w.page) + " \"" + w.text + "\" " + std::to_string(high) + " pt high, " +
                     std::to_string(wide) + " pt a character\n";
    }
    return small;
}

struct Report {
    const char* name;
    const char* document; // in the PRINT folder
    double widthMm, heightMm; // the paper as it is read
    std::function<bool(const ObjectRef&, OutputMode, PrintProcedureTest&)> print;
    std::vector<std::vector<std::string>> pages; // what each page reads, in order
};

const std::vector<Report>& Reports()
{
    static const std::vector<Report> reports = {
        {"ledger", "仕入元帳.tvd", 210, 297,
         [](const ObjectRef& ink, OutputMode mode, PrintProcedureTest& t) {
             return PrintLedger(ink, mode, PurchaseWords(), t.settings, t.party, PurchaseLines(3), t.context);
         },
         {{"2005 年", "元", "帳", "1 頁", "山田", "No.", "7", "山田商店", "品   名", "仕 入 金 額", "残   高",
           "4", "1", "前期繰越金額", "100000", "4", "1", "ボルト", "1", "1000", "1000", "101000", "1", "ボルト",
           "102000", "2", "ボルト", "1", "1000", "1000", "103000", "次葉へ繰り越し", "3000", "103000"}}},
        {"portrait summary", "仕入縦.tvd", 210, 297,
         [](const ObjectRef& ink, OutputMode mode, PrintProcedureTest& t) {
             return PrintSummaryPortrait(ink, mode, PurchaseWords(), t.settings, Parties(3), t.context);
         },
         {{"2005 年度", "買 掛 金 集 計 表", "1 頁", "山田", "取引先1", "取引先2", "取引先3", "年合計",
           "前月残高", "1000", "2000", "3000", "6000", "当月仕入", "1001", "2001", "3001", "6003", "4月", "当月支払",
           "1002", "3月", "当月支払", "1035", "次月繰越", "1036", "2036", "3036", "6108"}}},
        {"landscape summary", "売上横.tvd", 297, 210,
         [](const ObjectRef& ink, OutputMode mode, PrintProcedureTest& t) {
             return PrintSummaryLandscape(ink, mode, SalesWords(), t.settings, Parties(3), t.context);
         },
         {{"2005 年度", "売 掛 金 集 計 表", "1 頁", "山田", "4月", "5月", "6月", "7月", "取   引     先",
           "前月残高", "当月売上", "当月入金", "次月繰越", "取引先1", "1000", "1001", "1012", "取引先2", "2000",
           "取引先3", "3000", "年合計", "6000", "6003", "6036"},
          {"2 頁", "8月", "11月", "取引先1", "1012", "1024", "年合計", "6036", "6072"},
          {"3 頁", "12月", "1月", "2月", "3月", "取引先1", "1024", "1036", "取引先3", "3024", "3036", "年合計",
           "6072", "6108"}}},
    };
    return reports;
}

struct PrintedPagesTest : PrintProcedureTest {
    void SetUp() override
    {
        PrintProcedureTest::SetUp();
        setenv("NIVALO_PROGIDS", NV_BINARY_DIR "/share/progids", 1);
    }
    void TearDown() override
    {
        unsetenv("NIVALO_PROGIDS");
        unsetenv("PRINTER");
        PrintProcedureTest::TearDown();
    }

    ObjectRef Control(const std::string& pdf)
    {
        setenv("PRINTER", ("pdf:" + pdf).c_str(), 1);
        return ObjectRef(CreateObject(kDrawingControlProgId));
    }

    // The report written into a document and printed by the viewer program.
    std::string ThroughTheViewer(const Report& r)
    {
        EXPECT_TRUE(r.print(Control(home.file("unused.pdf")), OutputMode::Document, *this)) << r.name;
        const std::string pdf = home.file(std::string(r.name) + " viewer.pdf");
        const auto viewer = nvtest::RunPagelook(
            {"/pt", QString::fromStdString(Document(r.document)), QString::fromStdString("pdf:" + pdf)},
            QString::fromStdString(home.path().string()));
        EXPECT_TRUE(viewer.finished);
        EXPECT_EQ(viewer.exitCode, 0) << viewer.stderrText;
        return pdf;
    }

    // The printout reads as the report should, on its paper, in figures a
    // person reads, and looks as the viewer's.
    void ExpectSameAsTheViewer(const Report& r, const std::string& pdf, const std::string& viewerPdf)
    {
        for (const std::string& printed : {pdf, viewerPdf}) {
            const auto [width, height] = PageSizeMm(printed);
            EXPECT_NEAR(width, r.widthMm, 1) << r.name << " " << printed;
            EXPECT_NEAR(height, r.heightMm, 1) << r.name << " " << printed;
        }
        EXPECT_EQ(SmallFigures(pdf), "") << r.name;
        const auto texts = PdfPageTexts(pdf);
        ASSERT_EQ(texts.size(), r.pages.size()) << r.name << ":\n" << PdfText(pdf);
        for (size_t p = 0; p < texts.size(); ++p)
            EXPECT_EQ(FirstOutOfOrder(texts[p], r.pages[p]), "") << r.name << " page " << p + 1 << ":\n" << texts[p];
        const auto printed = PdfPageImages(pdf);
        const auto viewed = PdfPageImages(viewerPdf);
        ASSERT_EQ(printed.size(), viewed.size()) << r.name;
        for (size_t p = 0; p < printed.size(); ++p) {
            EXPECT_GT(InkPerMille(printed[p]), 5) << r.name << " page " << p + 1;
            EXPECT_LE(DifferingPerMille(printed[p], viewed[p]), 3) << r.name << " page " << p + 1;
        }
    }
};

} // namespace

TEST_F(PrintedPagesTest, OnThePdfPrinterAsTheViewerPrintsThem)
{
    for (const Report& r : Reports()) {
        const std::string viewerPdf = ThroughTheViewer(r);
        const std::string pdf = home.file(std::string(r.name) + ".pdf");
        ASSERT_TRUE(r.print(Control(pdf), OutputMode::Printer, *this)) << r.name;
        ExpectSameAsTheViewer(r, pdf, viewerPdf);
    }
}

TEST_F(PrintedPagesTest, OnTheCallersContextAsTheViewerPrintsThem)
{
    for (const Report& r : Reports()) {
        const std::string viewerPdf = ThroughTheViewer(r);
        const auto [widthMm, heightMm] = PageSizeMm(viewerPdf);
        const std::string pdf = home.file(std::string(r.name) + " context.pdf");
        {
            QtPdfDc dc(pdf, widthMm, heightMm, 600);
            const int32_t h = AddHandle(HandleKind::DeviceContext, static_cast<DeviceContext*>(&dc));
            const ObjectRef host = OnTheContext(Control(home.file("unused.pdf")), dc, h);
            EXPECT_TRUE(r.print(host, OutputMode::Printer, *this)) << r.name << script->Messages().join("|").toStdString();
            RemoveHandle(h);
            ASSERT_TRUE(dc.Finish());
        }
        ExpectSameAsTheViewer(r, pdf, viewerPdf);
    }
}

// Every column of the printed summary is one closing period under the month
// it ends in: a purchase on each column's first day and a payment on its last
// read under that column's heading, on both sides.
TEST_F(PrintedPagesTest, SummaryColumnsAreClosingPeriodsUnderTheirMonths)
{
    for (JournalSide side : {JournalSide::Purchases, JournalSide::Sales}) {
        for (const FiscalColumnCase& c : FiscalColumnCases()) {
            SCOPED_TRACE(std::string(c.what) + (side == JournalSide::Sales ? " sales" : " purchases"));
            JournalTestDb t(side);
            t.SetFiscal(c.start.year, c.start.month, c.start.day, c.end.year, c.end.month, c.end.day);
            t.AddParty(3, "締日商店", 5000, c.closing);
            t.AddLine(3, {c.start.year, c.start.month, c.start.day, "前期繰越金額", {}, {}, {}, {}, 5000});
            std::vector<std::string> reads{"前月残高", "5000", "5000"};
            int64_t balance = 5000;
            for (size_t k = 1; k <= 12; ++k) {
                const ColumnDays& col = c.columns[k - 1];
                const int64_t amount = int64_t(10000 * k + 1), settlement = int64_t(300 + k);
                t.AddLine(3, {col.first.year, col.first.month, col.first.day, "初日", {}, {}, amount});
                t.AddLine(3, {col.last.year, col.last.month, col.last.day, "末日", {}, {}, {}, settlement});
                balance += amount - settlement;
                const std::string a = std::to_string(amount), s = std::to_string(settlement),
                                  b = std::to_string(balance);
                reads.insert(reads.end(), {t.Words().MonthAmountHeading, a, a, std::to_string(col.month) + "月",
                                           t.Words().MonthSettlementHeading, s, s, "次月繰越", b, b});
            }
            t.settings.PrintName = settings.PrintName;
            const SummaryData data = BuildSummaryData(t.db, t.Words(), FiscalPeriod::From(t.settings));
            const std::string pdf = home.file("columns.pdf");
            ASSERT_TRUE(PrintSummaryPortrait(Control(pdf), OutputMode::Printer, t.Words(), t.settings, data, context));
            const auto texts = PdfPageTexts(pdf);
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(FirstOutOfOrder(texts[0], reads), "") << texts[0];
        }
    }
}

namespace {

// A figure cell of a form in points from the paper's top left.
struct Cell {
    std::string name;
    double left, top, right, bottom;
};

std::vector<Cell> FigureCells(const std::string& formFile)
{
    std::vector<Cell> cells;
    const auto form = ReadPrintForm(formFile);
    form->ForEachObject([&](const TvObject& o) {
        auto* d = dynamic_cast<const TvData*>(&o);
        TvPicture picture;
        if (!d || picture.Parse(d->m_strPicture) != 1) return;
        constexpr double kUnitsAPoint = 20000;   // 1,440,000 an inch
        cells.push_back({Cp932ToUtf8(o.m_strName), d->m_nX / kUnitsAPoint, d->m_nY / kUnitsAPoint,
                         (d->m_nX + d->m_nWidth) / kUnitsAPoint, (d->m_nY + d->m_nHeight) / kUnitsAPoint});
    });
    return cells;
}

// Every printed figure whose middle lies in a figure cell, wholly inside
// that cell's rules; "" when all are.
std::string FiguresOutsideTheirCells(const std::string& pdf, const std::vector<Cell>& cells, int& checked)
{
    static const std::regex figure(R"(-?\d[\d,]*)");
    std::string out;
    for (const PdfWord& w : PdfWords(pdf)) {
        if (!std::regex_match(w.text, figure)) continue;
        const double x = (w.xMin + w.xMax) / 2, y = (w.yMin + w.yMax) / 2;
        for (const Cell& c : cells) {
            if (x < c.left || x > c.right || y < c.top || y > c.bottom) continue;
            ++checked;
            // Half the widest rule beside a cell stays clear.
            if (w.xMin < c.left + 0.5 || w.xMax > c.right - 1.0)
                out += "page " + std::to_string(w.page) + " " + c.name + " \"" + w.text + "\" " +
                       std::to_string(w.xMin) + "-" + std::to_string(w.xMax) + " in " + std::to_string(c.left) + "-" +
                       std::to_string(c.right) + "\n";
            break;
        }
    }
    return out;
}

// Totals as large as a year of lines gives them, down to the least a total
// holds in 64 bits, and lines at the limits of an amount.
SummaryData WidestSummary()
{
    return Summary({Party(1, "山田商店", -4'000'000'000'000'000'000), Party(2, "丸山商店", -4'000'000'000'000'000'000),
                    Party(3, "伊藤屋", 104'133'482'537), Party(4, "大口商事", 123'456'000'000'000),
                    Party(5, "小口商店", -2'147'483'648)});
}

std::vector<JournalLine> WidestLines()
{
    std::vector<JournalLine> lines = PurchaseLines(40, 2'147'483'647);
    int64_t balance = 2'147'483'647;
    for (size_t i = 1; i < lines.size(); ++i) {
        const bool in = i % 2 == 1;
        lines[i].Amount = in ? std::optional<int64_t>(2'147'483'647) : std::nullopt;
        lines[i].Settlement = in ? std::nullopt : std::optional<int64_t>(2'147'483'647);
        lines[i].Quantity = 99999.99;
        lines[i].UnitPrice = 999999.99;
        balance = in ? 2'147'483'647 : 0;
        lines[i].Balance = i + 1 == lines.size() ? -2'147'483'648 : balance;
    }
    return lines;
}

} // namespace

// The widest figures the books can give, on both papers: each printed whole
// inside its cell, the cell's size giving way where it must.
TEST_F(PrintedPagesTest, EveryFigureWholeInsideItsCell)
{
    struct Case {
        const char* name;
        JournalReport report;
        std::function<bool(const ObjectRef&)> print;
        std::vector<std::string> whole;   // figures read whole somewhere
    } cases[] = {
        {"ledger", JournalReport::Ledger,
         [&](const ObjectRef& ink) {
             return PrintLedger(ink, OutputMode::Printer, PurchaseWords(), settings, party, WidestLines(), context);
         },
         {"2,147,483,647", "-2,147,483,648", "42,949,672,940", "32,212,254,705"}},
        {"portrait summary", JournalReport::PortraitSummary,
         [&](const ObjectRef& ink) {
             return PrintSummaryPortrait(ink, OutputMode::Printer, PurchaseWords(), settings, WidestSummary(), context);
         },
         {"-4,000,000,000,000,000,000", "104,133,482,573", "123,456,000,000,036", "-2,147,483,648",
          "-7,999,876,442,014,001,111"}},
        {"landscape summary", JournalReport::LandscapeSummary,
         [&](const ObjectRef& ink) {
             return PrintSummaryLandscape(ink, OutputMode::Printer, SalesWords(), settings, WidestSummary(), context);
         },
         {"-4,000,000,000,000,000,000", "104,133,482,573", "123,456,000,000,036", "-2,147,483,648",
          "-7,999,876,442,014,001,111"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = home.file(std::string(c.name) + " widest.pdf");
        ASSERT_TRUE(c.print(Control(pdf))) << script->Messages().join("|").toStdString();
        int checked = 0;
        EXPECT_EQ(FiguresOutsideTheirCells(pdf, FigureCells(ReportFormFile(c.report)), checked), "");
        EXPECT_GT(checked, 30);
        std::set<std::string> words;
        for (const PdfWord& w : PdfWords(pdf)) words.insert(w.text);
        for (const std::string& figure : c.whole) EXPECT_TRUE(words.count(figure)) << figure;
    }
    // The document the preview shows, printed by the viewer: narrowed the same.
    const Report widest{"widest landscape", "売上横.tvd", 297, 210,
                        [](const ObjectRef& ink, OutputMode mode, PrintProcedureTest& t) {
                            return PrintSummaryLandscape(ink, mode, SalesWords(), t.settings, WidestSummary(),
                                                         t.context);
                        },
                        {}};
    int checked = 0;
    EXPECT_EQ(FiguresOutsideTheirCells(ThroughTheViewer(widest), FigureCells(ReportFormFile(
                                           JournalReport::LandscapeSummary)), checked),
              "");
    EXPECT_GT(checked, 30);
}

// A cell's size gives way on its page alone; a figure no narrowing makes
// readable refuses, naming party, cell and figure.
TEST_F(PrintedPagesTest, NarrowedOnItsPageAloneOrRefused)
{
    FigureFit fit(ReadPrintForm(ReportFormFile(JournalReport::LandscapeSummary)));
    std::vector<ReportPage> pages = BuildLandscapeSummary(SalesWords(), SummaryHeadingOf(settings), WidestSummary());
    pages.resize(1);
    pages.push_back(BuildLandscapeSummary(SalesWords(), SummaryHeadingOf(settings), Parties(1))[0]);
    const auto name = [](const ReportPage& page, const std::string& field) {
        return SummaryFigureName(SalesWords(), page, field);
    };
    fit.Apply(pages, name);
    auto widths = [](const ReportPage& page, const std::string& field) {
        std::string out;
        for (const FieldWrite& w : page.Writes)
            if (w.Name == field && w.Property == kNarrowProperty) out += w.Value.ToString() + ",";
        return out;
    };
    // 8.5-point figures of 7.1 points a pair: 2.50 mm in the control's unit.
    EXPECT_NE(widths(pages[0], "a0"), "");
    EXPECT_LT(std::stoi(widths(pages[0], "a0")), 250);
    EXPECT_EQ(widths(pages[0], "e0"), "");   // -2,147,483,648 fits as it is
    EXPECT_EQ(widths(pages[1], "a0"), "250,");

    ReportPage tooLong;
    tooLong.Writes = {{"hito1", Variant("大口商事")}, {"tsuki4", Variant(int16_t{7})}, {"head12", Variant("次月繰越")},
                      {"a12", Variant(std::string(40, '9'))}};
    std::vector<ReportPage> refused{tooLong};
    try {
        fit.Apply(refused, name);
        ADD_FAILURE() << "printed";
    } catch (const AmountOverflow& e) {
        EXPECT_EQ(std::string(e.what()), "売掛金集計表 大口商事 の 7月 次月繰越 " + SeparatedFigure(std::string(40, '9')) +
                                             " は欄に収まる大きさで印刷できません");
    }
}

// The start moved from 2026/4/16 to 2026/10/1, days that already hold lines:
// on screen and on paper the year opens on what it brings forward, before
// the first line booked (which keeps its figures), and every page adds up
// from what it prints: its first balance, each row's amounts, its foot.
TEST_F(PrintedPagesTest, AYearMovedIntoBookedDaysOpensOnWhatItBringsForward)
{
    JournalTestDb t;
    t.SetFiscal(2026, 4, 16, 2027, 4, 15);
    t.AddParty(5, "青葉鉄工", 80000);
    int64_t balance = 80000;
    auto book = [&](int m, int d, const char* item, int64_t amount) {
        const bool paid = std::string(item) == "振込";
        balance += paid ? -amount : amount;
        t.AddLine(5, {m >= 4 ? 2026 : 2027, m, d, item, {}, {}, paid ? std::optional<int64_t>() : amount,
                      paid ? std::optional<int64_t>(amount) : std::nullopt, balance});
    };
    t.AddLine(5, {2026, 4, 16, "前期繰越金額", {}, {}, {}, {}, balance, 0});
    book(6, 1, "鋼板Ａ", 6175);
    book(9, 10, "振込", 2000);
    book(10, 16, "鋼板Ａ", 12000);
    for (int i = 1; i <= 34; ++i) book(std::array{11, 12, 1, 2}[(i - 1) / 10], 1 + (i - 1) % 10 * 2,
                                       i % 5 == 0 ? "振込" : "鋼板Ａ", 1000 + i);

    t.SetFiscal(2026, 10, 1, 2027, 9, 30);
    sCarryForward(t.db, t.settings, status, LineDate{2026, 4, 16});
    JournalBook journal(t.db, t.Entry(5, 84175));
    journal.OpenPass();
    ASSERT_GE(journal.Lines().size(), 2u);
    EXPECT_EQ(journal.Lines()[0].Item, "繰越金額");
    EXPECT_EQ(journal.Lines()[0].Balance, 84175);
    EXPECT_EQ(journal.Lines()[1].Item, "鋼板Ａ");
    EXPECT_EQ(journal.Lines()[1].Balance, 96175);

    const std::string pdf = home.file("moved year.pdf");
    JournalPrinting printing(journal, t.db, t.settings, false, context);
    printing.SetDrawingControl(Control(pdf));
    ASSERT_TRUE(printing.Ledger(OutputMode::Printer)) << script->Messages().join("|").toStdString();
    const auto pages = PdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 2u) << PdfText(pdf);
    EXPECT_EQ(FirstOutOfOrder(pages[0], {"青葉鉄工", "10", "1", "繰越金額", "84175", "16", "鋼板Ａ", "12000", "96175"}),
              "")
        << pages[0];
    // Each row read after its 品名: 繰越金額 its balance; 鋼板Ａ and 振込 their
    // amount and balance; the page's head and foot both totals and the balance.
    int64_t bought = 0, paid = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        std::optional<int64_t> running;
        int rows = 0;
        std::istringstream lines(PlainPdfText(pages[p]));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::vector<std::string> after;
            std::string item;
            for (std::string w; words >> w;) {
                if (!item.empty()) after.push_back(w);
                else if (w == "繰越金額" || w == "鋼板Ａ" || w == "振込" || w == kBroughtForward || w == kCarriedForward)
                    item = w;
            }
            if (item.empty()) continue;
            std::vector<int64_t> n;
            for (const std::string& w : after) n.push_back(std::stoll(w));
            if (item == "繰越金額" || item == kBroughtForward) {
                ASSERT_FALSE(running) << line;
                ASSERT_EQ(n.size(), item == kBroughtForward ? 3u : 1u) << line;
                if (item == kBroughtForward) {
                    EXPECT_EQ(std::tie(n[0], n[1]), std::tie(bought, paid)) << line;
                }
                running = n.back();
            } else if (item == kCarriedForward) {
                ASSERT_EQ(n.size(), 3u) << line;
                EXPECT_EQ(n, (std::vector<int64_t>{bought, paid, running.value_or(-1)})) << line;
            } else {
                ASSERT_TRUE(running && n.size() == 2) << line;
                (item == "振込" ? paid : bought) += n[0];
                *running += item == "振込" ? -n[0] : n[0];
                EXPECT_EQ(n[1], *running) << line;
                ++rows;
            }
        }
        EXPECT_EQ(rows, p == 0 ? 30 : 5);
    }
    EXPECT_EQ(bought - paid, balance - 84175);
}
