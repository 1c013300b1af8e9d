#include "ledger/journal/JournalBook.h"

#include "engine/core/EngineLog.h"
#include "ledger/common/EntryValue.h"
#include "ledger/common/LedgerErrors.h"
#include "ledger/common/Money.h"
#include "ledger/common/PartyRegistrations.h"
#include "platform/core/Cp932.h"
#include "platform/core/OnFailure.h"
#include "platform/db/DbError.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <unordered_set>

namespace nv {

namespace {

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

std::string SlashDate(const LineDate& d)
{
    return std::to_string(d.year) + "/" + std::to_string(d.month) + "/" + std::to_string(d.day);
}

// A refused date leaves the line with the date it had: said after the
// refusal, as the grid shows it again.
std::string KeptDate(const JournalLine& before)
{
    if (!before.Month || !before.Day) return {};
    return "。日付は入力前の " + std::to_string(*before.Month) + "月" + std::to_string(*before.Day) + "日 のままです";
}

// Room in the list for the next line read. How many lines a period holds is
// not known until all are read; grown eightfold at a time rather than
// doubled, a long journal's lines are moved to a larger list about once in
// seven instead of once each, and the fresh memory each larger list first
// writes (a page fault every 4 KB) shrinks alike. Room never written takes
// no memory; past 131,072 lines the list doubles, so it never holds more
// than 131,072 lines of room beyond what doubling would.
void RoomForOneMore(std::vector<JournalLine>& lines)
{
    constexpr size_t kFirst = 256, kEightfoldBelow = size_t{1} << 17;
    const size_t have = lines.capacity();
    if (lines.size() < have) return;
    lines.reserve(have == 0 ? kFirst : have * (have < kEightfoldBelow ? 8 : 2));
}

} // namespace

JournalBook::JournalBook(Database& db, const JournalEntry& entry, StatusBarPanels* status)
    : db_(db),
      words_(WordsOf(entry.Side)),
      party_(entry.Party),
      period_(FiscalPeriod::From(entry.Settings)),
      status_(status)
{
    const std::string table = Quoted(words_.LineTable);
    std::string cols, sets, marks;
    for (const std::string& n : LineColumnNames(words_)) {
        cols += (cols.empty() ? "" : ", ") + Quoted(n);
        sets += (sets.empty() ? "" : ", ") + Quoted(n) + " = ?";
        marks += ", ?";
    }
    sql_.row = "SELECT " + cols + " FROM " + table + " WHERE _rowid_ = ?";
    const SqlCondition inPeriod = PeriodCondition(period_);
    sql_.periodRows = "SELECT _rowid_, " + cols + " FROM " + table + " WHERE " + Quoted(words_.PartyNo) + " = ? AND " +
                      inPeriod.Sql;
    sql_.periodLines = sql_.periodRows + " ORDER BY " + kJournalOrderSql;
    sql_.periodParams = inPeriod.Params;
    sql_.periodParams.insert(sql_.periodParams.begin(), DbValue(party_.PartyNo));
    sql_.update = "UPDATE " + table + " SET " + sets + " WHERE _rowid_ = ?";
    sql_.updateBalance = "UPDATE " + table + " SET " + Quoted(kColBalance) + " = ? WHERE _rowid_ = ?";
    sql_.insert = "INSERT INTO " + table + " (_rowid_, " + cols + ") VALUES (?" + marks + ")";
    sql_.remove = "DELETE FROM " + table + " WHERE _rowid_ = ?";
    sql_.party = "SELECT " + Quoted(kColCarryForward) + " FROM " + Quoted(words_.PartyTable) + " WHERE " +
                 Quoted(words_.PartyNo) + " = ?";
    sql_.lowest = "SELECT min(_rowid_) FROM " + table;
    sql_.highest = "SELECT max(_rowid_) FROM " + table;
}

void JournalBook::Status(const char* text)
{
    if (status_) gsStatusText(*status_, text);
}

void JournalBook::SearchPeriod()
{
    ReadPeriod();
}

JournalBook::ReadFacts JournalBook::ReadPeriod()
{
    Status(kStatusWorking);
    lines_.clear();
    stored_.clear();
    wholeList_ = false;
    touched_.clear();
    removed_.clear();
    newLine_.reset();
    copiedDay_.reset();
    seesAll_ = false;
    figuresOfWholeList_ = false;
    // A list that could not be read is shown as none, never as part of one.
    ReadFacts facts;
    OnFailure emptied([this] {
        lines_.clear();
        stored_.clear();
        Status(kStatusSearchFailed);
    });
    try {
        // Taken before the rows are read: a change committed in between
        // shows as a different stamp at the save.
        stamp_ = db_.Changes();
        // The registration the journal stands on is the one of its first
        // read: every save and balance pass after it is for that party.
        if (!registration_) registration_ = PartyRegistration(db_, words_, party_.PartyNo);
        // Each row goes straight from the statement into its line, checked
        // against the line before it while both are still in the cache.
        std::vector<JournalLine> lines;
        db_.ReadRows(sql_.periodLines, sql_.periodParams, [&](const RowReader& row) {
            RoomForOneMore(lines);
            const JournalLine& l = lines.emplace_back(LineFromRow(row));
            if (l.RowId == 0) facts.unstored = true;
            if (lines.size() < 2) return;
            if (JournalOrderLess(l, lines[lines.size() - 2])) facts.inOrder = false;
            if (l.IsWhollyEmpty()) facts.emptyAfterFirst = true;
        });
        stored_.Assign(lines);
        lines_ = std::move(lines);
        seesAll_ = true;
    } catch (const std::exception& e) {
        LogLine("Journal", LogText(e));
        throw JournalError(std::string(kStatusSearchFailed) + ": " + e.what());
    }
    Status(kStatusSearchDone);
    return facts;
}

JournalLine& JournalBook::LineAt(size_t index, bool& isNew)
{
    isNew = index == lines_.size() && newLine_;
    if (isNew) return *newLine_;
    if (index >= lines_.size()) throw JournalError("行がありません (" + std::to_string(index + 1) + "行目)");
    return lines_[index];
}

void JournalBook::CheckDate(const JournalLine& l, JournalColumn column, const JournalLine& before) const
{
    const std::string kept = KeptDate(before);
    const char* name = ColumnName(words_, column);
    if (!l.Year || !l.Month || !l.Day) throw JournalError(std::string(name) + ": 日付を入力してください" + kept);
    LineDate d{static_cast<int>(*l.Year), static_cast<int>(*l.Month), static_cast<int>(*l.Day)};
    // The year is said too: 2月29日 is a date in one year and not the next.
    if (*l.Month < 1 || *l.Month > 12 || *l.Day < 1 || *l.Day > 31 || !IsCalendarDate(d))
        throw JournalError(std::to_string(*l.Year) + "年" + std::to_string(*l.Month) + "月" + std::to_string(*l.Day) +
                           "日 は日付ではありません" + kept);
    if (!period_.Contains(d))
        throw JournalError(std::string(name) + ": 会計期間 (" + SlashDate(period_.Start) + "～" +
                           SlashDate(period_.End) + ") の外の日付です (" + SlashDate(d) + ")" + kept);
}

void JournalBook::CheckAmounts(const JournalLine& l) const
{
    const std::pair<JournalColumn, const std::optional<int64_t>*> amounts[] = {
        {JournalColumn::Amount, &l.Amount}, {JournalColumn::Settlement, &l.Settlement}};
    for (const auto& [column, value] : amounts)
        if (*value)
            if (std::optional<std::string> fault = AmountRangeFault(ColumnName(words_, column), **value))
                throw JournalError(*fault);
}

void JournalBook::SetCell(size_t index, JournalColumn column, std::string_view text)
{
    bool isNew = false;
    JournalLine& target = LineAt(index, isNew);
    JournalLine l = target;
    const std::string name = ColumnName(words_, column);
    bool empty = IsBlankText(text);
    auto number = [&]() -> std::optional<double> {
        if (empty) return std::nullopt;
        std::optional<double> n = ParseNumberText(text);
        if (!n) throw JournalError(name + ": 数値を入力してください (" + std::string(text) + ")");
        return n;
    };
    // An amount (or a balance) is refused with its figure when the balances
    // could not hold it, before it is rounded into a line.
    auto amount = [&](std::optional<double> n, JournalColumn of) -> std::optional<int64_t> {
        if (!n) return std::nullopt;
        if (std::optional<std::string> fault = AmountRangeFault(ColumnName(words_, of), *n)) throw JournalError(*fault);
        return YenAmount(*n, 1.0);
    };
    auto whole = [&]() -> std::optional<int64_t> {
        std::optional<double> n = number();
        if (n && (*n != std::floor(*n) || std::fabs(*n) > 9.0e15))
            throw JournalError(name + ": 整数を入力してください (" + std::string(text) + ")");
        return n ? std::optional<int64_t>(static_cast<int64_t>(*n)) : std::nullopt;
    };
    auto shortText = [&](size_t width) -> std::optional<std::string> {
        if (text.empty()) return std::nullopt;
        if (Utf8CharCount(text) > width)
            throw JournalError(name + ": " + std::to_string(width) + "文字以内で入力してください");
        if (!Utf8ToCp932(text)) throw JournalError(name + ": 使用できない文字が含まれています");
        return std::string(text);
    };

    switch (column) {
    case JournalColumn::PartyNo:
        throw JournalError(name + ": 変更できません");
    case JournalColumn::DataNo:
        l.DataNo = whole();
        break;
    case JournalColumn::Year: {
        std::optional<int64_t> y = whole();
        if (y && l.Month && l.Day && *y == period_.YearOf(static_cast<int>(*l.Month), static_cast<int>(*l.Day)))
            break;
        throw JournalError(name + ": 年は月と日から決まります");
    }
    case JournalColumn::Month:
    case JournalColumn::Day: {
        std::optional<int64_t> v = whole();
        if (!v) throw JournalError(name + ": 日付を入力してください" + KeptDate(target));
        (column == JournalColumn::Month ? l.Month : l.Day) = v;
        const bool copied = copiedDay_ && l.DataNo == copiedDay_;
        if (column == JournalColumn::Month && copied && l.Day && *v >= 1 && *v <= 12) {
            // After 5/31 the month 6 is not refused for a 31st nobody typed:
            // the copied day stops at the month's last.
            const int month = static_cast<int>(*v);
            const int days = gfTsuki(month, period_.YearOf(month, 1));
            l.Day = std::min<int64_t>(*l.Day, days);
        }
        if (l.Month && l.Day && *l.Month >= 1 && *l.Month <= 12)
            l.Year = period_.YearOf(static_cast<int>(*l.Month), static_cast<int>(std::clamp<int64_t>(*l.Day, 0, 99)));
        if (isNew && copied && offered_) {
            // A date refused on the new line before its day was typed takes
            // back the month typed too: kept with the copied day, it would
            // make a date nobody typed.
            OnFailure back([&] {
                *newLine_ = *offered_;
                copiedDay_ = offered_->DataNo;
            });
            CheckDate(l, column, *offered_);
        } else {
            CheckDate(l, column, target);
        }
        if (column == JournalColumn::Day && copied) copiedDay_.reset();
        break;
    }
    case JournalColumn::Item:
        l.Item = shortText(kItemWidth);
        break;
    case JournalColumn::Quantity:
    case JournalColumn::UnitPrice:
        (column == JournalColumn::Quantity ? l.Quantity : l.UnitPrice) = number();
        if (l.HasPriceAndQuantity()) l.Amount = amount(*l.UnitPrice * *l.Quantity, JournalColumn::Amount);
        break;
    case JournalColumn::Amount:
        l.Amount = amount(number(), column);
        break;
    case JournalColumn::Settlement:
        l.Settlement = amount(number(), column);
        break;
    case JournalColumn::DebitCredit:
        l.DebitCredit = shortText(kDebitCreditWidth);
        break;
    case JournalColumn::Balance:
        l.Balance = amount(number(), column);
        break;
    }
    // A line holding an amount past the range (from an older book) takes
    // no edit but the one that brings it back: saved, it would hold it.
    CheckAmounts(l);
    if (l == target && !isNew) return;
    target = std::move(l);
    // The new line is stored only once it holds something besides its date.
    if (isNew && target.IsWhollyEmpty()) return;
    if (isNew) {
        lines_.push_back(std::move(*newLine_));
        newLine_.reset();
        index = lines_.size() - 1;
    }
    Touch(index);
}

void JournalBook::DeleteLine(size_t index)
{
    bool isNew = false;
    const JournalLine& line = LineAt(index, isNew);
    if (isNew) {
        newLine_.reset();
        return;
    }
    if (!wholeList_) {
        if (line.RowId != 0) removed_.push_back(line.RowId);
        std::erase(touched_, index);
        for (size_t& t : touched_)
            if (t > index) --t;
    }
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
}

void JournalBook::AppendNewLine()
{
    JournalLine l;
    l.PartyNo = party_.PartyNo;
    l.Month = period_.Start.month;
    l.Day = period_.Start.day;
    if (!lines_.empty() && lines_.back().Month && lines_.back().Day) {
        l.Month = lines_.back().Month;
        l.Day = lines_.back().Day;
    }
    l.Year = period_.YearOf(static_cast<int>(*l.Month), static_cast<int>(*l.Day));
    int64_t greatest = 0;
    for (const JournalLine& x : lines_) greatest = std::max(greatest, x.DataNo.value_or(0));
    l.DataNo = greatest + 1;
    copiedDay_ = l.DataNo;
    offered_ = l;
    newLine_ = std::move(l);
}

bool JournalBook::EnterOnBalanceCell(size_t index)
{
    if (index + 1 < lines_.size()) return false;
    if (!newLine_) AppendNewLine();
    return true;
}

void JournalBook::FixLineYears()
{
    for (size_t i = 0; i < lines_.size(); ++i) {
        JournalLine& l = lines_[i];
        if (!l.Month || !l.Day) continue;
        int month = static_cast<int>(*l.Month), day = static_cast<int>(*l.Day);
        // Within twelve months a month and day fall inside once; a longer year
        // holds some twice, and a line already inside keeps its year.
        bool inside = l.Year && *l.Year >= 100 && *l.Year <= 9999 &&
                      period_.Contains({static_cast<int>(*l.Year), month, day});
        if (inside) continue;
        l.Year = period_.YearOf(month, day);
        Touch(i);
    }
}

void JournalBook::Touch(size_t index)
{
    if (!wholeList_) touched_.push_back(index);
}

bool JournalBook::Dirty() const
{
    if (!wholeList_) {
        if (!removed_.empty()) return true;
        for (size_t i : touched_)
            if (stored_.Compare(lines_[i]) != StoredLines::Difference::None) return true;
        return false;
    }
    if (lines_.size() != stored_.size()) return true;
    for (const JournalLine& l : lines_)
        if (stored_.Compare(l) != StoredLines::Difference::None) return true;
    return false;
}

void JournalBook::Compare(size_t i, Pending& p) const
{
    const JournalLine& l = lines_[i];
    if (l.RowId == 0) {
        p.inserts.push_back(i);
        return;
    }
    const std::optional<StoredLines::Difference> d = stored_.Compare(l);
    // Every row id came from the load or a save, so one not loaded means
    // the list is wrong: refuse rather than write over an unknown row.
    if (!d) throw JournalError("行の番号が読み込んだ行にありません (" + std::to_string(l.RowId) + ")");
    if (*d == StoredLines::Difference::None) return;
    p.updates.emplace_back(i, *d == StoredLines::Difference::BalanceOnly);
}

JournalBook::Pending JournalBook::Diff() const
{
    Pending p;
    size_t kept = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i && p.sorted && JournalOrderLess(lines_[i], lines_[i - 1])) p.sorted = false;
        Compare(i, p);
        if (lines_[i].RowId != 0) ++kept;
    }
    if (kept < stored_.size()) {
        std::unordered_set<int64_t> ids;
        ids.reserve(kept);
        for (const JournalLine& l : lines_)
            if (l.RowId != 0) ids.insert(l.RowId);
        stored_.ForEachRowId([&](int64_t id) {
            if (!ids.count(id)) p.deletes.push_back(id);
        });
    }
    return p;
}

