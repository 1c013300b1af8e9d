/*
 * Builds a party's monthly totals for a fiscal period from its stored lines, and a summary across
 * all parties. TotalsOfLines reads the party's period lines and bounds-checks each stored figure.
 * ComputeMonthTotals then lays the figures out as an opening balance followed by amounts,
 * settlements and a closing balance for each month column. BuildSummaryData repeats this per party
 * in number order and adds every slot into the year totals. Every sum is overflow-checked, and an
 * overflow is labelled with the party it came from.
 */
#include "ledger/journal/MonthTotals.h"

#include "ledger/common/CompanySettings.h"
#include "ledger/common/LedgerErrors.h"
#include "ledger/common/Money.h"
#include "ledger/journal/JournalLine.h"
#include "platform/db/Recordset.h"

#include <stdexcept>

namespace nv {

namespace {

// Checked addition: a sum outside the int64_t range throws AmountOverflow instead of wrapping. Sub
// does the same for differences.
int64_t Add(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r)) throw AmountOverflow("集計額が大きすぎます");
    return r;
}

int64_t Sub(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (__builtin_sub_overflow(a, b, &r)) throw AmountOverflow("集計額が大きすぎます");
    return r;
}

} // namespace

MonthTotals ComputeMonthTotals(const std::vector<LineFigures>& lines, int closingDay, const FiscalPeriod& period)
{
    MonthTotals t{};
    if (lines.empty()) return t;
    const LineFigures& first = lines.front();
    // Slot 0 is the balance before the first line: its stored balance with its own amount taken
    // back out and its settlement put back. For example, balance 1000, amount 300 and settlement 0
    // give 700.
    t[0] = Add(Sub(first.Balance.value_or(0), first.Amount.value_or(0)), first.Settlement.value_or(0));
    const FiscalColumns columns = FiscalColumnsOf(period.Bounds(), closingDay);
    for (const LineFigures& l : lines) {
        // Month column k counts from 1. Its amounts go to slot 3k-2, its settlements to 3k-1 and
        // its closing balance to 3k, so column 1 uses slots 1, 2 and 3.
        size_t k = static_cast<size_t>(ColumnOf(columns, l.Date));
        if (l.Amount) t[3 * k - 2] = Add(t[3 * k - 2], *l.Amount);
        if (l.Settlement) t[3 * k - 1] = Add(t[3 * k - 1], *l.Settlement);
    }
    // Each month's closing balance follows from the previous one, starting from slot 0. For
    // example, 700 + 300 in amounts - 100 in settlements gives 900 in slot 3, and a month without
    // lines carries the previous balance forward.
    for (size_t k = 1; k <= 12; ++k) t[3 * k] = Sub(Add(t[3 * k - 3], t[3 * k - 2]), t[3 * k - 1]);
    return t;
}

