#include "ledger/common/Money.h"

#include "ledger/common/LedgerErrors.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace nv {

int64_t YenAmount(double unitPrice, double quantity)
{
    double product = unitPrice * quantity;
    if (!std::isfinite(product) || std::fabs(product) > 9.0e15)
        throw AmountOverflow("金額が大きすぎます");
    // Half to even whatever the caller's rounding mode.
    double whole = std::floor(product);
    double frac = product - whole;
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
    return Grouped(value < 0, std::to_string(magnitude));
}

std::string FigureText(double value)
{
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-∞" : "∞");
    if (std::fabs(value) <= 9.0e15) return FigureText(YenAmount(value, 1.0));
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
    if (std::isfinite(value) && std::fabs(value) <= 9.0e15) return AmountRangeFault(name, YenAmount(value, 1.0));
    return std::string(name) + " " + FigureText(value) + " は入力できる範囲 " + RangeText() + " を超えています";
}

} // namespace nv
