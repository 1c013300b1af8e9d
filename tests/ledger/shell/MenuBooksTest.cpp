// The menu's work on the books without its window: the first start's
// question and what the answer makes, a folder that cannot be used said
// once, the same finding about the books not said twice, the books' name
// kept to its field, and the backup at the exit.
#include "ledger/common/LedgerSchema.h"
#include "ledger/shell/MenuBooks.h"
#include "platform/db/Database.h"
#include "support/TempDir.h"
#include "support/WriteFaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using namespace nv;
namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary home, and folder is its books subfolder with the trailing slash
// MenuBooks takes. EnterFolder changes the process's working folder, so cwd is kept here and put
// back in TearDown; without that, later tests would run inside a temporary folder that has already
// been removed.
struct MenuBooksTest : ::testing::Test {
    nvtest::TempDir home;
    fs::path cwd = fs::current_path();
    std::string folder = home.file("books") + "/";

    void TearDown() override { fs::current_path(cwd); }
};

TEST_F(MenuBooksTest, AFirstStartAsksBeforeMakingTheBooks)
{
    // Both answers run in one test. The folder is removed at the top of each round, so the second
    // round is a first start again rather than finding the first round's books.
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        fs::remove_all(folder);
        MenuBooks books(folder);
        ASSERT_TRUE(books.EnterFolder());
        // EnterFolder makes the folder and enters it. The working folder is compared without the
        // trailing slash the folder string carries.
        EXPECT_EQ(fs::current_path(), fs::path(home.file("books")));
        // Called with no answer, CreateDatabase only returns the question. The question names the
        // folder without its trailing slash.
        EXPECT_EQ(books.CreateDatabase().question,
                  "補助簿DBが作成されていません。初めて補助簿を使用するには補助簿DBが必要です。補助簿DBを作成しますか。"
                  "\n\n作成するフォルダ: " + home.file("books"));
        // Either answer is a success that says nothing; only yes leaves the database file behind.
        const StepOutcome made = books.CreateDatabase(yes);
        EXPECT_TRUE(made && made.said.empty());
        EXPECT_EQ(fs::exists(folder + kDefaultDatabaseName), yes);
        // Settings are made and read whatever the answer, so the books' absence shows only in
        // RegistersOff: empty when the file exists, otherwise the missing file's full path.
        EXPECT_TRUE(books.CreateSettings({2024, 5, 1}));
        EXPECT_TRUE(books.ReadSettings().empty());
        EXPECT_TRUE(books.SettingsRead());
        EXPECT_EQ(books.RegistersOff(), yes ? "" : "補助簿DBがありません: " + folder + kDefaultDatabaseName);
    }
}

