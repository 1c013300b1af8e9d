/*
 * Drawing rules and text conversions: dash lengths and hatch bitmaps per style, the box an
 * inside-frame pen draws in, parametric angles of arcs on an ellipse, and CP932, UTF-16 and UTF-8
 * conversion. The CP932 decoder is a table inside one process-wide object, filled through iconv
 * one part at a time under std::call_once. After a part is filled, it is read without a lock. The
 * UTF converters reject nothing; each malformed unit becomes U+FFFD.
 */
#include "platform/gdi/GdiRules.h"

#include <iconv.h>

#include <cmath>
#include <mutex>
#include <numbers>

#include "platform/core/Cp932.h"

namespace nv {

const std::vector<int32_t>& DashPattern(PenStyle style)
{
    // Any style not listed gets the empty pattern; all patterns are statics, so the returned
    // reference outlives the call.
    static const std::vector<int32_t> none;
    static const std::vector<int32_t> dash{18, 6};
    static const std::vector<int32_t> dot{3, 3};
    static const std::vector<int32_t> dashDot{9, 6, 3, 6};
    static const std::vector<int32_t> dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PenStyle::Dash: return dash;
    case PenStyle::Dot: return dot;
    case PenStyle::DashDot: return dashDot;
    case PenStyle::DashDotDot: return dashDotDot;
    default: return none;
    }
}

DcRect InsideFrameBox(const DcRect& box, const DcPen& pen)
{
    // Only an inside-frame pen wider than one changes the box.
    if (pen.style != PenStyle::InsideFrame || pen.width <= 1 || box.IsEmpty()) return box;
    const int64_t w = pen.width;
    // Each edge moves inward by about half the width: width 5 moves both sides by 2, so 0–10
    // becomes 2–8; width 4 moves the left by 2 and the right by 1, giving 2–9.
    const int64_t half = w / 2, rest = (w - 1) / 2;
    // A box narrower than the pen keeps one line through its middle.
    const auto shrink = [&](int32_t lo, int32_t hi, int32_t& outLo, int32_t& outHi) {
        const int64_t extent = int64_t(hi) - lo;
        // Otherwise the box collapses to one unit at its middle: width 5 over 0–3 gives 1–2.
        if (extent > half + rest) {
            outLo = int32_t(lo + half);
            outHi = int32_t(hi - rest);
        } else {
            outLo = int32_t(lo + extent / 2);
            outHi = outLo + 1;
        }
    };
    DcRect r = box;
    shrink(box.left, box.right, r.left, r.right);
    shrink(box.top, box.bottom, r.top, r.bottom);
    return r;
}

