#pragma once
// The menu's file work: the first copies of the empty database and of the
// settings file (the backup at exit is BooksBackup's).
#include "ledger/common/MonthFunctions.h"
#include "platform/core/Failure.h"

#include <span>
#include <stdexcept>
#include <string>

namespace nv {

inline constexpr const char* kLedgerTemplateName = "空の補助簿DB.MDB";

// The template's bytes compiled into the program, for a machine without the
// package's share folder.
std::span<const unsigned char> BuiltInLedgerTemplate();

class DatabaseFileError : public Failure {
public:
    using Failure::Failure;
};

// Copies the template (the file found by FindResourcePath, else the built-in
// bytes) to target through a temporary file. An existing target is never
// replaced: returns false and leaves it alone. Throws DatabaseFileError.
bool CreateDatabaseFromTemplate(const std::string& target);

// Writes the shipped company.w1 (found by FindResourcePath), else the
// default settings, to target, readable by the user only, with the fiscal
// year that runs today. Never replaces an existing target: returns false.
// Throws DatabaseFileError.
bool CreateSettingsFile(const std::string& target, const LineDate& today);

} // namespace nv
