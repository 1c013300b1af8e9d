/*
 * Converts journal lines to and from database rows and decides their order. LineValues writes the
 * twelve line-table columns in JournalColumn order. LineFromRow reads them back after a leading
 * row id, and LineColumnNames names them through ColumnName, so all three depend on one column
 * order. JournalOrderLess sorts lines by year, month, day and data number with empty values first,
 * then by row rank.
 */
#include "ledger/journal/JournalLine.h"

#include <limits>
#include <tuple>

namespace nv {

// Party number, amount and settlement take the side's own names from the words, and every other
// column has one fixed name. A value outside the enum falls through to an empty name.
const char* ColumnName(const SideWords& w, JournalColumn c)
{
    switch (c) {
    case JournalColumn::PartyNo: return w.PartyNo;
    case JournalColumn::DataNo: return kColDataNo;
    case JournalColumn::Year: return kColYear;
    case JournalColumn::Month: return kColMonth;
    case JournalColumn::Day: return kColDay;
    case JournalColumn::Item: return kColItem;
    case JournalColumn::Quantity: return kColQuantity;
    case JournalColumn::UnitPrice: return kColUnitPrice;
    case JournalColumn::Amount: return w.Amount;
    case JournalColumn::Settlement: return w.Settlement;
    case JournalColumn::DebitCredit: return kColDebitCredit;
    case JournalColumn::Balance: return kColBalance;
    }
    return "";
}

bool JournalLine::IsWhollyEmpty() const
{
    // Party number, data number and the date are not checked, so a line with only those filled
    // still counts as wholly empty.
    return !Item && !Quantity && !UnitPrice && !Amount && !Settlement && !DebitCredit && !Balance;
}

bool JournalLine::IsCarryForward() const
{
    // A missing amount or settlement counts as 0. A line with either carry-forward item name and
    // an amount of 500 is therefore not a carry-forward line.
    bool named = Item && (*Item == kCarryForwardItem || *Item == kOpeningCarryForwardItem);
    return named && Amount.value_or(0) == 0 && Settlement.value_or(0) == 0;
}

bool JournalLine::HasPriceAndQuantity() const
{
    // A price of 0 is a price: 3 given free are worth 0, not the amount of
    // the price typed before it.
    return Quantity && UnitPrice && *Quantity != 0;
}

namespace {

// Wraps a present value as a DbValue of exactly type T, and an absent one as DbNull rather than a
// zero.
template <class T>
DbValue Opt(const std::optional<T>& v)
{
    if (!v) return DbNull;
    return DbValue(std::in_place_type<T>, *v);
}

using Kind = RowReader::Kind;

std::optional<int64_t> Whole(const RowReader& row, int column)
{
    const RowReader::Value v = row.At(column);
    switch (v.kind) {
    case Kind::Null: return std::nullopt;
    case Kind::Integer: return v.integer;
    // The message reports column - 1, which is the line's own column index without the row id. For
    // example, row column 6 (the item) is reported as 5, matching JournalColumn::Item.
    default: throw JournalError("行の値が整数ではありません (列 " + std::to_string(column - 1) + ")");
    }
}

std::optional<double> Real(const RowReader& row, int column)
{
    const RowReader::Value v = row.At(column);
    switch (v.kind) {
    case Kind::Null: return std::nullopt;
    // An integer stored in a real column reads as a double, so a quantity stored as 3 becomes 3.0.
    case Kind::Integer: return static_cast<double>(v.integer);
    case Kind::Real: return v.real;
    default: throw JournalError("行の値が数値ではありません (列 " + std::to_string(column - 1) + ")");
    }
}

std::optional<std::string> Text(const RowReader& row, int column)
{
    const RowReader::Value v = row.At(column);
    switch (v.kind) {
    case Kind::Null: return std::nullopt;
    case Kind::Text: return std::string(v.text);
    default: throw JournalError("行の値が文字列ではありません (列 " + std::to_string(column - 1) + ")");
    }
}

} // namespace

std::vector<DbValue> LineValues(const JournalLine& l)
{
    std::vector<DbValue> v;
    v.reserve(12);
    v.emplace_back(std::in_place_type<int64_t>, l.PartyNo);
    v.push_back(Opt(l.DataNo));
    v.push_back(Opt(l.Year));
    v.push_back(Opt(l.Month));
    v.push_back(Opt(l.Day));
    v.push_back(Opt(l.Item));
    v.push_back(Opt(l.Quantity));
    v.push_back(Opt(l.UnitPrice));
    v.push_back(Opt(l.Amount));
    v.push_back(Opt(l.Settlement));
    v.push_back(Opt(l.DebitCredit));
    v.push_back(Opt(l.Balance));
    return v;
}

JournalLine LineFromRow(const RowReader& row)
{
    // A row must have the twelve line columns plus the leading row id; any other count is refused
    // before any value is read.
    if (row.ColumnCount() != 13) throw JournalError("行の列の数が違います");
    JournalLine l;
    // Column 0 is the row id; the line's own columns follow it.
    const RowReader::Value id = row.At(0);
    // A row id that is not an integer leaves the line at 0, the value that marks it as not yet
    // stored.
    l.RowId = id.kind == Kind::Integer ? id.integer : 0;
    std::optional<int64_t> party = Whole(row, 1);
    if (!party) throw JournalError("行の取引先番号がありません");
    l.PartyNo = *party;
    l.DataNo = Whole(row, 2);
    l.Year = Whole(row, 3);
    l.Month = Whole(row, 4);
    l.Day = Whole(row, 5);
    l.Item = Text(row, 6);
    l.Quantity = Real(row, 7);
    l.UnitPrice = Real(row, 8);
    l.Amount = Whole(row, 9);
    l.Settlement = Whole(row, 10);
    l.DebitCredit = Text(row, 11);
    l.Balance = Whole(row, 12);
    return l;
}

std::vector<std::string> LineColumnNames(const SideWords& words)
{
    std::vector<std::string> names;
    // Walks enum values 0 through 11 in order, so the names line up with the values from
    // LineValues.
    for (int c = 0; c <= 11; ++c) names.emplace_back(ColumnName(words, static_cast<JournalColumn>(c)));
    return names;
}

namespace {

int64_t RowRank(const JournalLine& l)
{
    // A stored line ranks by its row id. A new line (row id 0) sorts below every stored id if it
    // is a carry-forward line, and above every stored id otherwise.
    if (l.RowId != 0) return l.RowId;
    return l.IsCarryForward() ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

} // namespace

bool JournalOrderLess(const JournalLine& a, const JournalLine& b)
{
    // Every load and save checks the whole list against this order, so each
    // key is compared once rather than twice as a tuple's < would.
    // An empty value comes first, as the database orders Null.
    const std::optional<int64_t> JournalLine::*const keys[] = {&JournalLine::Year, &JournalLine::Month,
                                                               &JournalLine::Day, &JournalLine::DataNo};
    for (auto key : keys) {
        const std::optional<int64_t>&x = a.*key, &y = b.*key;
        // When only one side has a value, the empty side sorts first: a line with no month comes
        // before a line with month 4.
        if (x.has_value() != y.has_value()) return !x.has_value();
        if (x && *x != *y) return *x < *y;
    }
    // Only lines equal on all four keys reach this point. For example, a new carry-forward line
    // against stored row id 7 ranks as the int64 minimum, so it comes first.
    return RowRank(a) < RowRank(b);
}

bool SameJournalPlace(const JournalLine& a, const JournalLine& b)
{
    return std::tie(a.Year, a.Month, a.Day, a.DataNo) == std::tie(b.Year, b.Month, b.Day, b.DataNo);
}

} // namespace nv
