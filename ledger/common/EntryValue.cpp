/*
 * Converts the elements of an entry array into numbers, whole numbers, yen amounts and texts. Each
 * *At function first fetches the element through At, which refuses an index past the end. Numbers
 * go through EntryNumber, which hands text to ParseNumberText. ParseNumberText maps full-width
 * characters to ASCII before it reads the number. Every failure goes through Fail, which builds an
 * EntryError with the message "array(i) field: why".
 */
#include "ledger/common/EntryValue.h"

#include "ledger/common/LedgerErrors.h"
#include "ledger/common/Money.h"

#include <cmath>
#include <cstdlib>

namespace nv {

namespace {

// ASCII twin of a full-width character that may appear in a number.
std::optional<char> AsciiOf(std::string_view s, size_t& i)
{
    static const std::pair<std::string_view, char> wide[] = {
        {"０", '0'}, {"１", '1'}, {"２", '2'}, {"３", '3'}, {"４", '4'}, {"５", '5'}, {"６", '6'},
        {"７", '7'}, {"８", '8'}, {"９", '9'}, {"－", '-'}, {"−", '-'}, {"＋", '+'}, {"．", '.'},
        {"，", ','}, {"　", ' '}, {"ｅ", 'e'}, {"Ｅ", 'E'},
    };
    unsigned char b = static_cast<unsigned char>(s[i]);
    // An ASCII byte passes as it is. A non-ASCII character must match one of the table's
    // full-width forms byte for byte, or the text is no number.
    if (b < 0x80) return s[i++];
    for (const auto& [w, c] : wide) {
        if (s.substr(i, w.size()) == w) {
            i += w.size();
            return c;
        }
    }
    return std::nullopt;
}

[[noreturn]] void Fail(const std::string& array, size_t i, const std::string& field, const std::string& why,
                       std::string cause = {})
{
    throw EntryError(array, i, array + "(" + std::to_string(i) + ") " + field + ": " + why, std::move(cause));
}

const EntryValue& At(const EntryArray& a, size_t i, const std::string& array, const std::string& field)
{
    if (i >= a.size()) Fail(array, i, field, "要素がありません");
    return a[i];
}

} // namespace

std::optional<double> ParseNumberText(std::string_view text)
{
    std::string ascii;
    for (size_t i = 0; i < text.size();) {
        std::optional<char> c = AsciiOf(text, i);
        if (!c) return std::nullopt;
        // Commas are dropped wherever they stand, so "1,2,3" reads as 123.
        if (*c != ',') ascii += *c;
    }
    size_t b = ascii.find_first_not_of(' ');
    if (b == std::string::npos) return std::nullopt;
    ascii = ascii.substr(b, ascii.find_last_not_of(' ') - b + 1);
    // Only digits, signs, the point and exponent letters may reach strtod. That refuses forms
    // strtod would read, such as "inf", "nan" and hexadecimal, and also any blank inside the
    // number.
    for (char c : ascii)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(ascii.c_str(), &end);
    // strtod must consume the whole text, so "1-2" is no number. A value that overflows, such as
    // "1e999", is refused as not finite.
    if (end != ascii.c_str() + ascii.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool IsBlankText(std::string_view text)
{
    static constexpr std::string_view kWideBlank = "　";
    // An empty text counts as blank.
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') ++i;
        else if (text.substr(i, kWideBlank.size()) == kWideBlank) i += kWideBlank.size();
        else return false;
    }
    return true;
}

std::optional<double> EntryNumber(const EntryValue& v)
{
    if (std::holds_alternative<std::monostate>(v)) return 0.0;
    if (auto p = std::get_if<bool>(&v)) return *p ? -1.0 : 0.0;
    if (auto p = std::get_if<int64_t>(&v)) return static_cast<double>(*p);
    // A NaN or an infinite double is no number; the other kinds always convert except for text
    // that does not parse.
    if (auto p = std::get_if<double>(&v)) return std::isfinite(*p) ? std::optional<double>(*p) : std::nullopt;
    return ParseNumberText(std::get<std::string>(v));
}

std::string EntryText(const EntryValue& v)
{
    if (auto p = std::get_if<std::string>(&v)) return *p;
    if (auto p = std::get_if<bool>(&v)) return *p ? "True" : "False";
    if (auto p = std::get_if<int64_t>(&v)) return std::to_string(*p);
    if (auto p = std::get_if<double>(&v)) {
        char buf[32];
        // %.15g gives 0.1 as "0.1" and 1e20 as "1e+20". Only Empty reaches the final "".
        std::snprintf(buf, sizeof buf, "%.15g", *p);
        return buf;
    }
    return "";
}

double EntryNumberAt(const EntryArray& a, size_t i, const std::string& array, const std::string& field)
{
    std::optional<double> n = EntryNumber(At(a, i, array, field));
    if (!n) Fail(array, i, field, "数値ではありません");
    return *n;
}

int64_t EntryWholeAt(const EntryArray& a, size_t i, const std::string& array, const std::string& field)
{
    const EntryValue& v = At(a, i, array, field);
    // An int64 element is returned with no range check. A double must be whole and no larger than
    // 9e15 in size, within which doubles hold every integer exactly.
    if (auto p = std::get_if<int64_t>(&v)) return *p;
    double n = EntryNumberAt(a, i, array, field);
    if (n != std::floor(n) || std::fabs(n) > 9.0e15) Fail(array, i, field, "整数ではありません");
    return static_cast<int64_t>(n);
}

int64_t EntryYenAt(const EntryArray& a, size_t i, const std::string& array, const std::string& field)
{
    const EntryValue& v = At(a, i, array, field);
    if (auto p = std::get_if<int64_t>(&v)) return *p;
    try {
        return YenAmount(EntryNumberAt(a, i, array, field), 1.0);
    } catch (const AmountOverflow& e) {
        // An AmountOverflow from YenAmount becomes an EntryError for this element, with the
        // overflow's message kept as its cause.
        Fail(array, i, field, "金額が大きすぎます", e.what());
    }
}

std::string EntryTextAt(const EntryArray& a, size_t i, const std::string& array, const std::string& field)
{
    return EntryText(At(a, i, array, field));
}

} // namespace nv
