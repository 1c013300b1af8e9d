/*
 * Rounds amounts to whole yen and writes them, and the balance range, as the books' messages show
 * them. YenAmount rounds half to even and refuses magnitudes past 9.0e15. The double forms of
 * FigureText and AmountRangeFault send values within that bound through it, so a typed fraction is
 * shown and checked as the whole yen it becomes. The stored-figure messages place a line with
 * LinePlace and PlaceText and end with the range and what to do.
 */
#include "ledger/common/Money.h"

#include "ledger/common/LedgerErrors.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace nv {

int64_t YenAmount(double unitPrice, double quantity)
{
    double product = unitPrice * quantity;
    // 9.0e15 lies below 2^53, so every whole number up to it is exact in a double, and the floor
    // and the +1 below cannot lose a yen.
    if (!std::isfinite(product) || std::fabs(product) > 9.0e15)
        throw AmountOverflow("金額が大きすぎます");
    // Half to even whatever the caller's rounding mode.
    double whole = std::floor(product);
    double frac = product - whole;
    // Examples: 2.5 gives whole 2 and frac 0.5, and 2 is even, so it stays 2. 3.5 gives 4. -2.5
    // gives floor -3 and fmod -1, so it becomes -2.
    if (frac > 0.5 || (frac == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return static_cast<int64_t>(whole);
}

namespace {

// Digits with a comma every three places, the sign before them.
std::string Grouped(bool negative, std::string digits)
{
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes before each digit that has a multiple of three digits after it: "1234567"
        // (n 7) gets one before index 1 and one before index 4, giving "1,234,567".
        if (i && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string RangeText()
{
    return "(" + FigureText(kLowestBalance) + " から " + FigureText(kHighestBalance) + ")";
}

} // namespace

std::string FigureText(int64_t value)
{
    // The magnitude of the lowest value has no positive int64_t.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // For -5 the cast gives 2^64-5, and 0 minus that wraps to 5.
    return Grouped(value < 0, std::to_string(magnitude));
}

std::string FigureText(double value)
{
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-∞" : "∞");
    if (std::fabs(value) <= 9.0e15) return FigureText(YenAmount(value, 1.0));
    // The integer part of the largest double has 309 digits, so 400 chars hold it with the
    // terminator.
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.0f", std::fabs(value));
    return Grouped(value < 0, digits);
}

std::optional<std::string> BalanceRangeFault(std::string_view name, int64_t value)
{
    if (value >= kLowestBalance && value <= kHighestBalance) return std::nullopt;
    return std::string(name) + " " + FigureText(value) + " が範囲 " + RangeText() + " を超えています";
}

std::optional<std::string> AmountRangeFault(std::string_view name, int64_t value)
{
    if (value >= kLowestBalance && value <= kHighestBalance) return std::nullopt;
    return std::string(name) + " " + FigureText(value) + " は入力できる範囲 " + RangeText() + " を超えています";
}

std::optional<std::string> AmountRangeFault(std::string_view name, double value)
{
    // The amount is rounded before the range check: 2147483647.5 rounds to even, 2147483648, and
    // is refused; 2147483647.4 is not.
    if (std::isfinite(value) && std::fabs(value) <= 9.0e15) return AmountRangeFault(name, YenAmount(value, 1.0));
    return std::string(name) + " " + FigureText(value) + " は入力できる範囲 " + RangeText() + " を超えています";
}

namespace {

// The range on a line of its own, which a message box does not break.
std::string KeptRangeText()
{
    return "(扱える範囲: " + FigureText(kLowestBalance) + " から " + FigureText(kHighestBalance) + ")";
}

std::string StoredFigureWords(const StoredLinePlace& line, std::string_view name, const std::string& figure)
{
    const std::string column(name);
    return line.party + " の帳簿に、扱える範囲を超える" + column + "が記録されています。\n" + PlaceText(line) + "の" +
           column + " " + figure + "\n" +
           KeptRangeText() + "\nこの行の" + column + "を正しい金額に訂正するか、行を削除してください。";
}

} // namespace

StoredLinePlace LinePlace(std::string party, size_t number, std::optional<int64_t> year,
                          std::optional<int64_t> month, std::optional<int64_t> day,
                          const std::optional<std::string>& item)
{
    auto part = [](std::optional<int64_t> v) { return v ? std::to_string(*v) : std::string("?"); };
    std::string name = item.value_or("");
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return {std::move(party), number, part(year) + "/" + part(month) + "/" + part(day), std::move(name)};
}

std::string PlaceText(const StoredLinePlace& line)
{
    return std::to_string(line.number) + "行目 " + line.date + (line.item.empty() ? " " : "「" + line.item + "」");
}

std::string StoredFigureFault(const StoredLinePlace& line, std::string_view name, int64_t value)
{
    return StoredFigureWords(line, name, FigureText(value));
}

std::string StoredFigureFault(const StoredLinePlace& line, std::string_view name, double value)
{
    return StoredFigureWords(line, name, FigureText(value));
}

std::string StoredCarryFault(std::string_view party, int64_t value)
{
    std::string who(party);
    // The register's word for the party: 仕入先 of "仕入先 8 青葉鉄工".
    const std::string word = who.substr(0, who.find(' '));
    // When party holds no space, find gives npos and word is the whole text.
    return who + " に、扱える範囲を超える繰越金額 " + FigureText(value) + " が登録されています。\n" + KeptRangeText() +
           "\n" + word + "の登録画面で繰越金額を正しい金額に訂正してください。";
}

} // namespace nv
