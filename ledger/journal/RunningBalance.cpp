// The balance passes of the journal: one rule for the opening pass and the
// balance button.
#include "ledger/common/LedgerErrors.h"
#include "ledger/common/Money.h"
#include "ledger/journal/JournalBook.h"
#include "platform/core/OnFailure.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace nv {

void JournalBook::SortLines()
{
    // Lines come back from the database already in journal order; a check
    // costs a fraction of the sort that would otherwise find nothing to move.
    if (std::is_sorted(lines_.begin(), lines_.end(), JournalOrderLess)) return;
    std::stable_sort(lines_.begin(), lines_.end(), JournalOrderLess);
}

void JournalBook::DropWhollyEmptyLines()
{
    // The first line holds the year's opening and is never dropped.
    if (lines_.size() < 2) return;
    auto empty = [](const JournalLine& l) { return l.IsWhollyEmpty(); };
    lines_.erase(std::remove_if(lines_.begin() + 1, lines_.end(), empty), lines_.end());
}

namespace {

// Whether the pass puts the party's carry-forward into the list. A first line
// that books an amount is the person's, whatever balance it holds: the
// carry-forward goes before it, so the ledger opens with the amount brought
// forward (a start moved into days that hold lines). A first balance of 0
// takes it, whatever the line is named: the register names every opening
// line 前期繰越金額 itself, also one of 0 whose amount the user sets later.
bool TakesCarryForward(const JournalLine& first)
{
    const bool booked = first.Amount.value_or(0) != 0 || first.Settlement.value_or(0) != 0;
    return booked || first.Balance.value_or(0) == 0;
}

} // namespace

void JournalBook::InsertCarryForward()
{
    JournalLine& first = lines_.front();
    if (!TakesCarryForward(first)) return;
    // A 繰越金額 the books cannot hold (another program's) is refused before
    // the first line takes it.
    if (BalanceRangeFault(kColCarryForward, party_.CarryForward)) throw JournalError(CarryFault());
    // The save checks that the register still holds it.
    carryOfPass_ = party_.CarryForward;
    const LineDate& start = period_.Start;
    if (first.IsCarryForward()) {
        first.Balance = party_.CarryForward;
        first.Year = start.year;
        first.Month = start.month;
        first.Day = start.day;
        first.Item = kCarryForwardItem;
        return;
    }
    // A real line keeps its figures; the carry-forward goes before it, also
    // before a line of the start day without データ数 (Null sorts first, and
    // equal keys keep the order they are saved in).
    JournalLine c;
    c.PartyNo = party_.PartyNo;
    c.Year = start.year;
    c.Month = start.month;
    c.Day = start.day;
    c.Item = kCarryForwardItem;
    c.Balance = party_.CarryForward;
    int64_t lowest = 1;
    bool unnumbered = false;
    for (const JournalLine& l : lines_) {
        if (l.Year != c.Year || l.Month != c.Month || l.Day != c.Day) continue;
        if (l.DataNo) lowest = std::min(lowest, *l.DataNo);
        else unnumbered = true;
    }
    if (!unnumbered) c.DataNo = lowest - 1;
    lines_.insert(lines_.begin(), std::move(c));
}

