#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nv {

// 単価 x 数量 in whole yen, rounded once, half to even. Throws
// AmountOverflow for a result that is not finite or beyond what an amount
// column holds.
int64_t YenAmount(double unitPrice, double quantity);

// A running balance is a Long wherever it is made, because the year end
// carries it into 繰越金額, a Long: the journal refuses at its balance passes
// what the carry-forward would refuse at the year end, in the same words.
inline constexpr int64_t kLowestBalance = -2147483648LL;
inline constexpr int64_t kHighestBalance = 2147483647LL;

// A figure as the books' messages write it, with thousands separators
// ("-2,147,483,648"); a fraction is rounded to whole yen as an amount is.
std::string FigureText(int64_t value);
std::string FigureText(double value);

// "<name> <value> が範囲 (-2,147,483,648 から 2,147,483,647) を超えています"
// for a balance outside that range, else nothing.
std::optional<std::string> BalanceRangeFault(std::string_view name, int64_t value);
// An amount of a line (仕入金額, 支払金額, 売上金額, 受入金額) is added into the
// balance as it is, so it is held to the balance's range where it is typed:
// "<name> <value> は入力できる範囲 (-2,147,483,648 から 2,147,483,647) を超えています",
// else nothing. The double is a typed or computed amount before rounding.
std::optional<std::string> AmountRangeFault(std::string_view name, int64_t value);
std::optional<std::string> AmountRangeFault(std::string_view name, double value);

// Words for a figure the books hold past that range. Nobody typed it here
// (another program or an older book put it there), so they say whose figure
// it is, where it stands and what to do about it. The line number and the
// range each begin a line of the message, where a message box that wraps
// its text cannot part "2行目" or the range.
struct StoredLinePlace {
    std::string party;        // "仕入先 8 青葉鉄工"
    size_t number = 0;        // the line's place in the journal, from 1
    std::string date, item;   // "2025/4/2", 品名 (may be empty)
};
// The place of a line from its stored date and 品名 (a part missing as "?").
StoredLinePlace LinePlace(std::string party, size_t number, std::optional<int64_t> year,
                          std::optional<int64_t> month, std::optional<int64_t> day,
                          const std::optional<std::string>& item);
// "2行目 2025/4/2「鋼板Ａ」", a blank in place of an empty 品名, for "の" or
// "まで" to follow.
std::string PlaceText(const StoredLinePlace& line);
std::string StoredFigureFault(const StoredLinePlace& line, std::string_view name, int64_t value);
std::string StoredFigureFault(const StoredLinePlace& line, std::string_view name, double value);
// The same for a party's registered 繰越金額.
std::string StoredCarryFault(std::string_view party, int64_t value);

} // namespace nv