JournalBook::Pending JournalBook::TouchedDiff()
{
    std::sort(touched_.begin(), touched_.end());
    touched_.erase(std::unique(touched_.begin(), touched_.end()), touched_.end());
    Pending p;
    for (size_t i : touched_) {
        // Only a touched line can have left its place.
        if ((i > 0 && JournalOrderLess(lines_[i], lines_[i - 1])) ||
            (i + 1 < lines_.size() && JournalOrderLess(lines_[i + 1], lines_[i])))
            p.sorted = false;
        Compare(i, p);
    }
    p.deletes = removed_;
    return p;
}

int64_t JournalBook::CheckPartyRegistered()
{
    std::vector<std::vector<DbValue>> rows;
    int64_t registration = 0;
    try {
        rows = db_.Query(sql_.party, {party_.PartyNo});
        if (!rows.empty()) registration = PartyRegistration(db_, words_, party_.PartyNo);
    } catch (const DbError& e) {
        LogLine("Journal", LogText(e));
        if (e.IsBusy()) throw JournalError(kBusyMessage);
        throw JournalError(std::string(words_.PartyTable) + "を読めませんでした: " + e.what());
    }
    if (!rows.empty() && registration == registration_.value_or(0)) return IntegerOf(rows[0][0]).value_or(0);
    const std::string who = PartyLabel(words_, party_.PartyNo, party_.Name);
    if (rows.empty()) throw JournalError(who + " は他の画面で削除されました。この画面の入力は保存できません。");
    throw JournalError(who + " は他の画面で削除され、その番号で新しく登録されました。この画面の入力は保存できません。");
}