const std::array<uint8_t, 8>& HatchBits(HatchStyle style)
{
    static const std::array<std::array<uint8_t, 8>, 6> bits{{
        {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}, // horizontal
        {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // vertical
        {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // top-left to bottom-right
        {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // bottom-left to top-right
        {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08}, // cross
        {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // diagonal cross
    }};
    int32_t i = int32_t(style);
    // Styles outside the six rows fall back to the first row.
    if (i < 0 || i > 5) i = 0;
    return bits[size_t(i)];
}

namespace {

double ParametricAngle(const DcRect& box, DcPoint p)
{
    double cx = (box.left + box.right) / 2.0;
    double cy = (box.top + box.bottom) / 2.0;
    // Dividing by the half-axes maps the ellipse onto a unit circle, so the result is the point's
    // parameter, not its polar angle: in box 0,0–200,100 the point (200,0) gives atan2(1, 1) =
    // 45°. The result lies in [0, 360).
    double a = std::abs(box.right - box.left) / 2.0;
    double b = std::abs(box.bottom - box.top) / 2.0;
    double dx = p.x - cx;
    double dy = cy - p.y; // upwards positive: counterclockwise on the screen
    if (a <= 0 || b <= 0 || (dx == 0 && dy == 0)) return 0.0;
    double deg = std::atan2(dy / b, dx / a) * 180.0 / std::numbers::pi;
    return deg < 0 ? deg + 360.0 : deg;
}

} // namespace

void ArcParametricAngles(const DcRect& box, DcPoint start, DcPoint end, double* startDeg, double* sweepDeg)
{
    double s = ParametricAngle(box, start);
    double e = ParametricAngle(box, end);
    // The arc runs counterclockwise: start 300° and end 30° give −270, raised to a sweep of 90°.
    // Equal angles give a full 360°.
    double sweep = e - s;
    while (sweep <= 1e-9) sweep += 360.0;
    if (sweep > 360.0) sweep = 360.0;
    *startDeg = s;
    *sweepDeg = sweep;
}

void EllipsePoint(const DcRect& box, double deg, double* x, double* y)
{
    double cx = (box.left + box.right) / 2.0;
    double cy = (box.top + box.bottom) / 2.0;
    double a = (box.right - box.left) / 2.0;
    double b = (box.bottom - box.top) / 2.0;
    double r = deg * std::numbers::pi / 180.0;
    *x = cx + a * std::cos(r);
    *y = cy - b * std::sin(r);
}

namespace {

// CP932 to UTF-16 by table. Each part of the table (the single bytes, the
// characters of one lead byte) is converted through iconv at its first use,
// so a text of ASCII alone loads no converter and a page of Japanese only
// the rows it uses.
class Cp932Table {
public:
    char16_t Single(uint8_t b)
    {
        // ASCII maps to itself without touching the table; any other byte first fills all the high
        // single entries once.
        if (b < 0x80) return char16_t(b);
        std::call_once(singlesDone_, [this] { FillSingles(); });
        return sbcs_[b];
    }

    char16_t Double(uint8_t lead, uint8_t trail)
    {
        if (!IsCp932LeadByte(lead)) return 0xFFFD;
        // Only this lead byte's 256 entries are filled, once, by whichever thread asks first; lead
        // 0x82 with trail 0xA0 reads entry 0x82A0.
        std::call_once(rowDone_[lead], [this, lead] { FillRow(lead); });
        return dbcs_[size_t(lead << 8 | trail)];
    }

private:
    // Decodes with one descriptor of its own (descriptors are not shared
    // between threads); 0xFFFD for what does not convert to one unit.
    class Decoder {
    public:
        Decoder() : cd_(iconv_open("UTF-16LE", "CP932")) {}
        ~Decoder()
        {
            if (cd_ != iconv_t(-1)) iconv_close(cd_);
        }
        Decoder(const Decoder&) = delete;
        Decoder& operator=(const Decoder&) = delete;

        char16_t operator()(const char* in, size_t n)
        {
            if (cd_ == iconv_t(-1)) return 0xFFFD;
            char out[8];
            char* ip = const_cast<char*>(in);
            char* op = out;
            size_t il = n, ol = sizeof out;
            // Flushing the shift state first keeps an earlier failed conversion from affecting
            // this one.
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            // All input must become exactly one 16-bit unit; a character needing a surrogate pair
            // gives U+FFFD.
            if (iconv(cd_, &ip, &il, &op, &ol) == size_t(-1) || il != 0 || op - out != 2) return 0xFFFD;
            return char16_t(uint8_t(out[0]) | (uint8_t(out[1]) << 8));
        }

    private:
        iconv_t cd_;
    };

    void FillSingles()
    {
        // Each fill opens its own descriptor, so no descriptor is shared between threads.
        Decoder decode;
        for (int b = 0x80; b < 256; ++b) {
            const char c = char(b);
            // Lead bytes are U+FFFD here, so a lead byte with no trail shows as U+FFFD.
            sbcs_[size_t(b)] = IsCp932LeadByte(uint8_t(b)) ? char16_t(0xFFFD) : decode(&c, 1);
        }
    }

    void FillRow(uint8_t lead)
    {
        Decoder decode;
        for (int trail = 0; trail < 256; ++trail) {
            const char in[2] = {char(lead), char(trail)};
            // Trail bytes outside 0x40–0xFC, and 0x7F, skip iconv and stay U+FFFD.
            const bool valid = trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
            dbcs_[size_t(lead << 8 | trail)] = valid ? decode(in, 2) : char16_t(0xFFFD);
        }
    }

    std::array<char16_t, 65536> dbcs_{};
    std::array<char16_t, 256> sbcs_{};
    std::once_flag singlesDone_;
    std::array<std::once_flag, 256> rowDone_;
};

Cp932Table& Table()
{
    static Cp932Table table;
    return table;
}

} // namespace

char16_t Cp932CharToUtf16(uint8_t lead, uint8_t trail) { return Table().Double(lead, trail); }
char16_t Cp932ByteToUtf16(uint8_t b) { return Table().Single(b); }

std::u16string Cp932ToUtf16(std::string_view s, const int32_t* dx, std::vector<int32_t>* dxOut)
{
    Cp932Table& t = Table();
    std::u16string out;
    out.reserve(s.size());
    if (dxOut) dxOut->clear();
    size_t i = 0;
    while (i < s.size()) {
        uint8_t b = uint8_t(s[i]);
        // A lead byte in the last position has no trail and is read as a single byte.
        if (IsCp932LeadByte(b) && i + 1 < s.size()) {
            out.push_back(t.Double(b, uint8_t(s[i + 1])));
            // dx needs one advance for each input byte. A pair merges its two advances, so "A"
            // plus one pair with dx {8, 8, 8} gives dxOut {8, 16}.
            if (dx && dxOut) dxOut->push_back(dx[i] + dx[i + 1]);
            i += 2;
        } else {
            out.push_back(t.Single(b));
            if (dx && dxOut) dxOut->push_back(dx[i]);
            ++i;
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s)
{
    std::string out;
    // One unit yields at most three bytes and a surrogate pair yields four, so three per unit is
    // enough.
    out.reserve(s.size() * 3);
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        // The pair D83D DE00 joins into 0x1F600, which is written as four bytes. A surrogate
        // without its partner becomes U+FFFD.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        uint8_t b = uint8_t(s[i]);
        uint32_t c = 0xFFFD;
        size_t n = 1;
        // The lead byte fixes the length; a stray continuation byte, or 0xF8 and above, stays
        // U+FFFD and uses one byte.
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            n = 4;
        }
        if (n > 1) {
            // A sequence cut off by the end gives U+FFFD for its lead byte alone, and the
            // following bytes are read again.
            if (i + n > s.size()) {
                n = 1;
            } else {
                // 0x7F >> n keeps the lead's payload bits. E3 81 82 gives 0x03, then 0xC1, then
                // 0x3042.
                c = b & (0x7F >> n);
                for (size_t k = 1; k < n; ++k) {
                    uint8_t t = uint8_t(s[i + k]);
                    if ((t & 0xC0) != 0x80) {
                        c = 0xFFFD;
                        // The bad byte is not consumed, so it is read again as the start of the
                        // next character.
                        n = k;
                        break;
                    }
                    c = (c << 6) | (t & 0x3F);
                }
            }
        }
        // Values past 0x10FFFF, which four bytes can encode, become U+FFFD.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(c > 0x10FFFF ? char16_t(0xFFFD) : char16_t(c));
        }
        i += n;
    }
    return out;
}

bool IsHalfWidthChar(char16_t c)
{
    // Latin-1, the halfwidth katakana block and U+203E are half width; all else is not.
    return c < 0x0100 || (c >= 0xFF61 && c <= 0xFF9F) || c == 0x203E || c == 0x00A5;
}

} // namespace nv
