// The print button's steps without a window: what stops a print before the
// drawing control is made, the grid told each time the balances ran, and
// the balances a ledger prints after the fiscal start moved back and forth.
#include "FakeInkplate.h"
#include "PrintFixture.h"
#include "ledger/journal/JournalTestDb.h"
#include "ledger/journal/print/JournalPrinting.h"
#include "ledger/master/CompanyEditor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace nv;
using nvtest::JournalTestDb;

TEST(JournalPrinting, ALedgerWithNothingToPrintMakesNoControl)
{
    const char* gone = "仕入先 7 山田商店 は他の画面で削除されました。この画面の入力は保存できません。";
    const struct {
        const char* name;
        bool lines, deletedElsewhere;
        StepOutcome::Kind kind;
        std::string said;
    } cases[] = {
        {"no line", false, false, StepOutcome::Kind::Refused, kNoLinesToPrintMessage},
        {"party deleted", true, true, StepOutcome::Kind::Failed, gone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JournalTestDb t;
        t.AddParty(7, "山田商店", 1000);
        if (c.lines) t.AddLine(7, {2005, 4, 1, "前期繰越金額", {}, {}, {}, {}, 1000});
        JournalBook book(t.db, t.Entry(7, 1000));
        book.SearchPeriod();
        if (c.deletedElsewhere) OpenLedgerDatabase(t.path).Execute("DELETE FROM 仕入れ先 WHERE 仕入先No = 7");
        int reloads = 0;
        PrintFollow follow;
        follow.reload = [&] { ++reloads; };
        JournalPrinting printing(book, t.db, t.settings, false, {}, follow);
        const StepOutcome out = printing.Ledger(OutputMode::Printer);
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(out.said, c.said);
        EXPECT_EQ(reloads, 1);
        EXPECT_FALSE(printing.Control());
    }
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

namespace {

// What a customer's books say in the year in force.
struct Seen {
    int64_t carry;                  // 繰越金額 of the register
    std::string opening;            // the year's first line: 品名 and 差引残高
    std::vector<int64_t> balances;  // after 残高更新
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s)
{
    os << s.carry << " / " << s.opening << " /";
    for (int64_t b : s.balances) os << " " << b;
    return os;
}

int64_t PrintedFigure(const std::string& text)
{
    return std::stoll(text.substr(text.find_first_not_of(' ')));
}

struct YearMovesTest : nvtest::PrintProcedureTest {
    JournalTestDb t{JournalSide::Sales};
    ModuleGlobal g;
    nvtest::StatusLog bar;

    void SetUp() override
    {
        PrintProcedureTest::SetUp();
        g.AppFolderPath = t.dir.path().string() + "/";
        CompanySettings& s = g.Settings;
        s.DatabaseName = FixedText(kDefaultDatabaseName, kDatabaseNameWidth);
        s.Term = 1, s.TaxRate = 10;
        s.StartYear = 2025, s.StartMonth = 4, s.StartDay = 16;
        s.EndYear = 2026, s.EndMonth = 4, s.EndDay = 15;
        s.PurchaseClosingDay = s.SalesClosingDay = "末日";
        g.gsWriteCompany();
        t.settings = s;
        // As the register leaves them: each opening dated on the start.
        t.AddParty(1, "丘の上食堂", 0);
        t.AddLine(1, {2025, 4, 16, "前期繰越金額", {}, {}, {}, {}, 0, 0});
        t.AddLine(1, {2025, 6, 10, "ランチ", {}, {}, 10000});
        t.AddLine(1, {2026, 1, 20, "入金", {}, {}, {}, 3000});
        t.AddParty(2, "港町商店", 50000);
        t.AddLine(2, {2025, 4, 16, "前期繰越金額", {}, {}, {}, {}, 50000, 0});
        t.AddLine(2, {2025, 8, 5, "弁当", {}, {}, 20000});
        t.AddLine(2, {2026, 3, 31, "入金", {}, {}, {}, 15000});
    }

    // 自社登録 with the start year typed and 繰越の計算 (or 閉じる) pressed.
    void MoveStartTo(const char* year, bool close)
    {
        CompanyEditor editor(g, bar);
        editor.Open();
        editor.SetField(0, year);
        const StepOutcome out = close ? editor.Save() : editor.Carry();
        ASSERT_TRUE(out) << out.said << out.question;
        t.settings = g.Settings;
    }

    int64_t Carry(int64_t no)
    {
        return *IntegerOf(t.db.QueryValue("SELECT 繰越金額 FROM 売上げ先 WHERE 売上先No = ?", {no}));
    }

    // 残高更新 in the customer's journal, or its ledger printed (which runs
    // it first); the printed rows must show the balances the journal does.
    Seen Journal(int64_t no, bool print)
    {
        JournalBook book(t.db, t.Entry(no, Carry(no)));
        book.SearchPeriod();
        if (print) {
            nvtest::FakeInkplate ink;
            JournalPrinting printing(book, t.db, t.settings, false, context);
            printing.SetDrawingControl(ink.Control());
            EXPECT_TRUE(printing.Ledger(OutputMode::Printer));
            EXPECT_EQ(ink.pages.size(), 1u);
            for (size_t i = 0; i < book.Lines().size() && !ink.pages.empty(); ++i)
                EXPECT_EQ(PrintedFigure(ink.pages[0]["zandaka" + std::to_string(i + 1)]), *book.Lines()[i].Balance);
        } else {
            book.CalcRunningBalance();
        }
        if (book.Lines().empty()) return {Carry(no), "no line", {}};
        const JournalLine& first = book.Lines().front();
        return {Carry(no), first.Item.value_or("") + " " + std::to_string(first.Balance.value_or(-1)),
                nvtest::Balances(book)};
    }
};

} // namespace

// A year end, a step back to correct the year before (its ledger printed)
// and forward again, through what 自社登録's and the journal's buttons call:
// at every step each customer's 繰越金額, opening line and balances are what
// the lines give. 丘の上食堂 opened its first year at 0, 港町商店 at a
// registered 50,000; nothing was booked before 2025/4/16.
TEST_F(YearMovesTest, EveryBalanceIsWhatTheLinesGiveAfterTheStartMovesBackAndForth)
{
    const struct Step {
        const char* what;
        std::function<void()> move;
        Seen hill, harbour;
        bool print = false;
    } steps[] = {
        // 残高更新 names an opening of 0 as the carry-forward.
        {"the first year balanced", [] {}, {0, "繰越金額 0", {0, 10000, 7000}},
         {50000, "前期繰越金額 50000", {50000, 70000, 55000}}},
        {"year end to 2026/4/16", [&] { MoveStartTo("2026", true); }, {7000, "繰越金額 7000", {7000}},
         {55000, "繰越金額 55000", {55000}}},
        {"a sale and a receipt booked in 2026",
         [&] {
             t.AddLine(1, {2026, 5, 1, "ランチ", {}, {}, 2000});
             t.AddLine(2, {2026, 5, 1, "入金", {}, {}, {}, 5000});
         },
         {7000, "繰越金額 7000", {7000, 9000}}, {55000, "繰越金額 55000", {55000, 50000}}},
        {"back to 2025/4/16, the ledger printed", [&] { MoveStartTo("2025", false); },
         {0, "繰越金額 0", {0, 10000, 7000}}, {50000, "前期繰越金額 50000", {50000, 70000, 55000}}, true},
        {"forward to 2026/4/16 again", [&] { MoveStartTo("2026", false); }, {7000, "繰越金額 7000", {7000, 9000}},
         {55000, "繰越金額 55000", {55000, 50000}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.move();
        EXPECT_EQ(Journal(1, step.print), step.hill);
        EXPECT_EQ(Journal(2, step.print), step.harbour);
    }
}