bool JournalBook::SeesEveryStoredLine()
{
    return seesAll_ && db_.Changes() == stamp_;
}

void JournalBook::CheckStoredRow(int64_t rowId)
{
    const std::optional<JournalLine> was = stored_.Line(rowId);
    std::vector<std::vector<DbValue>> now = db_.Query(sql_.row, {rowId});
    if (!was || now.size() != 1 || now[0] != LineValues(*was))
        throw JournalError(kChangedElsewhereMessage);
}

void JournalBook::CheckPeriodRows()
{
    // Every line the figures stand on still as it was, and none the list
    // never had: the period query would read back what was balanced.
    size_t seen = 0;
    for (auto& row : db_.Query(sql_.periodRows, sql_.periodParams)) {
        const std::optional<JournalLine> was = stored_.Line(std::get<int64_t>(row[0]));
        row.erase(row.begin());
        if (!was || row != LineValues(*was)) throw JournalError(kChangedElsewhereMessage);
        ++seen;
    }
    if (seen != stored_.size()) throw JournalError(kChangedElsewhereMessage);
}

void JournalBook::CheckStoredRows(const Pending& p)
{
    // Something was committed since the list was read or saved.
    if (figuresOfWholeList_) {
        CheckPeriodRows();
        seesAll_ = true;
        return;
    }
    // An edit stands on its own rows alone, whatever else was committed: it
    // costs what it writes, and the list may now miss a line stored since.
    for (const auto& u : p.updates) CheckStoredRow(lines_[u.first].RowId);
    for (int64_t id : p.deletes) CheckStoredRow(id);
    seesAll_ = false;
}

