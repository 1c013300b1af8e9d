/*
 * Turns figures into values the drawing control accepts and reads a built page back for messages.
 * Numbers become a Long, or their digits as text past 32 bits, and page numbers become an Integer
 * where they fit. PageText replays a page's writes in order, and SeparatedFigure regroups the
 * digits of the text it returns.
 */
#include "ledger/journal/print/ReportPage.h"

#include <limits>

namespace nv {

Variant NumberValue(int64_t value)
{
    if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
        return Variant(static_cast<int32_t>(value));
    return Variant(std::to_string(value));
}

Variant PageNumberValue(int page)
{
    if (page <= std::numeric_limits<int16_t>::max()) return Variant(static_cast<int16_t>(page));
    return Variant(static_cast<int32_t>(page));
}

std::string PageText(const ReportPage& page, const std::string& field)
{
    std::string text;
    for (const FieldWrite& w : page.Writes)
        if (w.Name == field && w.Property.empty()) text = w.Value.ToString();
    return text;
}

std::string SeparatedFigure(std::string text)
{
    std::erase(text, ' ');
    const size_t digits = text.find_first_of("0123456789");
    if (digits == std::string::npos) return text;
    size_t end = text.find_first_not_of("0123456789", digits);
    if (end == std::string::npos) end = text.size();
    std::string out = text.substr(0, digits);
    for (size_t at = digits; at < end; ++at) {
        // The first run of digits only: "-1234567" keeps "-", then commas fall where 6 and 3
        // digits remain, giving "-1,234,567".
        if (at > digits && (end - at) % 3 == 0) out += ',';
        out += text[at];
    }
    return out + text.substr(end);
}

} // namespace nv
