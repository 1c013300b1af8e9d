/*
 * Lays a party's journal lines out as the ledger form's field writes. A header of labels and party
 * fields is written once. Each page fills numbered row fields up to kLedgerRows, with later pages
 * giving row 1 to the amounts brought forward. Every page ends with row 32 holding the running
 * totals and the page number. LedgerPageCount gives the page count this loop produces, and
 * LedgerFigureName turns a field of a built page back into words for the refusal when a figure
 * cannot fit.
 */
#include "ledger/journal/print/LedgerPages.h"

#include "ledger/common/LedgerErrors.h"

#include <stdexcept>

namespace nv {

namespace {

// These are the nine per-row columns; a row's field is one of them followed by the row number, as
// in uriage5.
const char* const kRowFields[] = {"tsuki", "hi", "hinmei", "suuryou", "tanka", "uriage", "ukeire", "kashi", "zandaka"};

int64_t Add(int64_t a, int64_t b)
{
    int64_t r = 0;
    // Totals are checked rather than left to wrap; an overflow refuses the whole report.
    if (__builtin_add_overflow(a, b, &r)) throw AmountOverflow("合計額が大きすぎます");
    return r;
}

std::string Field(const char* prefix, int row)
{
    return prefix + std::to_string(row);
}

class PageWriter {
public:
    explicit PageWriter(ReportPage& page) : page_(page) {}
    void Put(std::string name, Variant value) { page_.Writes.push_back({std::move(name), std::move(value)}); }
    void ClearRow(int row)
    {
        // Every column of the row is blanked first. The ledger job does not clear fields between
        // pages, so a sparse line would otherwise show the previous page's values.
        for (const char* f : kRowFields) Put(Field(f, row), Variant(""));
    }

private:
    ReportPage& page_;
};

} // namespace

int LedgerPageCount(size_t lines)
{
    if (lines == 0) return 0;
    if (lines <= kLedgerRows) return 1;
    // Page one holds kLedgerRows lines and each later page one fewer, because row 1 is brought
    // forward; the division rounds up. With R rows, R+1 lines give 2 pages, 2R-1 still give 2, and
    // 2R give 3.
    return 1 + static_cast<int>((lines - kLedgerRows + kLedgerRows - 2) / (kLedgerRows - 1));
}

LedgerReport BuildLedgerReport(const SideWords& words, const std::string& printName, const PartyRecord& party,
                               const std::vector<JournalLine>& lines)
{
    LedgerReport report;
    // No lines gives no header and no pages.
    if (lines.empty()) return report;
    const bool purchases = words.Side == JournalSide::Purchases;
    auto header = [&](const char* name, Variant v) { report.Header.push_back({name, std::move(v)}); };
    header("印刷名", Variant(printName));
    // The purchases side relabels the amount and settlement headings, with the letters spaced as
    // printed.
    header("売上金額", Variant(purchases ? "仕 入 金 額" : "売 上 金 額"));
    header("受入金額", Variant(purchases ? "支 払 金 額" : "受 入 金 額"));
    header("〆切", Variant(party.ClosingDay));
    header("ＮＯ", Variant(static_cast<float>(party.PartyNo)));
    header("支払", Variant(party.PaymentDay));
    header("氏名", Variant(party.Name));
    header("住所", Variant(party.Address));
    header("請求", Variant(party.BillingDay));
    header("電話", Variant(party.Phone));
    header("郵便番号", Variant(party.PostCode));
    const JournalLine& first = lines.front();
    // The year comes from the first line only; without one the field is blanked.
    header("nen", first.Year ? NumberValue(*first.Year) : Variant(""));

    // Totals run over the whole report, not per page, so the carried row of one page equals the
    // brought-forward row of the next.
    int64_t amountTotal = 0, settlementTotal = 0, lastBalance = 0;
    int64_t previousMonth = 0;
    size_t next = 0;
    for (int pageNo = 1; next < lines.size(); ++pageNo) {
        ReportPage& page = report.Pages.emplace_back();
        PageWriter w(page);
        int row = 1;
        if (pageNo > 1) {
            // The carried row holds only the totals and the balance brought in.
            w.ClearRow(1);
            w.Put("hinmei1", Variant(kBroughtForward));
            w.Put("uriage1", NumberValue(amountTotal));
            w.Put("ukeire1", NumberValue(settlementTotal));
            w.Put("zandaka1", NumberValue(lastBalance));
            row = 2;
        }
        for (; row <= kLedgerRows && next < lines.size(); ++row, ++next) {
            const JournalLine& l = lines[next];
            w.ClearRow(row);
            int64_t month = l.Month.value_or(0);
            // A month is shown when it differs from the line above, and always on row 2. A missing
            // month compares as 0 and prints nothing.
            if (row == 2 || month != previousMonth) {
                if (l.Month) w.Put(Field("tsuki", row), NumberValue(*l.Month));
            }
            previousMonth = month;
            if (l.Day) w.Put(Field("hi", row), NumberValue(*l.Day));
            if (l.Item) w.Put(Field("hinmei", row), Variant(*l.Item));
            if (l.Quantity) w.Put(Field("suuryou", row), Variant(*l.Quantity));
            if (l.UnitPrice) w.Put(Field("tanka", row), Variant(*l.UnitPrice));
            if (l.Amount) w.Put(Field("uriage", row), NumberValue(*l.Amount));
            if (l.Settlement) w.Put(Field("ukeire", row), NumberValue(*l.Settlement));
            if (l.DebitCredit && !l.DebitCredit->empty()) w.Put(Field("kashi", row), Variant(*l.DebitCredit));
            if (l.Balance) {
                w.Put(Field("zandaka", row), Variant(StrForm(*l.Balance)));
                // The carried balance is that of the last line that had one; lines without a
                // balance leave it unchanged.
                lastBalance = *l.Balance;
            }
            // Missing amounts add 0, and Add throws once a total leaves the 64-bit range.
            amountTotal = Add(amountTotal, l.Amount.value_or(0));
            settlementTotal = Add(settlementTotal, l.Settlement.value_or(0));
        }
        // Rows past the last line are blanked, so every row field of the page is written.
        for (; row <= kLedgerRows; ++row) w.ClearRow(row);
        // Row 32 carries the totals and the balance as of this page's last line.
        w.Put("hinmei32", Variant(kCarriedForward));
        w.Put("uriage32", NumberValue(amountTotal));
        w.Put("ukeire32", NumberValue(settlementTotal));
        w.Put("zandaka32", NumberValue(lastBalance));
        w.Put("ページ", PageNumberValue(pageNo));
    }
    return report;
}

std::string LedgerFigureName(const SideWords& words, const PartyRecord& party, const ReportPage& page,
                             const std::string& field)
{
    const size_t digit = field.find_first_of("0123456789");
    // Splits at the first digit: "uriage12" gives prefix "uriage" and row "12", and a field with
    // no digit has an empty row.
    const std::string prefix = field.substr(0, digit), row = digit == std::string::npos ? "" : field.substr(digit);
    // Unknown prefixes fall back to the field's own name as the cell.
    const std::string cell = prefix == "uriage"    ? words.Amount
                             : prefix == "ukeire"  ? words.Settlement
                             : prefix == "suuryou" ? "数量"
                             : prefix == "tanka"   ? "単価"
                             : prefix == "zandaka" ? kColBalance
                                                   : field.c_str();
    std::string name = party.Name;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // Joins the caption, party-number word, number, trimmed name, page, row and cell with the
    // page's figure written with separators, for the refusal message.
    return std::string(words.Caption) + " " + words.PartyNo + " " + std::to_string(party.PartyNo) + " " + name +
           " の " + PageText(page, "ページ") + "頁 " + row + "行目 " + cell + " " +
           SeparatedFigure(PageText(page, field));
}

} // namespace nv
