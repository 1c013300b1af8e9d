/*
 * Measures, cuts and pads UTF-8 texts by code point, matches closing-day words against
 * kClosingDayWords, derives the fiscal end from the start, and moves the settings record to and
 * from the array layout. SeqLength is the one rule for character length, so Utf8CharCount and
 * FixedText step through a text the same way. The fiscal end is worked out one of two ways: a
 * start on a whole day 2-31 ends the day before that day in the next year, and any other start
 * ends on the month before, day 31, clamped to that month's last day. Unpacking fills a copy and
 * assigns it only after every element has converted.
 */
#include "ledger/common/CompanySettings.h"

#include "ledger/common/MonthFunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nv {

namespace {

// Byte length of the UTF-8 sequence starting with b (1 for stray bytes, so
// that counting never stalls).
size_t SeqLength(unsigned char b)
{
    if (b >= 0xF0 && b <= 0xF7) return 4;
    // Lead bytes 0xF8-0xFF begin no sequence and count as one byte, as continuation bytes below
    // 0xC0 do.
    if (b >= 0xE0) return b <= 0xEF ? 3 : 1;
    if (b >= 0xC0) return 2;
    return 1;
}

} // namespace

size_t Utf8CharCount(std::string_view utf8)
{
    size_t n = 0;
    // Each sequence adds one to the count. A truncated sequence at the end still counts once,
    // because i simply passes size.
    for (size_t i = 0; i < utf8.size(); ++n) i += SeqLength(static_cast<unsigned char>(utf8[i]));
    return n;
}

std::string FixedText(std::string_view utf8, size_t width)
{
    size_t i = 0, n = 0;
    while (i < utf8.size() && n < width) {
        size_t len = SeqLength(static_cast<unsigned char>(utf8[i]));
        // A sequence that would run past the end is dropped rather than cut, so the result never
        // holds part of a character; the blanks then fill its place.
        if (i + len > utf8.size()) break;
        i += len;
        ++n;
    }
    std::string out(utf8.substr(0, i));
    // n never exceeds width, so the fill count cannot wrap. For example, "あい" at width 3 gives
    // "あい" plus one blank, and at width 1 gives "あ".
    out.append(width - n, ' ');
    return out;
}

