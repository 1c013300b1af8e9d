// The item names' rules without a window: what a line stores, what it
// refuses and why, and what a failed write says.
#include "ledger/common/LedgerSchema.h"
#include "ledger/master/ItemNames.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace nv;

namespace {

// Each test gets a fresh database in its own temporary folder; `names` is built from `db`, and
// `Load` is called only after SetUp has assigned it the opened database.
struct ItemNamesTest : ::testing::Test {
    nvtest::TempDir dir;
    Database db;
    ItemNames names{db};

    void SetUp() override
    {
        const std::string path = dir.file("補助簿DB.MDB");
        CreateEmptyLedgerDatabase(path);
        db = OpenLedgerDatabase(path);
        // Two seeded names at rowids 1 and 2, so `Stored()` starts as "板|釘|" and the editor starts
        // with three lines.
        db.ExecuteScript("INSERT INTO 品名 (品名) VALUES ('板'), ('釘');");
        ASSERT_TRUE(names.Load());
    }
    std::string Stored()
    {
        std::string out;
        // Rows come back in insertion order; `std::get` expects each 品名 value to be text.
        for (const auto& row : db.Query("SELECT 品名 FROM 品名 ORDER BY _rowid_")) out += std::get<std::string>(row[0]) + "|";
        return out;
    }
};

TEST_F(ItemNamesTest, TheAppendedLineStoresItsNameWithoutTheBlanksAroundOrSaysWhyNot)
{
    const struct {
        std::string typed, said, stored;
        int lines;   // a stored name becomes a line of its own, and a fresh line follows
    } cases[] = {
        {"　鉄板 ", "", "板|釘|鉄板|", 4},
        {"   ", "", "板|釘|", 3},
        {std::string(51, 'a'), "品名は50文字以内で入力してください。", "板|釘|", 3},
        {"\U0001F600", "品名に使えない文字があります: \U0001F600", "板|釘|", 3},
        {"caf\u00E9", "品名に使えない文字があります: \u00E9", "板|釘|", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Removes anything a previous case stored beyond the two seeds, and the reload brings the
        // lines back in step with the table.
        db.Execute("DELETE FROM 品名 WHERE _rowid_ > 2");
        ASSERT_TRUE(names.Load());
        // The last line is the fresh blank one: with two stored names, LineCount is 3 and `last`
        // is 2.
        const int last = names.LineCount() - 1;
        names.Edit(last, c.typed);
        const StepOutcome stored = names.Store(last);
        EXPECT_EQ(stored.said, c.said);
        EXPECT_EQ(Stored(), c.stored);
        EXPECT_EQ(names.LineCount(), c.lines);
        // A refused line stays pending; a stored or all-blank line does not.
        EXPECT_EQ(names.Pending(), !c.said.empty());
    }
}

TEST_F(ItemNamesTest, AStoredNameIsDeletedOnlyByDelete)
{
    // A lone full-width space trims to empty, which counts as a missing name, not a delete.
    names.Edit(0, "　");
    EXPECT_EQ(names.Store(0).said, "品名を入力してください。削除は削除ボタンで行います。");
    EXPECT_TRUE(names.Pending());
    ASSERT_TRUE(names.Delete(0));
    EXPECT_EQ(Stored(), "釘|");
    EXPECT_FALSE(names.Pending());
}

TEST_F(ItemNamesTest, AFailedWriteSaysWhatAndWhichLineAndKeepsTheEdit)
{
    db.ExecuteScript("CREATE TRIGGER refuse BEFORE UPDATE ON 品名 BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    names.Edit(1, "釘2");
    const StepOutcome failed = names.Store(1);
    EXPECT_EQ(failed.kind, StepOutcome::Kind::Failed);
    // `rfind` from position 0 checks that the message begins with this prefix.
    EXPECT_EQ(failed.said.rfind("ｴﾗｰが発生しました:", 0), 0u) << failed.said;
    EXPECT_NE(failed.said.find("\nﾚｺｰﾄﾞ: 釘2"), std::string::npos) << failed.said;
    EXPECT_NE(failed.cause.find("refused"), std::string::npos) << failed.cause;
    EXPECT_EQ(names.Text(1), "釘2");
    EXPECT_TRUE(names.Pending());
    EXPECT_EQ(Stored(), "板|釘|");
}

} // namespace
