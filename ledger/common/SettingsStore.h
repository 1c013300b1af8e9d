#pragma once
// The one owner of the settings: company.w1 and the ledger database's record
// of it (自社設定). The menu reconciles the two once, at its start (and when
//自社登録 may have chosen other books); every other screen only compares.
// The save of 自社登録 goes through here: company.w1 made whole beside the
// old one, the books' work and the record in one transaction, then the file
// put in place.
#include "ledger/common/ModuleGlobal.h"
#include "ledger/common/SettingsRecord.h"
#include "platform/db/Database.h"

#include <functional>
#include <optional>
#include <string>

namespace nv {

enum class SettingsAgreement {
    Unknown,    // no record, or company.w1 cannot be read: nothing compared
    Agree,
    Finished,   // a save stopped before company.w1 was replaced: now replaced
    Differ,     // company.w1's start is not the one the database was carried to
    // company.w1 was missing, empty or held no fiscal start of its own: the
    // file of the database's last save was put back (Restored) or could not
    // be (Lost). Neither offers a carry-forward: a start the file did not
    // hold never moves the books.
    Restored,
    Lost,
    // The record cannot be read: nothing compared, nothing written; what
    // the next save of 自社登録 does with it is said.
    Damaged,
};

struct SettingsCheck {
    SettingsAgreement State = SettingsAgreement::Unknown;
    LineDate Carried{};     // the database's start
    LineDate FileStart{};   // company.w1's start
    // For the user: what was found and what was done (empty for Unknown and
    // Agree). A Differ text ends before any advice, which the caller adds.
    std::string Message;
    // Finished or Restored found by a comparison that writes nothing: the
    // file the record holds, which the menu's start puts in place.
    std::optional<std::string> RecordBytes;
};

class SettingsStore {
public:
    // company.w1 of folder beside the books of db.
    SettingsStore(Database& db, std::string folder);

    // The menu's start: compares company.w1 with the record and mends what a
    // stopped save or a lost file left (the file the record holds is put in
    // place when it is whole and agrees with it). Throws DbError when the
    // record cannot be read; a file that cannot be written is said.
    SettingsCheck Reconcile();
    // Every other screen: the same comparison, nothing written. Finished
    // and Restored then carry the record's file instead, and their message
    // says only what was found.
    SettingsCheck Compare();

    // The record; nullopt when the database has none.
    std::optional<SettingsRecord> Record();

    // What a save does with the record: leaves it, writes next's start and
    // file into it, or removes it (an unreadable one, which tells nothing).
    enum class RecordStep { Keep, Write, Forget };
    // 自社登録's save: next's company.w1 made whole beside the old one, work
    // and the record's step in one transaction of the books, then the file
    // put in place. Throws when nothing was committed; a file that could not
    // be put in place after the commit is returned in words (the menu's next
    // start finishes it).
    std::string Save(const ModuleGlobal& next, RecordStep record, const std::function<void(Database&)>& work);

    // Without usable books: company.w1 alone, replaced as every file is.
    // Throws CompanyFileError.
    static void SaveFileAlone(const ModuleGlobal& next);

private:
    SettingsCheck Check(bool mend);
    std::string FilePath() const;

    Database& db_;
    std::string folder_;
};

} // namespace nv
