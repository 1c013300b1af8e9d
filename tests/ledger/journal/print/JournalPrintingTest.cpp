// The print button's steps without a window: what stops a print before the
// drawing control is made, and the grid told each time the balances ran.
#include "ledger/journal/JournalTestDb.h"
#include "ledger/journal/print/JournalPrinting.h"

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