namespace {

// A party's row as the totals read it.
struct PartyRow {
    int64_t No = 0;
    std::string Name;
    int ClosingDay = 31;
    std::optional<int64_t> CarryForward;
};

PartyRow PartyRowOf(const std::vector<DbValue>& row)
{
    // Reads the four columns in the order PartySelect lists them; a Null number reads as 0 and a
    // Null name as empty.
    return {IntegerOf(row[0]).value_or(0), TextOf(row[1]).value_or(""), ClosingDayNumber(TextOf(row[2]).value_or("")),
            IntegerOf(row[3])};
}

bool Within(int64_t figure)
{
    return figure >= kLowestBalance && figure <= kHighestBalance;
}

// The journal's balance passes refuse a figure of the party's lines, or the
// 繰越金額 its first line of 0 would take, past what the books hold; the
// summary prints no column those passes refuse, and says it in their words.
void CheckStoredFigures(const SideWords& words, const PartyRow& party, size_t number, const Recordset& rs,
                        const LineFigures& l)
{
    const std::string who = PartyLabel(words, party.No, party.Name);
    auto refuse = [&](const char* name, int64_t figure) {
        if (Within(figure)) return;
        throw JournalError(StoredFigureFault(LinePlace(who, number, IntegerOf(rs.Fields(kColYear)),
                                                         IntegerOf(rs.Fields(kColMonth)), IntegerOf(rs.Fields(kColDay)),
                                                         TextOf(rs.Fields(kColItem))),
                                               name, figure));
    };
    // Only the first line's balance is checked, as the opening balance. When that balance is 0,
    // the party's stored carry-forward figure, if present, must also be within bounds.
    if (number == 1) {
        const int64_t opening = l.Balance.value_or(0);
        refuse(kColBalance, opening);
        if (opening == 0 && party.CarryForward && !Within(*party.CarryForward))
            throw JournalError(StoredCarryFault(who, *party.CarryForward));
    }
    if (l.Amount) refuse(words.Amount, *l.Amount);
    if (l.Settlement) refuse(words.Settlement, *l.Settlement);
}

PartyMonthTotals TotalsOfLines(Database& db, const SideWords& words, const PartyRow& party, const FiscalPeriod& period)
{
    Recordset rs = db.OpenRecordset(PeriodLinesSource(words, party.No, period));
    std::vector<LineFigures> lines;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const LineFigures& l =
            lines.emplace_back(LineFigures{LineDateOf(rs), IntegerOf(rs.Fields(words.Amount)),
                                           IntegerOf(rs.Fields(words.Settlement)), IntegerOf(rs.Fields(kColBalance))});
        // Each line is checked as its row is read, so the first figure out of bounds stops the
        // party, reporting lines.size() as the 1-based line number.
        CheckStoredFigures(words, party, lines.size(), rs, l);
    }
    PartyMonthTotals r;
    r.NoDataFlag = lines.empty();
    r.Totals = ComputeMonthTotals(lines, party.ClosingDay, period);
    return r;
}

std::string PartySelect(const SideWords& w)
{
    return std::string("SELECT \"") + w.PartyNo + "\", \"" + w.PartyName + "\", \"" + kColClosingDay + "\", \"" +
           kColCarryForward + "\" FROM \"" + w.PartyTable + "\"";
}

// The party a refused total belongs to, as the register lists it.
std::string RowLabel(const SideWords& words, const SummaryRow& r)
{
    std::string name = r.Name;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return std::string(words.PartyNo) + " " + std::to_string(r.PartyNo) + " " + name;
}

constexpr const char* kYearTotalWord = "年合計";

} // namespace

PartyMonthTotals BuildMonthTotals(Database& db, const SideWords& words, int64_t partyNo, const FiscalPeriod& period)
{
    auto rows = db.Query(PartySelect(words) + " WHERE \"" + words.PartyNo + "\" = ?", {partyNo});
    // A party number that is not in the register returns without any lines being read.
    if (rows.empty()) return {true, {}};
    return TotalsOfLines(db, words, PartyRowOf(rows[0]), period);
}

SummaryData BuildSummaryData(Database& db, const SideWords& words, const FiscalPeriod& period)
{
    SummaryData s;
    for (const auto& row : db.Query(PartySelect(words) + " ORDER BY \"" + words.PartyNo + "\"")) {
        const PartyRow party = PartyRowOf(row);
        SummaryRow r;
        r.PartyNo = party.No;
        r.Name = party.Name;
        try {
            r.Figures = TotalsOfLines(db, words, party, period);
        } catch (const AmountOverflow& e) {
            throw AmountOverflow(std::string(e.what()) + ": " + RowLabel(words, r));
        }
        try {
            // Every slot is summed across parties, including the opening and monthly balances. An
            // overflow message names 年合計 and the party whose addition caused it.
            for (size_t i = 0; i < s.YearTotals.size(); ++i)
                s.YearTotals[i] = Add(s.YearTotals[i], r.Figures.Totals[i]);
        } catch (const AmountOverflow& e) {
            throw AmountOverflow(std::string(e.what()) + " (" + kYearTotalWord + "): " + RowLabel(words, r));
        }
        s.Rows.push_back(std::move(r));
    }
    return s;
}

} // namespace nv
