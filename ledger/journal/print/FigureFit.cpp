/*
 * Narrows the half-width characters of numeric fields whose values would overflow their cells on
 * the form. The constructor indexes the form's data objects whose picture parses as numeric by
 * UTF-8 name, keeping pointers into the owned form. WidthFor writes a value into that object and
 * lays it out with the text engine, first at the form's width and then narrower. Apply walks the
 * pages in order, inserting width writes before value writes and restoring the form's width on the
 * following page. ReadPrintForm loads the form these work on.
 */
#include "ledger/journal/print/FigureFit.h"

#include "engine/format/TvPicture.h"
#include "engine/model/FormFile.h"
#include "engine/model/TvData.h"
#include "engine/render/TextLayout.h"
#include "ledger/common/LedgerErrors.h"
#include "ledger/journal/JournalLine.h"
#include "platform/core/Cp932.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace nv {

namespace {

// The control takes character sizes in its unit, 1/100 mm unless told
// otherwise; rounded down, so the figure never grows past the cell.
int32_t CentiPointsToHundredthMm(int32_t centiPoints)
{
    // Widened to 64 bits before multiplying so large sizes cannot overflow; 1000 (10 pt) gives
    // 2540000 / 7200 = 352.
    return static_cast<int32_t>(int64_t{centiPoints} * 2540 / 7200);
}

// Only a picture whose parse returns 1 marks a figure; every other field prints as it is.
bool IsFigure(const TvData& d)
{
    TvPicture p;
    return p.Parse(d.m_strPicture) == 1;
}

// The width of the laid-out text against the room between the margins.
struct Measure {
    int32_t needed = 0;
    int32_t room = 0;
};

// When formatting fails and leaves nothing, the raw value is laid out instead. An empty text
// measures 0 against 0, which counts as fitting. needed is the widest built line and room is the
// line length the layout allows.
Measure Lay(const TvData& d, const TvFedObject& form, int32_t hanWidth)
{
    std::string shown;
    if (d.FormatFieldText(shown) < 0 && shown.empty()) shown = d.m_strValue;
    if (shown.empty()) return {};
    TextLayoutParams params = MakeTextLayoutParams(d, &form, nullptr, nullptr);
    params.han.width = hanWidth;
    TextLayout layout;
    layout.Prepare(params);
    layout.Build(shown);
    Measure m;
    m.room = layout.LineLength();
    for (const TextLine& line : layout.Lines()) m.needed = std::max(m.needed, line.width);
    return m;
}

} // namespace

// The map holds pointers into form_, so they live as long as this object; a later object with the
// same name replaces an earlier one.
FigureFit::FigureFit(std::unique_ptr<TvFedObject> form) : form_(std::move(form))
{
    form_->ForEachObjectMutable([this](TvObject& o, TvLayer&) {
        if (auto* d = dynamic_cast<TvData*>(&o); d && IsFigure(*d)) figures_[Cp932ToUtf8(o.m_strName)] = d;
    });
}

FigureFit::~FigureFit() = default;

int32_t FigureFit::FormWidth(const std::string& field) const
{
    auto it = figures_.find(field);
    return it == figures_.end() ? 0 : it->second->m_nHanWidth;
}

int32_t FigureFit::WidthFor(const std::string& field, const Variant& value)
{
    auto it = figures_.find(field);
    if (it == figures_.end()) return 0;
    TvData& d = *it->second;
    // The value is stored into the form's own field and stays there, since the layout reads it
    // from the object.
    d.m_strValue = Utf8ToCp932Lossy(value.ToString());
    const Measure natural = Lay(d, *form_, d.m_nHanWidth);
    if (natural.needed <= natural.room) return 0;
    // A face's own half-width characters are half its height wide.
    const int32_t height = std::max(d.m_nHanHeight, 1);
    int32_t width = d.m_nHanWidth > 0 ? d.m_nHanWidth : height;
    // Scaled by room over need: width 200 with need 1200 and room 900 gives 150, which the loop
    // below then checks by layout.
    width = static_cast<int32_t>(int64_t{width} * natural.room / natural.needed);
    // Each step takes off a fiftieth, at least 1. From 150 with a floor of 144 (height 400 at
    // 36%), it tries 150, 147 and 145, then stops at 143 and returns -1.
    const int32_t narrowest = height * kNarrowestPercent / 100;
    // Measured characters do not shrink exactly with their width: step down
    // until the laid-out figure is inside its cell.
    for (; width >= narrowest; width -= std::max(width / 50, 1)) {
        const Measure m = Lay(d, *form_, width);
        if (m.needed <= m.room) return width;
    }
    return -1;
}

void FigureFit::Apply(std::vector<ReportPage>& pages, const Describe& describe)
{
    // Lets the next page write these fields' form width first, before any narrowing of its own;
    // without this a narrowed width would stay on later pages.
    std::set<std::string> narrowed;   // on the page before
    for (ReportPage& page : pages) {
        std::vector<FieldWrite> writes;
        writes.reserve(page.Writes.size() + narrowed.size());
        for (const std::string& field : narrowed)
            writes.push_back({field, Variant(CentiPointsToHundredthMm(FormWidth(field))), kNarrowProperty});
        narrowed.clear();
        for (const FieldWrite& w : page.Writes) {
            // Only plain value writes to figures are measured; property writes pass through
            // unchanged. A width write is placed before its value write.
            if (w.Property.empty() && figures_.count(w.Name)) {
                const int32_t width = WidthFor(w.Name, w.Value);
                if (width < 0)
                    throw AmountOverflow(describe(page, w.Name) + " は欄に収まる大きさで印刷できません");
                if (width > 0) {
                    writes.push_back({w.Name, Variant(CentiPointsToHundredthMm(width)), kNarrowProperty});
                    narrowed.insert(w.Name);
                } else if (narrowed.erase(w.Name)) {
                    // Reached when the same field was narrowed earlier on this page and a later
                    // value fits, so its form width is put back.
                    writes.push_back({w.Name, Variant(CentiPointsToHundredthMm(FormWidth(w.Name))), kNarrowProperty});
                }
            }
            writes.push_back(w);
        }
        page.Writes = std::move(writes);
    }
}

std::unique_ptr<TvFedObject> ReadPrintForm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An open or read failure is reported with the path; the bytes are parsed only after that
    // check.
    if (!in) throw JournalError("印刷様式を読めません: " + path);
    return LoadFormFile(bytes.str());
}

} // namespace nv
