#pragma once
// The backup of the books without a window: the menu's backup at exit and
// 自社登録's 複写. The screens ask the person where to and show what comes
// back; the rules and the write are here, so that a test calls what the
// button calls.
//
//   const StepOutcome out = BooksBackup(g.AppFolderPath, g.Settings.DatabaseName).Backup(chosen);
//   if (!out) show out.said;   // the log already holds out.cause
#include "ledger/common/StepOutcome.h"

#include <string>

namespace nv {

class Database;

class BooksBackup {
public:
    // folder: the data folder, against which relative names are read;
    // databaseName: the books' file as the settings name it (blanks kept).
    BooksBackup(std::string folder, std::string databaseName);

    // The name the backup at exit proposes: "<name>バックアップmm-dd-yyyy.MDB",
    // the books' own extension kept before "バックアップ".
    std::string ProposedName(int year, int month, int day) const;
    // The backup at exit into the file the person chose (relative to the
    // folder; empty: "<name>バックアップ.MDB" there). The books themselves and
    // books that are not there are refused; an older backup of the name stays
    // whole when the copy fails.
    StepOutcome Backup(const std::string& chosen) const;
    // 複写: the open books copied into target, through the same writer.
    static StepOutcome Copy(Database& books, const std::string& target);

private:
    std::string folder_;
    std::string databaseName_;
};

} // namespace nv
