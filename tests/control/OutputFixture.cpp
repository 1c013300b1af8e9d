/*
 * Provides test doubles and forms for printing. FakeJob writes each call of an output job into a
 * shared FakeJobScript, and it draws each page on a new A4 image device; EndPage keeps that
 * device's finished image in the script. FakeJobs is a factory that makes such jobs and can refuse
 * to create one. Calls must follow the job's order, because EndPage fails when StartPage has not
 * made a device. JournalForm builds an in-memory form with four layers, boxes, heading texts, a
 * 31-row grid of texts and, if asked, an OLE object with a large cached picture; PdfPageSizes
 * reads a PDF's page sizes through pdfinfo.
 */
#include "support/TestApp.h"
#include "OutputFixture.h"

#include "engine/model/ModelClasses.h"
#include "engine/model/TvBox.h"
#include "engine/model/TvOle.h"
#include "engine/model/TvOleItem.h"
#include "engine/model/TvText.h"
#include "platform/core/Cp932.h"

#include <QApplication>

#include <cstdio>
#include <regex>

using namespace nv;

namespace nvtest {

bool FakeJob::StartDoc(const std::string& docName)
{
    // When failStart is set, nothing is recorded, so calls shows no trace of the refused document.
    if (script_.failStart) return false;
    script_.calls.push_back("start:" + docName);
    return true;
}

bool FakeJob::StartPage()
{
    // page_ is advanced before the comparison, so failStartPage names a page by its count after
    // this increment; a refused page creates no device, and the EndPage that follows returns
    // false.
    ++page_;
    if (page_ == script_.failStartPage) return false;
    // A4 at 72 dpi keeps the pages small.
    dc_ = std::make_unique<QtImageDc>(595, 842, 72);
    script_.calls.push_back("page");
    return true;
}

bool FakeJob::EndPage()
{
    // With no device there is nothing to store: this covers a missing StartPage, a refused one, or
    // an EndPage after AbortDoc.
    if (!dc_) return false;
    // The finished image is copied into the script before reset releases the device that drew it.
    script_.pages.push_back(dc_->Finish().copy());
    dc_.reset();
    // The page is stored even when failEndPage matches, so a test sees both the page's content and
    // the failure.
    return page_ != script_.failEndPage;
}

bool FakeJob::EndDoc()
{
    // "end" is recorded even when failEnd makes the call fail.
    script_.calls.push_back("end");
    return !script_.failEnd;
}

void FakeJob::AbortDoc()
{
    // Any page being drawn is dropped without being added to pages.
    dc_.reset();
    script_.calls.push_back("abort");
}

bool FakeJob::ResetDC(const DevMode& mode)
{
    // Records the three fields as one entry; orientation 1, paper 9 and scale 100 give
    // "mode:1/9/100".
    script_.calls.push_back("mode:" + std::to_string(mode.dmOrientation) + "/" + std::to_string(mode.dmPaperSize) +
                             "/" + std::to_string(mode.dmScale));
    return true;
}

OutputJobFactory FakeJobs(FakeJobScript& script)
{
    // script is captured by reference, so it must outlive the factory and every job made from it;
    // printerName holds the last name asked for, even when failCreate refuses the job.
    return [&script](const std::string& printerName) -> std::unique_ptr<OutputJob> {
        script.printerName = printerName;
        if (script.failCreate) return nullptr;
        return std::make_unique<FakeJob>(script);
    };
}

void EnsureApplication()
{
    nvtest::EnsureWidgetApp();
}

// Turns UTF-8 test text into the CP932 bytes the model stores; the result is taken with value()
// and is not checked first.
std::string Sjis(const std::string& utf8) { return Utf8ToCp932(utf8).value(); }

const std::vector<std::string>& RowPrefixes()
{
    // These are the nine name prefixes of one grid row; JournalForm adds the row number to each,
    // so row 7's fifth cell is "tanka7".
    static const std::vector<std::string> p = {"tsuki", "hi",    "hinmei", "suuryou", "tanka",
                                               "uriage", "ukeire", "kashi", "zandaka"};
    return p;
}

namespace {

void PutLe32(std::string& s, uint32_t v)
{
    // Writes the lowest byte first, so 0x01020304 becomes the bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}

// A storage whose cached presentation is a 24-bit DIB of 1000 x 1000.
CompoundEntry BigDibStorage()
{
    std::string dib;
    for (uint32_t v : {40u, 1000u, 1000u}) PutLe32(dib, v);
    dib += std::string("\x01\x00\x18\x00", 4);
    for (int i = 0; i < 6; ++i) PutLe32(dib, 0);
    // 3000000 bytes are 1000 rows × 1000 pixels × 3 bytes; a 3000-byte row is already a multiple
    // of 4, so the rows need no padding.
    dib += std::string(3000000, '\x7F');
    std::string pres;
    PutLe32(pres, 0xFFFFFFFFu);
    PutLe32(pres, 8); // CF_DIB
    PutLe32(pres, 4);
    for (uint32_t v : {1u, 0xFFFFFFFFu, 2u, 0u, 2000u, 1000u}) PutLe32(pres, v);
    // The picture is preceded by its length: 12 + 4 + 24 = 40 header bytes plus 3000000 pixel
    // bytes give 3000040.
    PutLe32(pres, uint32_t(dib.size()));
    pres += dib;
    CompoundEntry storage;
    storage.storage = true;
    storage.AddStream("\001Ole", std::string(20, '\0'));
    storage.AddStream("\002OlePres000", pres);
    return storage;
}

} // namespace

std::unique_ptr<TvFedObject> JournalForm(bool withOle)
{
    RegisterModelClasses();
    auto f = std::make_unique<TvFedObject>();
    TvFormInfo& info = f->EnsureFormInfo();
    info.m_strName = Sjis("仕入れ");
    // The paper is given in internal units; at 56693 per millimetre these values are about 210 ×
    // 297 mm.
    info.m_nPaperWidth = 11905511;
    info.m_nPaperLength = 16837795;
    // Each layer is hidden at print and owned by m_layers; the returned pointer stays valid as
    // more layers are added, because the layer object itself is not moved.
    auto layer = [&](int32_t id, const char* name) {
        auto l = std::make_unique<TvLayer>(id);
        l->m_strName = Sjis(name);
        l->m_bVisibleAtPrint = 0;
        f->m_layers.push_back(std::move(l));
        return f->m_layers.back().get();
    };
    TvLayer* frame = layer(1, "フレイム");
    TvLayer* frame2 = layer(2, "フレイム２");
    TvLayer* rows = layer(3, "明細");
    TvLayer* head = layer(4, "見出し");
    const int32_t mm = 56693;
    auto add = [](TvLayer* l, std::unique_ptr<TvObject> o, const std::string& name) {
        o->m_strName = name;
        // Texts in 10 point, so that a printout has something to read.
        if (auto* t = dynamic_cast<TvText*>(o.get())) t->m_nHanHeight = t->m_nZenHeight = 1000;
        l->m_objects.push_back(std::move(o));
    };
    add(frame, std::make_unique<TvBox>(Rect{10 * mm, 10 * mm, 200 * mm, 287 * mm}), "Border");
    if (withOle) {
        auto ole = std::make_unique<TvOle>();
        ole->SetRect(Rect{150 * mm, 250 * mm, 190 * mm, 280 * mm});
        auto item = std::make_unique<TvOleItem>();
        item->m_dwItemNumber = 1;
        item->m_storage = WriteCompoundFile(BigDibStorage());
        ole->SetItem(std::move(item));
        add(frame, std::move(ole), "Chart");
    }
    add(frame2, std::make_unique<TvBox>(Rect{10 * mm, 30 * mm, 200 * mm, 40 * mm}), "Band");
    add(head, std::make_unique<TvText>(Rect{15 * mm, 15 * mm, 100 * mm, 25 * mm}), Sjis("印刷名"));
    add(head, std::make_unique<TvText>(Rect{110 * mm, 15 * mm, 150 * mm, 25 * mm}), Sjis("ＮＯ"));
    add(head, std::make_unique<TvText>(Rect{160 * mm, 15 * mm, 195 * mm, 25 * mm}), Sjis("ページ"));
    // The rows are 7 mm apart starting 40 mm down, so row 31 spans 250–256 mm; the nine 20 mm
    // cells run from 12 mm to 192 mm, inside the 200 mm border.
    for (int r = 1; r <= 31; ++r) {
        const int32_t top = (40 + (r - 1) * 7) * mm;
        int32_t left = 12 * mm;
        for (const auto& p : RowPrefixes()) {
            add(rows, std::make_unique<TvText>(Rect{left, top, left + 20 * mm, top + 6 * mm}), p + std::to_string(r));
            left += 20 * mm;
        }
    }
    // The id map is rebuilt once, after every object is in place.
    f->RebuildIdMap(true);
    return f;
}

void WriteJournalForm(const std::string& path) { WriteFileBytes(path, StoreFormFile(*JournalForm(), {})); }

std::vector<std::pair<int, int>> PdfPageSizes(const std::string& file)
{
    std::string info;
    // The path is put in single quotes inside a shell command and only pages 1–99 are asked for;
    // stderr is merged into the output, and errors simply match nothing. If popen fails, the
    // result is empty.
    if (FILE* p = ::popen(("pdfinfo -f 1 -l 99 '" + file + "' 2>&1").c_str(), "r")) {
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) info.append(buf, n);
        ::pclose(p);
    }
    std::vector<std::pair<int, int>> sizes;
    // A line "Page 1 size: 595.276 x 841.89 pts" gives 595 × 842, because the + 0.5 rounds to the
    // nearest point.
    const std::regex re(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)");
    for (auto it = std::sregex_iterator(info.begin(), info.end(), re); it != std::sregex_iterator(); ++it)
        sizes.emplace_back(int(std::stod((*it)[1]) + 0.5), int(std::stod((*it)[2]) + 0.5));
    return sizes;
}

} // namespace nvtest