// Nothing can be made where the books belong: the first step that finds it
// says why, and no step after it says it again.
TEST_F(MenuBooksTest, AFolderThatCannotBeUsedIsSaidOnce)
{
    const std::string file = home.file("file");
    // An ordinary file at this path makes file + "/" a folder that can never be entered.
    nvtest::WriteFileBytes(file, "");
    nvtest::ReadOnlyFolder readOnly(home.file("books"));
    const struct {
        std::string folder;
        std::string said;
    } cases[] = {
        {file + "/", "データフォルダを使用できません: " + file + "/\n"},
        {folder, folder + kDefaultDatabaseName + " を作成できません: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // The read-only case is skipped where ReadOnlyFolder could not make the folder refuse
        // writes for this account, since then every step would succeed and nothing would be said.
        if (c.folder == folder && !readOnly.Usable()) continue;
        MenuBooks books(c.folder);
        std::vector<std::string> said;
        // The steps run in the menu's order. Across all four, including each outcome ReadSettings
        // returns, exactly one message may appear; RegistersOff still carries a reason afterwards.
        for (const StepOutcome& out : {books.EnterFolder(), books.CreateDatabase(true), books.CreateSettings({2024, 5, 1})})
            if (!out.said.empty()) said.push_back(out.said);
        for (const StepOutcome& out : books.ReadSettings()) said.push_back(out.said);
        ASSERT_EQ(said.size(), 1u);
        // Only the start is fixed; the rest is the system's reason, which differs between the two
        // cases.
        EXPECT_TRUE(said[0].starts_with(c.said)) << said[0];
        EXPECT_FALSE(books.RegistersOff().empty());
    }
}

// Books that cannot be used are said as the menu first looks, named, and
// stay the registers' reason; looking again says nothing new.
TEST_F(MenuBooksTest, BooksThatCannotBeOpenedAreSaidOnce)
{
    const std::string db = folder + kDefaultDatabaseName;
    const std::pair<const char*, std::string> cases[] = {
        {"folder", "補助簿DBを開けません: " + db + ": フォルダです"},
        {"ALTER TABLE 仕入れデータ DROP COLUMN 差引残高", "補助簿DBの形式が違います: 仕入れデータ に 差引残高 がありません\n" + db},
    };
    for (const auto& [what, said] : cases) {
        SCOPED_TRACE(what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The first case puts a folder where the database file belongs. The second makes a proper
        // ledger and then drops a column with the given script, so the file opens but has the
        // wrong shape.
        if (std::string(what) == "folder") fs::create_directory(db);
        else CreateEmptyLedgerDatabase(db), Database::Open(db).ExecuteScript(what);
        MenuBooks books(folder);
        // Settings are independent of the books, so making them succeeds even with unusable books
        // beside them.
        ASSERT_TRUE(books.CreateSettings({2024, 5, 1}));
        // The first check reports the fault as a warning. ReadSettings adds nothing, a second
        // check is silent, and the same text stays as the registers' reason.
        const StepOutcome first = books.CheckDatabase();
        EXPECT_EQ(first.said, said);
        EXPECT_EQ(first.tone, StepOutcome::Tone::Warning);
        EXPECT_TRUE(books.ReadSettings().empty());
        EXPECT_EQ(books.CheckDatabase().said, "");
        EXPECT_EQ(books.RegistersOff(), said);
    }
}

TEST_F(MenuBooksTest, TheBooksNameIsKeptToItsField)
{
    const std::string fifty(50, 'a');
    const struct {
        std::string name;
        bool taken;
    } cases[] = {{fifty, true}, {"帳簿" + std::string(48, 'b') + "   ", true}, {fifty + "a", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuBooks books(folder);
        const StepOutcome out = books.ChooseBooks(c.name);
        EXPECT_EQ(bool(out), c.taken);
        EXPECT_EQ(out.said, c.taken ? "" : "補助簿DBの名前は50文字までです: " + c.name);
        // The proposal is the chosen name up to its first space, or the default name when refused,
        // followed by the date as month-day-year: {2024, 12, 8} gives 12-08-2024. A name with no
        // space has npos from find, so substr keeps all of it.
        EXPECT_EQ(books.ProposedBackup({2024, 12, 8}),
                  folder + (c.taken ? c.name.substr(0, c.name.find(' ')) : kDefaultDatabaseName) + "バックアップ12-08-2024.MDB");
    }
}

TEST_F(MenuBooksTest, TheExitOffersACopyOfTheBooks)
{
    // OfferBackup is static and needs no books to ask its question.
    EXPECT_EQ(MenuBooks::OfferBackup().question, "お疲れ様でした。補助簿DBのバックアップを作成しますか？");
    fs::create_directories(folder);
    CreateEmptyLedgerDatabase(folder + kDefaultDatabaseName);
    // A row is written so the copy can be checked by its content, not just by its existence.
    Database::Open(folder + kDefaultDatabaseName).ExecuteScript("INSERT INTO 品名 (品名) VALUES ('鋼材')");
    const MenuBooks books(folder);
    const struct {
        std::string chosen;
        bool copied;
    } cases[] = {{home.file("copy.MDB"), true}, {home.file("missing/copy.MDB"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const StepOutcome out = books.Backup(c.chosen);
        EXPECT_EQ(bool(out), c.copied) << out.said;
        EXPECT_EQ(out.said.empty(), c.copied);
        // The tone is Warning whether or not the copy succeeded.
        EXPECT_EQ(out.tone, StepOutcome::Tone::Warning);
        if (c.copied) {
            const auto rows = Database::Open(c.chosen).Query("SELECT 品名 FROM 品名");
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(TextOf(rows[0][0]).value_or(""), "鋼材");
        }
    }
}

} // namespace