std::string TrimRight(std::string_view text)
{
    size_t end = text.find_last_not_of(' ');
    // Only half-width blanks are removed. A text that is empty or all blanks gives "".
    return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

bool IsClosingDay(std::string_view text)
{
    for (const ClosingDayWord& w : kClosingDayWords)
        if (text == w.Word) return true;
    return false;
}

namespace {

const ClosingDayWord* StoredClosingDay(std::string_view text)
{
    constexpr std::string_view kWideBlank = "　";
    for (;;) {
        if (text.ends_with(' ')) text.remove_suffix(1);
        else if (text.ends_with(kWideBlank)) text.remove_suffix(kWideBlank.size());
        else break;
    }
    for (const ClosingDayWord& w : kClosingDayWords)
        if (text == w.Word) return &w;
    return nullptr;
}

} // namespace

int ClosingDayNumber(std::string_view text)
{
    const ClosingDayWord* w = StoredClosingDay(text);
    // Empty text, or any text matching no word, closes on 31, the month's end.
    return w ? w->Day : 31;
}

bool IsStoredClosingDay(std::string_view text)
{
    return StoredClosingDay(text) != nullptr;
}

namespace {

void OldFiscalEnd(const CompanySettings& s, float& year, float& month, float& day)
{
    const int m = static_cast<int>(s.StartMonth);
    // A start month of 1 gives 12 in the same year. Months 2-12 give the month before, in the next
    // year. For example, start month 10 gives month 9 of the following year.
    month = float(m + 11 < 13 ? m + 11 : m - 1);
    year = s.StartYear + (m > 1 && m < 13 ? 1.0f : 0.0f);
    day = 31;
}

bool StartsMidMonth(const CompanySettings& s)
{
    // Only a whole day from 2 to 31 counts; day 1, 0, fractions and larger values take the
    // month-before end.
    return s.StartDay >= 2 && s.StartDay <= 31 && s.StartDay == std::floor(s.StartDay);
}

} // namespace

float WithinItsMonth(float year, float month, float day)
{
    const bool date = year >= 100 && year <= 9999 && year == std::floor(year) && month >= 1 && month <= 12 &&
                      month == std::floor(month);
    // The day is clamped only when year and month are a whole, in-range date and the day lies in
    // 29-31. Any other input comes back unchanged, so a damaged date is never moved.
    if (!date || !(day > 28 && day <= 31)) return day;
    return std::min(day, float(gfTsuki(static_cast<int>(month), static_cast<int>(year))));
}

void DeriveFiscalEnd(CompanySettings& s)
{
    if (!StartsMidMonth(s)) {
        OldFiscalEnd(s, s.EndYear, s.EndMonth, s.EndDay);
        // For example, 2026/10/1 first gets 2027/9/31, and the clamp turns that into 9/30.
        s.EndDay = WithinItsMonth(s.EndYear, s.EndMonth, s.EndDay);
        return;
    }
    // A start of 2/29 ends on 2/28 of the next year, the day before 3/1.
    s.EndYear = s.StartYear + 1;
    s.EndMonth = s.StartMonth;
    // This path does no clamp; a start of 2025/4/16 ends on 2026/4/15.
    s.EndDay = s.StartDay - 1;
}

bool MendOldFiscalEnd(CompanySettings& s)
{
    if (!StartsMidMonth(s)) return false;
    float year = 0, month = 0, day = 0;
    OldFiscalEnd(s, year, month, day);
    // The end is re-derived only when it equals exactly the old month-before/day-31 end, so an end
    // set by hand stays. For example, start 2025/4/16 with end 2026/3/31 becomes 2026/4/15, and
    // the call returns true.
    if (s.EndYear != year || s.EndMonth != month || s.EndDay != day) return false;
    DeriveFiscalEnd(s);
    return true;
}

SettingsArray MakeSettingsArray(const CompanySettings& s)
{
    // Element 22 is never assigned, so it keeps the variant's first alternative, monostate.
    SettingsArray a;
    a[0] = s.OwnerName;
    a[1] = s.OwnerKana;
    a[2] = s.PostCode;
    a[3] = s.Address;
    a[4] = s.Phone;
    a[5] = s.Fax;
    a[6] = s.Item7;
    a[7] = s.Term;
    a[8] = s.StartYear;
    a[9] = s.StartMonth;
    a[10] = s.StartDay;
    a[11] = s.EndYear;
    a[12] = s.EndMonth;
    a[13] = s.EndDay;
    a[14] = s.BusinessForm;
    a[15] = s.TaxHandling;
    a[16] = s.TaxRate;
    a[17] = s.PurchaseClosingDay;
    a[18] = s.SalesClosingDay;
    a[19] = s.PrintName;
    a[20] = s.DatabaseName;
    a[21] = s.OwnerName;
    return a;
}

void UnpackSettingsArray(const EntryArray& a, CompanySettings& out)
{
    static const char* const kArray = "Var_自社登録";
    // All elements are read into a copy, so an EntryError thrown partway leaves out as it was.
    CompanySettings s = out;
    auto text = [&](size_t i, std::string& field, size_t width, const char* name) {
        std::string t = EntryTextAt(a, i, kArray, name);
        // A width of 0 keeps the two closing-day texts at any length; every other text is cut or
        // blank-filled to its width.
        field = width ? FixedText(t, width) : t;
    };
    auto number = [&](size_t i, float& field, const char* name) {
        double n = EntryNumberAt(a, i, kArray, name);
        // A number beyond the float range throws instead of turning into infinity.
        if (std::fabs(n) > std::numeric_limits<float>::max())
            throw EntryError(kArray, i, std::string(kArray) + "(" + std::to_string(i) + ") " + name + ": 数値が大きすぎます");
        field = static_cast<float>(n);
    };
    text(0, s.OwnerName, kOwnerNameWidth, "氏名");
    text(1, s.OwnerKana, kOwnerKanaWidth, "ふりがな");
    text(2, s.PostCode, kPostCodeWidth, "郵便番号");
    text(3, s.Address, kAddressWidth, "住所");
    text(4, s.Phone, kPhoneWidth, "電話");
    text(5, s.Fax, kFaxWidth, "ＦＡＸ");
    number(6, s.Item7, "項目7");
    number(7, s.Term, "期");
    number(8, s.StartYear, "開始年");
    number(9, s.StartMonth, "開始月");
    number(10, s.StartDay, "開始日");
    number(11, s.EndYear, "終了年");
    number(12, s.EndMonth, "終了月");
    number(13, s.EndDay, "終了日");
    number(14, s.BusinessForm, "事業形態");
    number(15, s.TaxHandling, "課税区分");
    number(16, s.TaxRate, "税率");
    text(17, s.PurchaseClosingDay, 0, "仕入締日");
    text(18, s.SalesClosingDay, 0, "売上締日");
    text(19, s.PrintName, kPrintNameWidth, "氏名(帳票での)");
    text(20, s.DatabaseName, kDatabaseNameWidth, "データベース名");
    // The highest index read is 21, so an array of 22 elements is enough, and element 21 wins over
    // element 0 for OwnerName.
    text(21, s.OwnerName, kOwnerNameWidth, "氏名");
    out = std::move(s);
}

void UnpackSettingsArray(const SettingsArray& a, CompanySettings& s)
{
    EntryArray e;
    for (const SettingsValue& v : a) {
        // Floats widen to double and Empty stays Empty, so this overload takes the same
        // conversions and errors as the EntryArray one.
        if (auto f = std::get_if<float>(&v)) e.emplace_back(static_cast<double>(*f));
        else if (auto t = std::get_if<std::string>(&v)) e.emplace_back(*t);
        else e.emplace_back(std::monostate{});
    }
    UnpackSettingsArray(e, s);
}

} // namespace nv
