#pragma once
// Moving every supplier and customer into a new fiscal year, and copying the
// company's closing days into every party. Both work on an open ledger
// database and run inside the caller's transaction when there is one, else in
// their own: a failure leaves the database as it was.
#include "ledger/common/CompanySettings.h"
#include "ledger/common/FiscalPeriod.h"
#include "ledger/common/JournalSide.h"
#include "ledger/common/StatusText.h"
#include "platform/core/Failure.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace nv {

inline constexpr const char* kCarryLineName = "繰越金額";
inline constexpr const char* kOpeningLineName = "前期繰越金額";
inline constexpr const char* kZandakaCalcError = "繰越残高計算エラー";

// The party a failure happened on.
struct PartyRef {
    JournalSide Side = JournalSide::Purchases;
    int64_t Number = 0;
    std::string Name;
};

// A failed run: the step that failed (for a balance, "繰越残高計算エラー"),
// the party when one was being processed, and the cause.
class CarryForwardError : public Failure {
public:
    CarryForwardError(std::string step, std::string cause, std::optional<PartyRef> party = std::nullopt);

    const std::string& Step() const { return step_; }
    const std::optional<PartyRef>& Party() const { return party_; }

private:
    std::string step_;
    std::optional<PartyRef> party_;
};

// The fiscal year before the one starting on start, as the books hold it:
// from previousStart, the start in force before the move, to the day before
// start. Without a previous start before start (none known, or a start typed
// backwards) the year is start less one year (1 March for a start on 29
// February) to the day before start.
FiscalPeriod PreviousFiscalYear(const LineDate& start, const std::optional<LineDate>& previousStart = std::nullopt);

// One party's lines of the year before the settings' fiscal start, in journal
// order. Status "データ処理中", then "検索終了" (or "検索失敗" and the error).
Recordset gsOpenZenkiData(Database& db, const CompanySettings& settings, StatusBarPanels& statusBar,
                          JournalSide side, int64_t partyNo);

// The closing balance of the lines of rs: the first line's 差引残高, plus every
// later increase, less every later decrease (Null amounts add nothing). Throws
// CarryForwardError "繰越残高計算エラー" for a Null or non-whole first balance,
// no line, or a result outside the range of a Long. No row is changed.
int64_t gsZandakaCalc(JournalSide side, Recordset& rs);

// Every supplier, then every customer, in number order: 繰越金額 becomes the
// previous year's closing balance (a party without lines that year keeps its
// 繰越金額). A start moved back before previousStart takes, without lines in
// the year before it, what the year opens with, its "繰越金額" or
// "前期繰越金額" line: the 繰越金額 held then was a later year's. A new year
// without lines opens on a "繰越金額" line of it, and so does one whose first
// line books an amount (the line stays as it is, after it); a new year whose
// first line is "繰越金額" gets the computed balance there; any other opening
// is left alone. The previous year runs from previousStart (see
// PreviousFiscalYear). Returns the number of parties whose carry rewrites
// what was carried before: their 繰越金額, or on a start moved back the
// opening of that year. Throws CarryForwardError; nothing is written then.
int sCarryForward(Database& db, const CompanySettings& settings, StatusBarPanels& statusBar,
                  const std::optional<LineDate>& previousStart = std::nullopt);

// Every supplier's 〆切期日 becomes the purchase closing day, every
// customer's the sales closing day. Throws CarryForwardError; nothing is
// written then. The status bar is not written to.
void gsShimebiSet(Database& db, const CompanySettings& settings, StatusBarPanels& statusBar);

} // namespace nv
