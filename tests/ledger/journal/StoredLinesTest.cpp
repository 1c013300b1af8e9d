// What a save compares its lines with: every value back exactly, each kind
// of change told apart, and what a save wrote kept after many saves.
#include "ledger/journal/StoredLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace nv;
using Difference = StoredLines::Difference;

namespace {

JournalLine Line(int64_t rowId)
{
    // Every line built here shares party 7, the date and the figures; only RowId and DataNo follow
    // the argument, so Line(5) and Line(1) differ in identity alone.
    JournalLine l;
    l.RowId = rowId, l.PartyNo = 7, l.DataNo = rowId, l.Year = 2026, l.Month = 4, l.Day = 16;
    l.Item = "品物";
    l.Quantity = 3, l.UnitPrice = 1000.5, l.Amount = 3001, l.Balance = 53001;
    return l;
}

} // namespace

TEST(StoredLines, GivesBackEveryValueAndTellsAChangedBalanceFromOtherChanges)
{
    const int64_t big = std::numeric_limits<int64_t>::max(), small = std::numeric_limits<int64_t>::min();
    // Each row edits a copy of the stored Line(5) and names what Compare must report: BalanceOnly
    // when only the balance changed or was emptied, More when any other field changed, and nullopt
    // for a RowId never stored.
    const struct {
        const char* what;
        std::function<void(JournalLine&)> change;
        std::optional<Difference> seen;
    } rows[] = {
        {"as stored", [](JournalLine&) {}, Difference::None},
        {"-0 for 0", [](JournalLine& l) { l = Line(4), l.Quantity = -0.0; }, Difference::None},
        {"balance", [](JournalLine& l) { l.Balance = 53002; }, Difference::BalanceOnly},
        {"balance emptied", [](JournalLine& l) { l.Balance.reset(); }, Difference::BalanceOnly},
        {"the least balance", [&](JournalLine& l) { l.Balance = small; }, Difference::BalanceOnly},
        {"item", [](JournalLine& l) { l.Item = "品"; }, Difference::More},
        {"item emptied", [](JournalLine& l) { l.Item.reset(); }, Difference::More},
        {"an empty item", [](JournalLine& l) { l.Item = ""; }, Difference::More},
        {"price", [](JournalLine& l) { l.UnitPrice = 1000.25; }, Difference::More},
        {"amount and balance", [&](JournalLine& l) { l.Amount = big, l.Balance = 1; }, Difference::More},
        {"mark", [](JournalLine& l) { l.DebitCredit = "借"; }, Difference::More},
        {"party", [](JournalLine& l) { l.PartyNo = 8; }, Difference::More},
        {"a row never stored", [](JournalLine& l) { l.RowId = 99; }, std::nullopt},
    };
    // A line at the limits of its fields, with an unset year, both int64 extremes, the smallest
    // positive double and raw bytes that include a NUL, must come back unchanged.
    JournalLine extreme = Line(3);
    extreme.DataNo = small, extreme.Year.reset(), extreme.Amount = big, extreme.Settlement = small;
    extreme.Quantity = -1e300, extreme.UnitPrice = std::nextafter(0.0, 1.0), extreme.Item = std::string(50, '\x81');
    extreme.DebitCredit = std::string("\0\x82", 2);
    // Stored with 0.0, so the "-0 for 0" row shows that -0.0 compares equal to it.
    JournalLine zero = Line(4);
    zero.Quantity = 0.0;
    const std::vector<JournalLine> stored = {Line(5), extreme, Line(1), zero};
    StoredLines s;
    s.Assign(stored);
    for (const JournalLine& l : stored) EXPECT_EQ(s.Line(l.RowId), l);
    // Lines are looked up by RowId whatever their stored order, and row 2 was never stored.
    EXPECT_FALSE(s.Line(2));
    for (const auto& row : rows) {
        JournalLine l = Line(5);
        row.change(l);
        EXPECT_EQ(s.Compare(l), row.seen) << row.what;
    }
}

TEST(StoredLines, HoldsWhatEachSaveWroteAfterManySaves)
{
    std::vector<JournalLine> lines;
    for (int64_t id = 1; id <= 100; ++id) lines.push_back(Line(id));
    StoredLines s;
    s.Assign(lines);
    StoredLines before = s;
    // Every save changes every line and swaps one row for another: the old
    // bytes pile up past what is kept and the store is packed again.
    for (int save = 1; save <= 5; ++save) {
        const int64_t gone = lines.front().RowId;
        lines.erase(lines.begin());
        lines.push_back(Line(1000 - save));
        // Pointers into lines, which Apply uses before lines is changed again.
        std::vector<const JournalLine*> written;
        for (JournalLine& l : lines) l.Balance = *l.Balance + save, written.push_back(&l);
        // Each save removes the oldest row and writes 100 lines, among them the new row 1000 -
        // save, each with its balance raised by save.
        s.Apply(std::vector<int64_t>{gone}, written);
        ASSERT_EQ(s.size(), lines.size());
        for (const JournalLine& l : lines) ASSERT_EQ(s.Compare(l), Difference::None) << save << " " << l.RowId;
        EXPECT_FALSE(s.Line(gone));
    }
    EXPECT_NE(before, s);
    // After five saves the applied store must equal one that was assigned the final lines
    // directly.
    before.Assign(lines);
    EXPECT_EQ(before, s);
}