std::vector<int64_t> JournalBook::NewRowIds(const std::vector<size_t>& inserts)
{
    // The period query orders lines alike in date and データ数 by row id: a
    // new line placed before a stored one of its place takes an id below
    // every row, any other one above every row.
    std::vector<bool> low(inserts.size());
    size_t lows = 0;
    for (size_t k = 0; k < inserts.size(); ++k) {
        for (size_t i = inserts[k] + 1; i < lines_.size() && SameJournalPlace(lines_[i], lines_[inserts[k]]); ++i) {
            if (lines_[i].RowId != 0) {
                low[k] = true;
                ++lows;
                break;
            }
        }
    }
    std::vector<int64_t> ids(inserts.size());
    int64_t below = 0, above = 0;
    if (lows) {
        const int64_t lowest = IntegerOf(db_.QueryValue(sql_.lowest)).value_or(0);
        below = std::min<int64_t>(lowest, 0) - static_cast<int64_t>(lows);
    }
    if (lows < inserts.size()) above = IntegerOf(db_.QueryValue(sql_.highest)).value_or(0);
    if (below > 0 || above > INT64_MAX - static_cast<int64_t>(inserts.size()) || below < INT64_MIN + 1)
        throw JournalError("行番号が上限に達しました");
    for (size_t k = 0; k < inserts.size(); ++k) ids[k] = low[k] ? below++ : ++above;
    return ids;
}

