// The backup's rules without a window: what the menu's exit and 自社登録's
// 複写 run once the person has chosen the file.
#include "ledger/common/BooksBackup.h"
#include "ledger/common/CompanySettings.h"
#include "ledger/common/LedgerSchema.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace nv;

TEST(BooksBackup, TheProposedNameKeepsTheBooksOwnNameAndTheDay)
{
    // Each row pairs a books name with the name proposed for the day 2024, 12, 8, which comes out
    // as 12-08-2024; only the file name part is kept, so "sub/帳簿.db" loses its folder.
    const struct { const char* books; const char* proposed; } rows[] = {
        {"補助簿DB.MDB", "補助簿DB.MDBバックアップ12-08-2024.MDB"},
        {"sub/帳簿.db", "帳簿.dbバックアップ12-08-2024.MDB"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(BooksBackup("/data/", FixedText(r.books, kDatabaseNameWidth)).ProposedName(2024, 12, 8), r.proposed);
}

TEST(BooksBackup, TheBackupCopiesTheBooksOrSaysWhyNot)
{
    nvtest::TempDir dir;
    const std::string folder = dir.path().string() + "/";
    CreateEmptyLedgerDatabase(folder + "補助簿DB.MDB");
    Database::Open(folder + "補助簿DB.MDB").Execute("INSERT INTO \"品名\" (\"品名\") VALUES ('鉄板')");
    // A directory under this name makes the copy fail at its target, for the last row below.
    std::filesystem::create_directory(folder + "taken.MDB");
    // Rows cover an empty choice, which gets the undated proposed name, then a chosen name, the
    // books themselves as target, books that do not exist, and a target taken by a folder.
    const struct { const char* books; const char* chosen; const char* made; const char* said; } rows[] = {
        {"補助簿DB.MDB", "", "補助簿DB.MDBバックアップ.MDB", ""},
        {"補助簿DB.MDB", "控え.MDB", "控え.MDB", ""},
        {"補助簿DB.MDB", "補助簿DB.MDB", nullptr, "補助簿DBそのものにはバックアップできません: "},
        {"ない.MDB", "控え2.MDB", nullptr, "補助簿DBがありません: "},
        {"補助簿DB.MDB", "taken.MDB", nullptr, "バックアップを作成できません: "},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.chosen);
        const StepOutcome out = BooksBackup(folder, FixedText(r.books, kDatabaseNameWidth)).Backup(r.chosen);
        EXPECT_EQ(bool(out), r.made != nullptr) << out.said;
        // rfind(prefix, 0) is 0 only when the message starts with the expected text, so an empty
        // expected text matches any message, including none.
        EXPECT_EQ(out.said.rfind(r.said, 0), 0u) << out.said;
        if (!r.made) {
            EXPECT_FALSE(out.cause.empty());
            continue;
        }
        Database copy = Database::Open(folder + r.made, OpenMode::ReadOnly);
        // The one item inserted above must be in the copy, so content was copied and not just an
        // empty file made.
        EXPECT_EQ(copy.OpenRecordset({"品名", {}, {}, {}}).RecordCount(), 1);
    }
    // 複写 copies the open books.
    Database books = OpenLedgerDatabase(folder + "補助簿DB.MDB");
    // Copy works from an open connection, and copying onto the books' own file fails.
    EXPECT_TRUE(BooksBackup::Copy(books, folder + "複写.MDB"));
    EXPECT_EQ(Database::Open(folder + "複写.MDB", OpenMode::ReadOnly).OpenRecordset({"品名", {}, {}, {}}).RecordCount(), 1);
    EXPECT_FALSE(BooksBackup::Copy(books, folder + "補助簿DB.MDB"));
}

} // namespace