std::vector<size_t> JournalBook::ApplyBalances(bool fillEmptyAmounts)
{
    // Worked out whole before any line changes: a refused figure leaves the
    // list as it was, with nothing half balanced for a later save to write.
    // Only the figures that differ are kept aside, so a list whose balances
    // stand is read once and not written.
    // A balance out of range is said with its line, as the cell errors are;
    // the year end would refuse the same figure for every party at once.
    // A figure within the range is let through here, not through a call
    // for each of the list's figures that would make no words.
    auto within = [](int64_t figure) { return figure >= kLowestBalance && figure <= kHighestBalance; };
    // A figure the line holds (an older book's, another program's) is named
    // itself with its line, not through the balance it throws out.
    auto stored = [&](size_t i, JournalColumn column, auto figure) {
        throw JournalError(StoredFigureFault(PlaceOf(i), ColumnName(words_, column), figure));
    };
    // A balance past the range from amounts within it: the year end's words,
    // then the line it is reached at, on a line of the message of its own.
    auto inRange = [&](int64_t balance, size_t i) {
        if (within(balance)) return balance;
        throw JournalError(BalanceRangeFault(kColBalance, balance).value_or("") + "\n" + PlaceText(PlaceOf(i)) +
                           "までの残高です。この行までの金額を見直してください。");
    };
    std::vector<std::pair<size_t, int64_t>> balances, products;
    auto storedAmounts = [&](size_t i) {
        const JournalLine& l = lines_[i];
        if (l.Amount && !within(*l.Amount)) stored(i, JournalColumn::Amount, *l.Amount);
        if (l.Settlement && !within(*l.Settlement)) stored(i, JournalColumn::Settlement, *l.Settlement);
    };
    // The first line's amounts are printed and totalled though its balance
    // is the opening.
    const int64_t opening = lines_.front().Balance.value_or(0);
    if (!within(opening)) stored(0, JournalColumn::Balance, opening);
    storedAmounts(0);
    int64_t balance = opening;
    for (size_t i = 1; i < lines_.size(); ++i) {
        const JournalLine& l = lines_[i];
        storedAmounts(i);
        std::optional<int64_t> amount = l.Amount;
        if (fillEmptyAmounts && !amount && l.HasPriceAndQuantity()) {
            // 単価 x 数量 of a stored line, made here: its amount is the line's.
            const double product = *l.UnitPrice * *l.Quantity;
            if (AmountRangeFault("", product)) stored(i, JournalColumn::Amount, product);
            amount = YenAmount(*l.UnitPrice, *l.Quantity);
            products.emplace_back(i, *amount);
        }
        // Amounts within the range cannot take a balance within it past
        // what an int64_t holds.
        balance += amount.value_or(0) - l.Settlement.value_or(0);
        if (l.Balance != inRange(balance, i)) balances.emplace_back(i, balance);
    }
    std::vector<size_t> changed;
    changed.reserve(products.size() + balances.size());
    for (const auto& [i, amount] : products) {
        lines_[i].Amount = amount;
        changed.push_back(i);
    }
    for (const auto& [i, figure] : balances) {
        lines_[i].Balance = figure;
        changed.push_back(i);
    }
    std::inplace_merge(changed.begin(), changed.begin() + static_cast<std::ptrdiff_t>(products.size()), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    return changed;
}

std::string JournalBook::BalancePass(bool button, const ReadFacts* read)
{
    // The sales journal shows its working status only once there are lines.
    bool sales = words_.Side == JournalSide::Sales;
    // Lines as read, in journal order, each stored and none wholly empty
    // after the first, are neither sorted nor dropped, and the pass changes
    // only the lines whose figures it puts right: the save compares those.
    // Any other pass may change any line: its save compares them all.
    const bool asRead = read && read->inOrder && !read->emptyAfterFirst && !read->unstored && !button;
    if (!asRead) wholeList_ = true;
    if (!sales) Status(kStatusWorking);
    if (!asRead) {
        SortLines();
        DropWhollyEmptyLines();
    }
    if (lines_.empty()) return kNoCarryForwardMessage;
    if (sales) Status(kStatusWorking);
    std::vector<size_t> changed;
    {
        // A refused pass leaves the list as it was: the carry-forward put
        // into the first line goes again, so no later save writes half a
        // pass. A save that fails after it keeps the pass whole.
        const size_t count = lines_.size();
        const JournalLine first = lines_.front();
        OnFailure back([&] {
            if (lines_.size() > count) lines_.erase(lines_.begin());
            else lines_.front() = first;
            carryOfPass_.reset();
        });
        if (button) InsertCarryForward();
        // A stored amount is what the user entered, a discount included: both
        // passes keep it, and the opening pass puts 単価 x 数量 only where the
        // amount is empty.
        changed = ApplyBalances(!button);
    }
    if (asRead)
        for (size_t i : changed) Touch(i);
    // The balances stand on every line the list has, and on no other.
    figuresOfWholeList_ = true;
    Save();
    return "";
}

std::string JournalBook::CarryFault() const
{
    return StoredCarryFault(PartyLabel(words_, party_.PartyNo, party_.Name), party_.CarryForward);
}

StoredLinePlace JournalBook::PlaceOf(size_t i) const
{
    const JournalLine& l = lines_[i];
    return LinePlace(PartyLabel(words_, party_.PartyNo, party_.Name), i + 1, l.Year, l.Month, l.Day, l.Item);
}

std::string JournalBook::OpenPass()
{
    const ReadFacts read = ReadPeriod();
    // The balance button would put a 繰越金額 the books cannot hold into a
    // first line of 0: said as the journal opens, as a line's figure is.
    if (!lines_.empty() && TakesCarryForward(lines_.front()) &&
        BalanceRangeFault(kColCarryForward, party_.CarryForward))
        throw JournalError(CarryFault());
    std::string message = BalancePass(false, &read);
    AppendNewLine();
    Status(kStatusWorkDone);
    return message;
}

std::string JournalBook::CalcRunningBalance()
{
    // A party deleted elsewhere gets no balances, written or printed; the
    // carry-forward is the one the register holds now, not the one the
    // journal was opened with.
    party_.CarryForward = CheckPartyRegistered();
    carryOfPass_.reset();
    FixLineYears();
    readOthersLines_ = false;
    if (!SeesEveryStoredLine()) {
        // Another program saved since the lines were read: the user's edits
        // are saved as edits, and the balances are worked out over the lines
        // stored now, theirs included.
        Save();
        const auto before = stored_;
        SearchPeriod();
        readOthersLines_ = before != stored_;
    }
    std::string message = BalancePass(true);
    AppendNewLine();
    return message;
}

} // namespace nv