bool JournalBook::Save()
{
    // A read-only database keeps what it holds: balances worked out for the
    // screen are shown, not written.
    if (db_.IsReadOnly()) return false;
    Pending p = wholeList_ ? Diff() : TouchedDiff();
    if (p.Empty()) {
        // Nothing differs from the stored rows, so tracking starts afresh.
        wholeList_ = false;
        figuresOfWholeList_ = false;
        touched_.clear();
        return false;
    }
    if (!p.sorted) {
        // Sorting moves lines to new indexes, which touched_ no longer
        // names: every line is compared instead.
        std::stable_sort(lines_.begin(), lines_.end(), JournalOrderLess);
        wholeList_ = true;
        touched_.clear();
        removed_.clear();
        p = Diff();
    }
    std::vector<int64_t> ids;
    try {
        Transaction t(db_);
        // Lines of a party that is gone would pass to the next party given
        // its number; balances from a carry since changed would not add up.
        const int64_t carry = CheckPartyRegistered();
        if (figuresOfWholeList_ && carryOfPass_ && *carryOfPass_ != carry)
            throw JournalError(kChangedElsewhereMessage);
        if (db_.Changes() != stamp_) CheckStoredRows(p);
        // A row gone or changed under a write is another connection's doing
        // that the stamp would have shown; refused all the same.
        auto one = [](int changed) {
            if (changed != 1) throw JournalError(kChangedElsewhereMessage);
        };
        for (int64_t id : p.deletes) one(db_.Execute(sql_.remove, {id}));
        for (const auto& [i, balanceOnly] : p.updates) {
            const JournalLine& l = lines_[i];
            if (balanceOnly) {
                one(db_.Execute(sql_.updateBalance, {l.Balance ? DbValue(*l.Balance) : DbValue(DbNull), l.RowId}));
            } else {
                std::vector<DbValue> v = LineValues(l);
                v.emplace_back(l.RowId);
                one(db_.Execute(sql_.update, v));
            }
        }
        ids = NewRowIds(p.inserts);
        for (size_t k = 0; k < p.inserts.size(); ++k) {
            std::vector<DbValue> v = LineValues(lines_[p.inserts[k]]);
            v.insert(v.begin(), DbValue(ids[k]));
            db_.Execute(sql_.insert, v);
        }
        // Taken inside the transaction: no other connection can commit
        // before ours.
        Database::ChangeStamp stamp = db_.Changes();
        t.Commit();
        stamp_ = stamp;
    } catch (const JournalError&) {
        throw;
    } catch (const DbError& e) {
        LogLine("Journal", LogText(e));
        if (e.IsBusy()) throw JournalError(kBusyMessage);
        throw JournalError(std::string("保存できませんでした: ") + e.what());
    }
    std::vector<const JournalLine*> written;
    written.reserve(p.updates.size() + p.inserts.size());
    for (const auto& u : p.updates) written.push_back(&lines_[u.first]);
    for (size_t k = 0; k < p.inserts.size(); ++k) {
        lines_[p.inserts[k]].RowId = ids[k];
        written.push_back(&lines_[p.inserts[k]]);
    }
    stored_.Apply(p.deletes, written);
    wholeList_ = false;
    figuresOfWholeList_ = false;
    carryOfPass_.reset();
    touched_.clear();
    removed_.clear();
    return true;
}

} // namespace nv
