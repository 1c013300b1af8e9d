/*
 * Draws the objects of a form onto a DeviceContext, turning document coordinates into device
 * pixels through m_scaler at the resolution and zoom given to Begin. Begin saves the device's pen,
 * brush and font and puts in its own; End flushes and puts the saved ones back. Begin calls End
 * first, so Begin and End may be called in any order. DrawObject picks a drawing method by object
 * type. Each method sets the background, pen, brush and fonts through setters that skip calls
 * matching the device's current state. Text is laid out once per content and parameters into a
 * TextDrawLayout, and the resulting text calls are kept per scale in the object's TextDrawCache.
 */
#include "engine/render/RenderContext.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "engine/core/EngineLog.h"
#include "engine/core/Exceptions.h"
#include "engine/format/FillStyle.h"
#include "engine/model/TvArc.h"
#include "engine/barcode/BarcodeFit.h"
#include "engine/core/EngineMath.h"
#include "engine/model/TvBarcode.h"
#include "engine/model/TvBox.h"
#include "engine/render/BarcodePlaceholder.h"
#include "engine/model/TvCircle.h"
#include "engine/model/TvData.h"
#include "engine/model/TvFedObject.h"
#include "engine/model/TvFontDesc.h"
#include "engine/model/TvImage.h"
#include "engine/model/TvLayer.h"
#include "engine/model/TvLine.h"
#include "engine/model/TvList.h"
#include "engine/model/TvOle.h"
#include "engine/model/TvPolygon.h"
#include "engine/model/TvText.h"
#include "engine/model/TvTextField.h"
#include "platform/core/Cp932.h"
#include "platform/core/OnFailure.h"
#include "platform/gdi/DcStateGuard.h"
#include "platform/gdi/GdiRules.h"

