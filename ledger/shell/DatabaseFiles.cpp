/*
 * Creates a new books database and a new settings file, each only when nothing is at the target
 * path yet. The content comes from a shipped resource when one is found, otherwise from the
 * built-in template or the default settings. Both are written through CreateFileOnce, so a file
 * that appears in the meantime is left untouched and reported as false.
 */
#include "ledger/shell/DatabaseFiles.h"

#include "ledger/common/CompanyFile.h"
#include "platform/core/FileErrors.h"
#include "platform/core/FileReplacement.h"
#include "platform/core/Paths.h"
#include "platform/db/Database.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace nv {

namespace {

std::vector<char> ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DatabaseFileError(path + " を開けません: " + FileErrorText(errno, path));
    // Reads to the end of the stream. Only bad(), not the fail that ends the read, counts as a
    // read error.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw DatabaseFileError(path + " を読めません");
    return bytes;
}

[[noreturn]] void CannotCreate(const std::string& target, int err, const std::string& at)
{
    throw DatabaseFileError(target + " を作成できません: " + FileErrorText(err, at));
}

// Writes bytes to target through a file beside it, private to the owner;
// false when target is already there.
bool CreateFileOnce(const std::string& target, const std::vector<char>& bytes)
{
    FileReplacement file;
    if (file.Begin(target, NewFileMode::Private) && file.Write(std::string_view(bytes.data(), bytes.size())) &&
        file.CommitNew())
        return true;
    // EEXIST at the link step means another file took the name after the earlier check. That
    // returns the same false as finding the file there; any other failure throws.
    if (file.Failure().err == EEXIST && file.Failure().step == "link") return false;
    CannotCreate(target, file.Failure().err, target);
}

} // namespace

bool CreateDatabaseFromTemplate(const std::string& target)
{
    // symlink_status counts a dangling symbolic link as existing, so such a link is never followed
    // or replaced.
    if (fs::exists(fs::symlink_status(target))) return false;
    std::vector<char> bytes;
    if (auto found = FindResourcePath(kLedgerTemplateName)) {
        bytes = ReadWhole(*found);
    } else {
        auto builtIn = BuiltInLedgerTemplate();
        bytes.assign(builtIn.begin(), builtIn.end());
    }
    // The books are their owner's.
    return CreateFileOnce(target, bytes);
}

bool CreateSettingsFile(const std::string& target, const LineDate& today)
{
    if (fs::exists(fs::symlink_status(target))) return false;
    CompanyFile file = DefaultCompanyFile(today.year);
    if (auto found = FindResourcePath(kCompanyFileName)) {
        const std::vector<char> shipped = ReadWhole(*found);
        file = ParseCompanyFileKeeping(std::string_view(shipped.data(), shipped.size()), today.year);
        if (!file.Problems.empty())
            throw DatabaseFileError("同梱の設定ファイル " + *found + " を使えません。\n" + DescribeProblems(file.Problems));
    }
    // The shipped file was made when the package was built: the first
    // fiscal year is the one running today.
    CompanySettings& s = file.Settings;
    // The fiscal year has begun this calendar year once today is on or after the start month and
    // day. With a start of month 4, day 1, month 3 day 31 gives false, so the previous year is
    // used.
    const bool begun = today.month > int(s.StartMonth) || (today.month == int(s.StartMonth) && today.day >= int(s.StartDay));
    s.StartYear = float(begun ? today.year : today.year - 1);
    DeriveFiscalEnd(s);
    const std::string text = FormatCompanyFile(file);
    // The settings hold the owner's name and address.
    return CreateFileOnce(target, std::vector<char>(text.begin(), text.end()));
}

} // namespace nv