namespace nv {

namespace {

// The face a page starts with, named as a DcFont names faces (UTF-8): a
// page of ASCII texts then needs no CP932 converter.
const char kDefaultFace[] = "ＭＳ 明朝";

} // namespace

// A text object's lines as laid out for its parameters, and the calls that
// draw them at the scales it was last drawn at: what TvText::m_drawCache
// holds. Immutable once made; a change makes a new one.
struct TextDrawLayout {
    // DrawTextContent compares these four fields with the current ones; if any differs, the text
    // is laid out again.
    TextLayoutParams params;
    std::string shown;
    const TextMeasurer* measurer = nullptr;
    // The measurer's Generation() when the lines were measured; a new generation makes the kept
    // lines stale.
    uint64_t generation = 0;
    // The output of TextLayout: each line's positioned runs and its ruled lines, which
    // MakeTextPieces turns into Pieces.
    std::vector<TextLine> lines;
};

// Held through shared_ptr<const>; DrawTextContent never edits a cache but swaps a new one into
// TvText::m_drawCache.
struct TextDrawCache {
    // One text call (neighbouring runs of one kind on one baseline, each
    // character at its own place), or a ruled line of the layout.
    struct Piece {
        // When set, the piece only draws this line through DrawLine and its other fields are
        // unused. The pointer points into layout->lines, which the same cache keeps alive through
        // its layout member.
        const TvLine* ruled = nullptr;
        // 0 uses m_fonts[0]; any other value uses m_fonts[1], as SelectFontKind maps it.
        int32_t kind = 0;
        // The device point of the piece's first run, read as the bottom-left of the character
        // because text is drawn with kTaBottom | kTaLeft.
        DcPoint at;
        std::u16string text;
        std::vector<int32_t> dx; // empty: the font's own advances
    };
    // The calls at one scale.
    struct Scaled {
        // The scale key that DrawTextContent matches. zoom is compared as an exact double.
        int32_t resX = 0, resY = 0;
        double zoom = 0;
        bool upright[2] = {true, true}; // the kind's font is not turned
        std::vector<Piece> pieces;
    };
    // A page goes to the screen and to a PDF or a printer in turn, and the
    // screen has a zoom or two: that many scales are kept, the latest first.
    static constexpr size_t kScales = 4;
    // The same layout is shared by successive caches when only the scale changes.
    std::shared_ptr<const TextDrawLayout> layout;
    // Newest first, at most kScales entries; MakeTextPieces drops the oldest one.
    std::vector<std::shared_ptr<const Scaled>> scales;
};

// rethrowErrors sets how DrawObject handles failures and is passed on to the picture drawer. A
// null measurer means DefaultTextMeasurer is used for text.
RenderContext::RenderContext(bool rethrowErrors, TextMeasurer* measurer)
    : m_rethrow(rethrowErrors), m_measurer(measurer)
{
    m_pictures.SetRethrow(rethrowErrors);
}

// Puts the device's saved objects back if Begin selected any.
RenderContext::~RenderContext() { End(); }

void RenderContext::Begin(DeviceContext& dc, const TvFedObject* form, int32_t zoomPercent)
{
    // Restores whatever an earlier Begin selected before this device's objects are saved.
    End();
    m_dc = &dc;
    m_scaler.SetFromDC(dc.LogPixelsX(), dc.LogPixelsY(), zoomPercent);
    m_form = form;
    // Each Select returns the object it replaced; End selects the replaced objects again.
    m_savedPen = dc.SelectPen(DcPen{PenStyle::Null, 0, 0});
    m_savedBrush = dc.SelectBrush(DcBrush::Solid(0));
    DcFont start;
    start.faceName = kDefaultFace;
    // A negative height requests a character height of about one point. For example, 96 dpi gives
    // -1 and 600 dpi gives -8; below 72 dpi the max keeps it at -1.
    start.height = -std::max(1, dc.LogPixelsY() / 72);
    m_savedFont = dc.SelectFont(start);
    m_saved = true;
    // Clears the font keys so CreateTextFonts builds fonts for this device instead of reusing ones
    // sized for an earlier resolution.
    m_fontKey[0] = m_fontKey[1] = FontKey{};
    m_zoom = zoomPercent;
    // Barcodes in kWidthFitDevice mode encode at these resolutions instead of the barcode
    // resolution.
    m_deviceDpiX = dc.LogPixelsX();
    m_deviceDpiY = dc.LogPixelsY();
    // Counts objects that failed to draw in this pass; DrawObject increments it.
    m_failed = 0;
}

void RenderContext::End()
{
    // m_dc is not cleared here, so a second End flushes again but restores nothing, because
    // m_saved is false.
    if (m_dc) m_dc->Flush();
    if (m_dc && m_saved) {
        m_dc->SelectPen(m_savedPen);
        m_dc->SelectBrush(m_savedBrush);
        m_dc->SelectFont(m_savedFont);
    }
    m_saved = false;
}

// Sets the print dots that barcodes not fitted to the device are encoded in. Calling it also turns
// placeholder drawing off.
void RenderContext::SetBarcodeResolution(int32_t dpiX, int32_t dpiY)
{
    m_barcodeDpiX = dpiX;
    m_barcodeDpiY = dpiY;
    m_barcodePlaceholder = false;
}

// Adds to the current viewport origin, so calls accumulate. Does nothing before the first Begin.
void RenderContext::ApplyOrigin(Point p)
{
    if (!m_dc) return;
    m_dc->OffsetViewportOrg(m_scaler.DocToDeviceX(p.x), m_scaler.DocToDeviceY(p.y));
}

// Sets the origin outright, less the device's physical offset. For example, p = (0,0) with an
// offset of (50,60) gives an origin of (-50,-60), which puts document point 0,0 at the paper's
// corner rather than the printable area's.
void RenderContext::SetPrinterOrigin(Point p)
{
    if (!m_dc) return;
    DcPoint off = m_dc->PhysicalOffset();
    m_dc->SetViewportOrg({m_scaler.DocToDeviceX(p.x) - off.x, m_scaler.DocToDeviceY(p.y) - off.y});
}

DcRect RenderContext::ToDevice(const Rect& r) const
{
    // The rectangle is normalized both before and after scaling, so callers always get left <=
    // right and top <= bottom.
    Rect n = r.Normalized();
    Rect d = m_scaler.DocToDeviceRect(n);
    DcRect out{d.left, d.top, d.right, d.bottom};
    return out.Normalized();
}

DcPoint RenderContext::ToDevice(Point p) const
{
    Point d = m_scaler.DocToDevicePoint(p);
    return {d.x, d.y};
}

// ---- state -------------------------------------------------------------

void RenderContext::SetBkModeCached(int32_t mode)
{
    // 1 means transparent and any other value opaque. Like the setters below, this one calls the
    // device only when its state differs.
    BkMode m = mode == 1 ? BkMode::Transparent : BkMode::Opaque;
    if (m_dc->State().bkMode != m) m_dc->SetBkMode(m);
}

void RenderContext::SetBkColorCached(uint32_t colour)
{
    // Only the low 24 bits are compared, so colours that differ only in the top byte count as
    // equal.
    if (m_dc->State().bkColour != (colour & 0xFFFFFF)) m_dc->SetBkColor(colour);
}

void RenderContext::SetTextColorCached(uint32_t colour)
{
    if (m_dc->State().textColour != (colour & 0xFFFFFF)) m_dc->SetTextColor(colour);
}

// Some examples: style 6 with width 1 gives a solid pen 2 wide; style 2 with width 5 gives a
// dashed pen 1 wide; width 0 becomes 1. Styles not listed pass through unchanged as PenStyle
// values.
DcPen RenderContext::PenFor(int32_t style, int32_t width, uint32_t colour)
{
    if (width <= 0) width = 1;
    if (style == 6) {
        style = 1;
        width = std::max(width, 2);
    } else if (style != 1) {
        width = 1; // dashed styles are drawn one pixel wide
    }
    PenStyle ps;
    switch (style) {
    case 0: ps = PenStyle::Null; break;
    case 1: ps = PenStyle::Solid; break;
    case 2: ps = PenStyle::Dash; break;
    case 3: ps = PenStyle::Dot; break;
    case 4: ps = PenStyle::DashDot; break;
    case 5: ps = PenStyle::DashDotDot; break;
    default: ps = PenStyle(style); break;
    }
    return DcPen{ps, width, colour & 0xFFFFFF};
}

void RenderContext::SelectPen(int32_t style, int32_t width, uint32_t colour)
{
    DcPen pen = PenFor(style, width, colour);
    if (!(m_dc->State().pen == pen)) m_dc->SelectPen(pen);
}

// CreateFillBrush decides the kind. For a pattern, the eight rows are taken from the even-indexed
// bytes of the pattern table.
DcBrush RenderContext::BrushFor(int32_t fillStyle, uint32_t colour)
{
    FillBrush fb = CreateFillBrush(int16_t(fillStyle), colour);
    switch (fb.kind) {
    case FillBrushKind::Solid: return DcBrush::Solid(fb.colour & 0xFFFFFF);
    case FillBrushKind::Hatch: return DcBrush::Hatched(fb.hatch, fb.colour & 0xFFFFFF);
    case FillBrushKind::Pattern: {
        const auto& bits = FillPatternBits(fb.pattern);
        std::array<uint8_t, 8> rows{};
        for (size_t i = 0; i < 8; ++i) rows[i] = bits[i * 2];
        DcBrush b = DcBrush::Patterned(rows);
        b.colour = fb.colour & 0xFFFFFF;
        return b;
    }
    default: return DcBrush::Null();
    }
}

void RenderContext::SelectBrush(int32_t fillStyle, uint32_t colour)
{
    DcBrush brush = BrushFor(fillStyle, colour);
    // Patterns line up with the viewport origin across objects and pages.
    DcPoint vp = m_dc->State().viewportOrg;
    // The origin is reduced modulo the 8-pixel pattern period into 0..7, also for negative
    // origins. For example, x = -3 gives ((-3) + 8) % 8 = 5, and x = 13 also gives 5.
    DcPoint org{((vp.x % 8) + 8) % 8, ((vp.y % 8) + 8) % 8};
    if (!(m_dc->State().brushOrg == org)) m_dc->SetBrushOrg(org);
    if (!(m_dc->State().brush == brush)) m_dc->SelectBrush(brush);
}

// Builds the description of the kind 0 or kind 1 font and stores it in m_fonts; nothing is
// selected into the device until SelectFontKind.
void RenderContext::CreateTextFonts(const TvText& text, int32_t kind)
{
    kind = kind == 0 ? 0 : 1;
    int32_t h = kind == 0 ? text.m_nZenHeight : text.m_nHanHeight;
    int32_t w = kind == 0 ? text.m_nZenWidth : text.m_nHanWidth;
    // The kind 1 width field is halved before scaling.
    if (kind == 1) w /= 2;
    int32_t height = m_scaler.CentiPointsToDeviceY(h);
    int32_t width = m_scaler.CentiPointsToDeviceX(w);
    // A height of 0 asks the device for its default size: text under one
    // pixel high at a low zoom is drawn one pixel high instead.
    if (height == 0 && h != 0) height = 1;
    int32_t base = 0;
    switch (text.m_nDirection) {
    case 2: base = 27000; break;
    case 3: base = 18000; break;
    case 4: base = 9000; break;
    default: base = 0; break;
    }
    // Escapement is in tenths of a degree, so base and m_nAngle are in hundredths; the result is
    // wrapped into 0..3599. For example, direction 2 with angle 4500 gives 31500 / 10 = 3150.
    // Direction 1 with angle -900 gives -90, which wraps to 3510.
    int32_t esc = int32_t(((int64_t(base) + text.m_nAngle) / 10 % 3600 + 3600) % 3600);
    int32_t face = kind == 0 ? text.m_nZenFont : text.m_nHanFont;
    FontKey key{face, height, width, esc, text.m_bBold, text.m_bItalic};
    // If the key is unchanged, the font built earlier is kept and no font lookup is made.
    if (key == m_fontKey[kind]) return;
    LayoutFont lf = LookupLayoutFont(m_form, m_docFonts, face);
    DcFont f;
    // A negative height asks for character height rather than cell height.
    f.height = -std::abs(height);
    f.width = std::abs(width);
    f.escapement = esc;
    // Orientation equals escapement, so the characters turn along with the baseline.
    f.orientation = esc;
    f.weight = text.m_bBold ? 700 : 400;
    f.italic = text.m_bItalic != 0;
    f.charSet = lf.charSet;
    f.pitchAndFamily = lf.pitchAndFamily;
    f.faceName = Cp932ToUtf8(lf.faceName);
    m_fonts[kind] = std::move(f);
    m_fontKey[kind] = key;
}

void RenderContext::SelectFontKind(int32_t kind)
{
    const DcFont& f = m_fonts[kind == 0 ? 0 : 1];
    if (!(m_dc->State().font == f)) m_dc->SelectFont(f);
}

// ---- dispatch ----------------------------------------------------------

void RenderContext::DrawObject(const TvObject& object)
{
    // Nothing is drawn before Begin.
    if (!m_dc) return;
    if (m_rethrow) {
        // The caller hears of the failure and says its cause; the pass
        // still counts the object as failed.
        OnFailure counted([&] {
            ++m_failed;
            m_dc->ReportError("object \"" + Cp932ToUtf8(object.m_strName) + "\": 描けません");
        });
        DrawObjectOfType(object);
        return;
    }
    // Only std::exception is caught here; any other exception propagates to the caller.
    try {
        DrawObjectOfType(object);
    } catch (const std::exception& e) {
        ++m_failed;
        m_dc->ReportError("object \"" + Cp932ToUtf8(object.m_strName) + "\": " + LogText(e));
    }
}

// If a cast fails, or the type is not listed, nothing is drawn and no error is reported. Barcodes
// are passed on uncast, because DrawBarcode does its own cast.
void RenderContext::DrawObjectOfType(const TvObject& object)
{
    switch (object.GetType()) {
    case objText:
    case objData:
    case objTextField:
        if (auto* t = dynamic_cast<const TvText*>(&object)) DrawTextObject(*t, true);
        break;
    case objLine:
        if (auto* l = dynamic_cast<const TvLine*>(&object)) DrawLine(*l);
        break;
    case objBox:
        if (auto* b = dynamic_cast<const TvBox*>(&object)) DrawBox(*b);
        break;
    case objCircle:
        if (auto* c = dynamic_cast<const TvCircle*>(&object)) DrawCircle(*c);
        break;
    case objArc:
        if (auto* a = dynamic_cast<const TvArc*>(&object)) DrawArc(*a);
        break;
    case objPolygon:
        if (auto* p = dynamic_cast<const TvPolygon*>(&object)) DrawPolygon(*p);
        break;
    case objImage:
    case objImageField:
        if (auto* i = dynamic_cast<const TvImage*>(&object)) DrawPicture(*i);
        break;
    case objBarcode: DrawBarcode(object); break;
    case objList:
        if (auto* l = dynamic_cast<const TvList*>(&object)) DrawList(*l);
        break;
    case objOle:
        if (auto* o = dynamic_cast<const TvOle*>(&object)) DrawOle(*o);
        break;
    default: break;
    }
}

// For example, a rule that scales to 1 pixel at 50% zoom but to 2 at 100% is drawn 2 wide. If it
// is under 2 even at 100%, the scaled width is returned; 0 then becomes 1 in PenFor.
int32_t RenderContext::DevicePenWidth(int32_t width) const
{
    const int32_t scaled = m_scaler.DocToDeviceX(width);
    if (scaled >= 2) return scaled;
    // On paper half of a heavy rule lies outside the edge it is drawn on, so
    // a shaded neighbour filled up to that edge leaves it showing. Scaled
    // down to a pixel it would lie wholly on one side and be painted over:
    // a rule two pixels wide at full size keeps a pixel on each side.
    const UnitScaler full(m_dc->LogPixelsX(), m_dc->LogPixelsY(), 100);
    return full.DocToDeviceX(width) >= 2 ? 2 : scaled;
}

void RenderContext::FramePen(bool frame, int32_t style, int32_t width, uint32_t colour)
{
    if (frame) {
        SelectPen(style, DevicePenWidth(width), colour);
    } else {
        // Style 0 selects a null pen, so the shape is filled without an outline.
        SelectPen(0, 1, 0);
    }
}

void RenderContext::FrameAndFill(const DcRect& r)
{
    // With no pen and a hollow brush a rectangle draws nothing at all.
    const DcState& st = m_dc->State();
    if (st.pen.style == PenStyle::Null && st.brush.style == BrushStyle::Null) return;
    m_dc->Rectangle(r);
}

void RenderContext::ShapePreamble(const TvObject& o, uint32_t textColour)
{
    SetBkModeCached(o.m_bTransparent);
    SetBkColorCached(o.m_crBackColor);
    SetTextColorCached(textColour);
}

// ---- text ----------------------------------------------------------------

Rect RenderContext::InsetRect(const TvText& text, Rect bound)
{
    // In 64 bits: margins come from the file and may be anything.
    Rect r = bound.Normalized();
    const int64_t left = text.m_nMarginLeft, right = text.m_nMarginRight;
    const int64_t top = text.m_nMarginTop, bottom = text.m_nMarginBottom;
    if (left + right < int64_t{r.right} - r.left) {
        r.left = Bounded(r.left + left);
        r.right = Bounded(r.right - right);
    } else {
        r.left = r.right;
    }
    if (top + bottom < int64_t{r.bottom} - r.top) {
        r.top = Bounded(r.top + top);
        r.bottom = Bounded(r.bottom - bottom);
    } else {
        r.top = r.bottom;
    }
    return r;
}

// Frames and fills the object's bounding rectangle, then draws its text clipped to the rectangle
// less its margins. If withText is false, only the frame and fill are drawn.
void RenderContext::DrawTextObject(const TvText& text, bool withText)
{
    ShapePreamble(text, text.m_crFill);
    FramePen(text.m_bFrame != 0, text.m_nLineStyle, text.m_nLineWidth, text.m_crLine);
    SelectBrush(text.m_nFillStyle, text.m_crFill);
    Rect bound;
    text.GetBoundRect(bound, false);
    FrameAndFill(ToDevice(bound));
    if (!withText) return;

    SetBkModeCached(1);
    SetTextColorCached(text.m_crText);
    // Both fonts are built before the text is laid out, because the cached text calls depend on
    // each font's escapement.
    CreateTextFonts(text, 0);
    CreateTextFonts(text, 1);
    m_dc->SetTextAlign(kTaBottom | kTaLeft);
    // The clip is narrowed inside this guard's scope, so the narrowing stays with this object's
    // text.
    DcStateGuard clipped(*m_dc);
    m_dc->IntersectClipRect(ToDevice(InsetRect(text, bound)));
    DrawTextContent(text);
}

// Returns a reference to one of four strings: formatted, a string member of the object, or a
// static empty string. The caller must keep formatted alive for as long as it uses the result.
const std::string& RenderContext::ShownText(const TvText& text, std::string& formatted)
{
    static const std::string kNothing;
    switch (text.GetType()) {
    case objData:
        if (auto* d = dynamic_cast<const TvData*>(&text)) {
            int rc = d->FormatFieldText(formatted);
            // Formatted text is used unless formatting returns a negative code and produces
            // nothing; in that case the raw value is shown.
            return rc >= 0 || !formatted.empty() ? formatted : d->m_strValue;
        }
        return kNothing;
    case objTextField:
        if (auto* f = dynamic_cast<const TvTextField*>(&text)) return f->m_strValue;
        return kNothing;
    default: return text.m_strText;
    }
}

// box, when given, replaces the layout bound, as list cells do. The text calls come from the
// object's cache when the text, parameters and measurer are unchanged and a matching scale is
// kept.
void RenderContext::DrawTextContent(const TvText& text, const Rect* box)
{
    std::string formatted;
    const std::string& shown = ShownText(text, formatted);
    if (shown.empty()) return;
    // Characters of no size draw nothing (and measure nothing).
    if (text.m_nZenHeight == 0 && text.m_nHanHeight == 0) return;

    TextLayoutParams params = MakeTextLayoutParams(text, m_form, m_docFonts, m_layer);
    if (box) params.bound = *box;
    TextMeasurer* measurer = m_measurer ? m_measurer : DefaultTextMeasurer();
    std::shared_ptr<const TextDrawCache> cache = text.m_drawCache;
    const TextDrawLayout* kept = cache ? cache->layout.get() : nullptr;
    // A new layout is made when there is no cache, the measurer or its generation differs, or the
    // shown text or parameters differ.
    if (!kept || kept->measurer != measurer || kept->generation != measurer->Generation() || kept->shown != shown ||
        !(kept->params == params)) {
        auto laid = std::make_shared<TextDrawLayout>();
        laid->generation = measurer->Generation();
        TextLayout layout(measurer);
        layout.Prepare(params);
        layout.Build(shown);
        laid->params = std::move(params);
        laid->shown = shown;
        laid->measurer = measurer;
        laid->lines = layout.TakeLines();
        // nullptr is passed so the scales of the old layout are dropped with it.
        cache = MakeTextPieces(std::move(laid), nullptr);
        text.m_drawCache = cache;
    }
    const TextDrawCache::Scaled* scaled = nullptr;
    // Looks for a kept scale with this resolution and zoom and the same upright state for both
    // fonts as now.
    for (const auto& s : cache->scales)
        if (s->resX == m_scaler.ResolutionX() && s->resY == m_scaler.ResolutionY() && s->zoom == m_scaler.ZoomFactor() &&
            s->upright[0] == (m_fonts[0].escapement == 0) && s->upright[1] == (m_fonts[1].escapement == 0)) {
            scaled = s.get();
            break;
        }
    if (!scaled) {
        // The same layout is kept; the new scale goes first and up to three older ones follow it.
        cache = MakeTextPieces(cache->layout, cache.get());
        text.m_drawCache = cache;
        scaled = cache->scales.front().get();
    }
    for (const TextDrawCache::Piece& p : scaled->pieces) {
        if (p.ruled) {
            // Ruled lines are drawn with DrawLine, which selects its own pen.
            DrawLine(*p.ruled);
            continue;
        }
        SelectFontKind(p.kind);
        m_dc->ExtTextOut(p.at.x, p.at.y, 0, nullptr, p.text, p.dx.empty() ? nullptr : p.dx.data());
    }
}

// Converts a layout into text calls at the current scale, turning run positions into device
// points. The new scale is put ahead of previous's scales.
std::shared_ptr<const TextDrawCache> RenderContext::MakeTextPieces(std::shared_ptr<const TextDrawLayout> layout,
                                                                  const TextDrawCache* previous)
{
    auto scaled = std::make_shared<TextDrawCache::Scaled>();
    scaled->resX = m_scaler.ResolutionX();
    scaled->resY = m_scaler.ResolutionY();
    scaled->zoom = m_scaler.ZoomFactor();
    for (int kind = 0; kind < 2; ++kind) scaled->upright[kind] = m_fonts[kind].escapement == 0;
    std::vector<DcPoint> at;
    std::string chars;
    std::vector<int32_t> dx;
    for (const TextLine& line : layout->lines) {
        const auto& runs = line.runs;
        at.resize(runs.size());
        for (size_t i = 0; i < runs.size(); ++i) at[i] = ToDevice(runs[i].pos);
        // Neighbouring upright runs of one kind on one baseline go out in one
        // call, each character at its own position.
        for (size_t i = 0; i < runs.size();) {
            int32_t kind = runs[i].kind;
            size_t j = i + 1;
            if (scaled->upright[kind == 0 ? 0 : 1])
                while (j < runs.size() && runs[j].kind == kind && at[j].y == at[i].y && at[j].x >= at[j - 1].x) ++j;
            TextDrawCache::Piece& piece = scaled->pieces.emplace_back();
            piece.kind = kind;
            piece.at = at[i];
            if (j == i + 1) {
                piece.text = Cp932ToUtf16(runs[i].ch);
            } else {
                chars.clear();
                dx.clear();
                for (size_t k = i; k < j; ++k) {
                    chars += runs[k].ch;
                    // Each step is the device distance to the next run, and the last one is the
                    // run's scaled advance. For example, runs at x 100, 112 and 124 give 12, 12
                    // and then the last advance.
                    int32_t step = k + 1 < j ? at[k + 1].x - at[k].x : m_scaler.DocToDeviceX(runs[k].advance);
                    dx.push_back(step);
                    // dx holds one entry per byte, with zeros for a character's later bytes. That
                    // is the form passed to Cp932ToUtf16 together with the bytes.
                    for (size_t b = 1; b < runs[k].ch.size(); ++b) dx.push_back(0);
                }
                piece.text = Cp932ToUtf16(chars, dx.data(), &piece.dx);
            }
            i = j;
        }
        // The line's ruled lines follow its text in drawing order.
        for (const auto& ruled : line.ruledLines) scaled->pieces.emplace_back().ruled = ruled.get();
    }
    auto cache = std::make_shared<TextDrawCache>();
    cache->layout = std::move(layout);
    cache->scales.push_back(std::move(scaled));
    if (previous)
        for (const auto& s : previous->scales) {
            // Stops when kScales is reached; this drops the oldest scales of previous.
            if (cache->scales.size() == TextDrawCache::kScales) break;
            cache->scales.push_back(s);
        }
    return cache;
}

// ---- shapes ----------------------------------------------------------------

void RenderContext::DrawLine(const TvLine& line)
{
    SetBkModeCached(line.m_bTransparent);
    SetBkColorCached(line.m_crBackColor);
    SelectPen(line.m_nLineStyle, DevicePenWidth(line.m_nLineWidth), line.m_crLineColor);
    // Style 0 selects a null pen and then draws nothing.
    if (line.m_nLineStyle == 0) return;
    DcPoint a = ToDevice(Point{line.m_nX, line.m_nY});
    DcPoint b = ToDevice(Point{line.m_nEndX, line.m_nEndY});
    m_dc->MoveTo(a.x, a.y);
    m_dc->LineTo(b.x, b.y);
}

void RenderContext::DrawBox(const TvBox& box)
{
    ShapePreamble(box, box.m_crFillColor);
    FramePen(box.m_bFrame != 0, box.m_nLineStyle, box.m_nLineWidth, box.m_crLineColor);
    SelectBrush(box.m_nFillStyle, box.m_crFillColor);
    DcRect d = ToDevice(Rect::At(box.m_nX, box.m_nY, box.m_nWidth, box.m_nHeight));
    if (box.m_nRoundSize != 0) {
        // RoundRect takes the corner ellipse's width and height, so the round size is doubled. The
        // doubling is done in 64 bits and passed through Bounded.
        const int32_t r2 = Bounded(2 * int64_t{box.m_nRoundSize});
        m_dc->RoundRect(d, m_scaler.DocToDeviceX(r2), m_scaler.DocToDeviceY(r2));
    } else {
        m_dc->Rectangle(d);
    }
}

void RenderContext::DrawCircle(const TvCircle& circle)
{
    ShapePreamble(circle, circle.m_crFillColor);
    FramePen(circle.m_bFrame != 0, circle.m_nLineStyle, circle.m_nLineWidth, circle.m_crLineColor);
    SelectBrush(circle.m_nFillStyle, circle.m_crFillColor);
    Rect r;
    circle.GetBoundRect(r, false);
    m_dc->Ellipse(ToDevice(r));
}

void RenderContext::DrawArc(const TvArc& arc)
{
    ShapePreamble(arc, arc.m_crFillColor);
    FramePen(arc.m_bFrame != 0, arc.m_nLineStyle, arc.m_nLineWidth, arc.m_crLineColor);
    SelectBrush(arc.m_nFillStyle, arc.m_crFillColor);
    Rect r;
    arc.GetBoundRect(r, false);
    Point s, e;
    // Start and end points on the arc come from its angles; the device draws from the first to the
    // second.
    arc.PointAtAngle(arc.m_nStartAngle, s);
    arc.PointAtAngle(arc.m_nEndAngle, e);
    DcRect box = ToDevice(r);
    DcPoint ds = ToDevice(s), de = ToDevice(e);
    switch (arc.m_nArcType) {
    case TvArc::kArc: m_dc->Arc(box, ds, de); break;
    case TvArc::kChord: m_dc->Chord(box, ds, de); break;
    case TvArc::kPie: m_dc->Pie(box, ds, de); break;
    // An unknown arc type draws nothing, but the pen and brush stay selected.
    default: break;
    }
}

void RenderContext::DrawPolygon(const TvPolygon& polygon)
{
    ShapePreamble(polygon, polygon.m_crFillColor);
    FramePen(polygon.m_bFrame != 0, polygon.m_nLineStyle, polygon.m_nLineWidth, polygon.m_crLineColor);
    SelectBrush(polygon.m_nFillStyle, polygon.m_crFillColor);
    const auto& pts = polygon.Points();
    // An empty polygon returns after its pen and brush have been selected.
    if (pts.empty()) return;
    std::vector<DcPoint> d;
    d.reserve(pts.size());
    for (const Point& p : pts) d.push_back(ToDevice(p));
    switch (polygon.m_nPolyType) {
    case TvPolygon::kPolyline: m_dc->Polyline(d.data(), d.size()); break;
    case TvPolygon::kPolygon: m_dc->Polygon(d.data(), d.size()); break;
    case TvPolygon::kBezier: {
        // The first point is a move. Every later point is a Bezier point, and the last one also
        // closes the figure.
        std::vector<uint8_t> types(d.size(), kPtBezierTo);
        types.front() = kPtMoveTo;
        if (d.size() > 1) types.back() = kPtBezierTo | kPtCloseFigure;
        m_dc->PolyDraw(d.data(), types.data(), d.size());
        break;
    }
    default: break;
    }
}

// ---- pictures --------------------------------------------------------------

void RenderContext::DrawPicture(const TvImage& image)
{
    SetBkModeCached(image.m_bTransparent);
    SetBkColorCached(image.m_crBackColor);
    SetTextColorCached(0xFFFFFF);
    Rect r;
    image.GetBoundRect(r, false);
    DcRect d = ToDevice(r);
    // Without a file name only the frame is drawn.
    if (!image.m_strFileName.empty()) m_pictures.Draw(image, *m_dc, d);
    if (image.m_bFrame) {
        SelectPen(image.m_nLineStyle, DevicePenWidth(image.m_nLineWidth), image.m_crLineColor);
        SelectBrush(0, 0);
        // The frame uses the object's own position and size, not its bounding rectangle.
        m_dc->Rectangle(ToDevice(Rect::At(image.m_nX, image.m_nY, image.m_nWidth, image.m_nHeight)));
    }
}

void RenderContext::DrawOle(const TvOle& ole)
{
    Rect r;
    ole.GetBoundRect(r, false);
    DcRect d = ToDevice(r);
    {
        // The OLE drawing runs with text alignment 0 inside this guard. The frame below is drawn
        // after the guard's scope has ended.
        DcStateGuard saved(*m_dc);
        m_dc->SetTextAlign(0);
        m_pictures.DrawOle(ole, *m_dc, d);
    }
    if (ole.m_bFrame) {
        SelectPen(ole.m_nLineStyle, DevicePenWidth(ole.m_nLineWidth), ole.m_crLineColor);
        SelectBrush(0, 0);
        m_dc->Rectangle(ToDevice(Rect::At(ole.m_nX, ole.m_nY, ole.m_nWidth, ole.m_nHeight)));
    }
}

// ---- barcode ---------------------------------------------------------------

void RenderContext::DrawBarcode(const TvObject& object)
{
    const auto* barcode = dynamic_cast<const TvBarcode*>(&object);
    if (!barcode) return;
    SetBkModeCached(barcode->m_bTransparent);
    SetBkColorCached(barcode->m_crBackColor);
    SetTextColorCached(barcode->m_crBarColor);
    SelectPen(1, 1, barcode->m_crBarColor);
    SelectBrush(1, barcode->m_crBarColor);

    // In placeholder mode the barcode is not encoded; a placeholder fills its device bound
    // instead.
    if (m_barcodePlaceholder) {
        Rect bound;
        barcode->GetBoundRect(bound, false);
        DrawBarcodePlaceholder(*m_dc, ToDevice(bound), barcode->m_nOrientation, barcode->m_nSymbology, m_zoom);
        return;
    }
    bool device = barcode->m_nWidthMode == kWidthFitDevice;
    int32_t resX = device ? m_deviceDpiX : m_barcodeDpiX;
    int32_t resY = device ? m_deviceDpiY : m_barcodeDpiY;
    BarcodeParams params;
    barcode->FillParams(params, resX, resY);
    params.text = barcode->m_strText;
    std::string expanded;
    params.expandedText = &expanded;
    int32_t count = EncodeBarcode(params);
    // Drawing stops if encoding yields no bars or fitting fails.
    if (count <= 0) return;
    std::vector<BarRect> bars;
    bars.reserve(size_t(count));
    params.bars = &bars;
    if (FitBarcode(params) < 0) return;
    // Bars are worked out in the layer's print dots so that every bar of one
    // kind is equally wide; mapping them onto this device keeps the physical
    // size on any printer, in PDF and at any zoom.
    const auto effective = [this](int32_t res) {
        // For example, a resolution of 600 at zoom 0.5 gives 300; the result is never below 1.
        return int32_t(std::max<int64_t>(1, RoundToLong(double(res) * m_scaler.ZoomFactor())));
    };
    MapBars(bars, resX, resY, effective(m_scaler.ResolutionX()), effective(m_scaler.ResolutionY()));
    for (const BarRect& b : bars) m_dc->Rectangle(DcRect{b.left, b.top, b.right, b.bottom});
}

// ---- list ----------------------------------------------------------------

void RenderContext::DrawList(const TvList& list)
{
    // Frame, fill and text settings come from the first cell in m_cells, or from the list itself
    // when it has no cells.
    const TvText* attr = &list;
    for (const auto& [key, cell] : list.m_cells) {
        attr = cell.get();
        break;
    }
    ShapePreamble(list, attr->m_crFill);
    FramePen(attr->m_bFrame != 0, attr->m_nLineStyle, attr->m_nLineWidth, attr->m_crLine);
    SelectBrush(attr->m_nFillStyle, attr->m_crFill);
    Rect bound;
    list.GetBoundRect(bound, false);
    bound.Normalize();
    FrameAndFill(ToDevice(bound));
    if (list.m_nColumns <= 0 || list.m_nRows <= 0) return;

    // Grid edges over the list's box as the list lays its cells out. Cells
    // are drawn in these cells of the grid, not at the places they hold:
    // those lag behind a list moved by a page's changes, and a cell turned to
    // another writing direction reads its place as a different corner.
    const double cw = double(int64_t(bound.right) - bound.left) / list.m_nColumns;
    const double rh = double(int64_t(bound.bottom) - bound.top) / list.m_nRows;
    const auto edgeX = [&](int c) { return Bounded(bound.left + RoundToLong(c * cw)); };
    const auto edgeY = [&](int r) { return Bounded(bound.top + RoundToLong(r * rh)); };

    if (attr->m_bFrame) {
        // Only the interior grid lines are drawn; the outer edges come from FrameAndFill.
        for (int c = 1; c < list.m_nColumns; ++c) {
            DcPoint a = ToDevice(Point{edgeX(c), bound.top});
            DcPoint b = ToDevice(Point{edgeX(c), bound.bottom});
            m_dc->MoveTo(a.x, a.y);
            m_dc->LineTo(b.x, b.y);
        }
        for (int r = 1; r < list.m_nRows; ++r) {
            DcPoint a = ToDevice(Point{bound.left, edgeY(r)});
            DcPoint b = ToDevice(Point{bound.right, edgeY(r)});
            m_dc->MoveTo(a.x, a.y);
            m_dc->LineTo(b.x, b.y);
        }
    }

    SetBkModeCached(1);
    SetTextColorCached(attr->m_crText);
    // The list's fonts are built before the guard; each cell then rebuilds them for its own
    // settings.
    CreateTextFonts(*attr, 0);
    CreateTextFonts(*attr, 1);
    m_dc->SetTextAlign(kTaBottom | kTaLeft);
    DcStateGuard outer(*m_dc);
    for (int c = 0; c < list.m_nColumns; ++c) {
        for (int r = 0; r < list.m_nRows; ++r) {
            const TvData* cell = list.GetCell(c, r);
            if (!cell) continue;
            const Rect box{edgeX(c), edgeY(r), edgeX(c + 1), edgeY(r + 1)};
            DcStateGuard clipped(*m_dc);
            m_dc->IntersectClipRect(ToDevice(InsetRect(*cell, box)));
            // Each cell draws in its own fonts, the ones its layout measures.
            CreateTextFonts(*cell, 0);
            CreateTextFonts(*cell, 1);
            // The cell's grid box replaces its layout bound, so the cell lays out inside that box.
            DrawTextContent(*cell, &box);
        }
    }
}

} // namespace nv
