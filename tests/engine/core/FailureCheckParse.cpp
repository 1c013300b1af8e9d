/*
 * Reads many sources with libclang quickly. The GroupedParser constructor sorts the given sources
 * into groups whose flags match once search paths and the export mark are set aside. It merges
 * each group's search paths into the first source's flags and collects the <...> headers that each
 * source's own files include. Then, on parallel threads, it precompiles one header per group of
 * two or more sources inside a temporary folder. Parse reads a source with that header and reads
 * it again without the header if the first read errors. The destructor deletes the folder, so
 * Parse works only while the parser lives.
 */
#include "FailureCheckParse.h"

#include <clang-c/CXCompilationDatabase.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <thread>

#include <stdlib.h>

namespace nvtest {

namespace fs = std::filesystem;

// Takes ownership of s and frees it after copying, so each fresh CXString goes through here once;
// a null text gives "".
std::string Text(CXString s)
{
    const char* c = clang_getCString(s);
    std::string out = c ? c : "";
    clang_disposeString(s);
    return out;
}

void InParallel(size_t count, const std::function<void(CXIndex, size_t)>& each)
{
    // hardware_concurrency may return 0, and the clamp turns that into one thread; 16 processors
    // give 8 threads.
    const size_t threadCount = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    // Threads take indices by fetch-and-increment, so each i below count goes to exactly one call.
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    // Starts no more threads than there are items; a count of 0 starts none.
    for (size_t t = 0; t < std::min(threadCount, count); ++t)
        threads.emplace_back([&] {
            CXIndex index = clang_createIndex(0, 0);
            // Each thread keeps taking the next index until the counter passes count, which
            // balances uneven parse times across threads.
            for (size_t i; (i = next++) < count;) each(index, i);
            clang_disposeIndex(index);
        });
    // Joining before returning keeps next and each, which the threads capture by reference, alive
    // for as long as they run.
    for (std::thread& t : threads) t.join();
}

namespace {

// "-isystem" carries its path as the next argument, whereas "-I" carries it in the same one.
bool IsSearchPath(const std::string& a) { return a.starts_with("-I") || a == "-isystem"; }

// The flags that decide what a header means: all but where headers are
// looked for and a library's own export mark, which no source reads.
std::string GroupOf(const std::vector<std::string>& args)
{
    std::string key;
    for (size_t i = 0; i < args.size(); ++i) {
        // Skips the path that follows as well, so neither word enters the key.
        if (args[i] == "-isystem") {
            ++i;
            continue;
        }
        // Flags {"-DA", "-Ia", "-Dlib_EXPORTS", "-O2"} give the key "-DA\n-O2\n", so sources that
        // differ only in these flags share a group.
        if (args[i].starts_with("-I") || (args[i].starts_with("-D") && args[i].ends_with("_EXPORTS"))) continue;
        key += args[i] + "\n";
    }
    return key;
}

// Search paths stay in the result; only the export mark is removed.
std::vector<std::string> WithoutExportMark(const std::vector<std::string>& args)
{
    std::vector<std::string> out;
    for (const std::string& a : args)
        if (!(a.starts_with("-D") && a.ends_with("_EXPORTS"))) out.push_back(a);
    return out;
}

// Calls each(line) on the lines of a source and of the headers of ours it
// includes (a quoted name below root or beside the file), each file once.
void ForEachLine(const fs::path& file, const fs::path& root, std::set<fs::path>& seen,
                 const std::function<void(const std::string&)>& each)
{
    // seen holds every file already read, so repeated includes and include cycles are walked only
    // once.
    if (!seen.insert(file).second) return;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        each(line);
        if (!line.starts_with("#include \"")) continue;
        // "#include \"" is ten characters long, so `#include "a/b.h"` gives "a/b.h". Only lines
        // that start exactly this way are followed.
        const std::string name = line.substr(10, line.find('"', 10) - 10);
        // Tries the root-relative path first and then the path beside the including file; the
        // first regular file found is used.
        for (const fs::path& at : {root / name, file.parent_path() / name})
            if (fs::is_regular_file(at)) {
                // Normalising makes "x/../b.h" and "b.h" the same entry in seen.
                ForEachLine(at.lexically_normal(), root, seen, each);
                break;
            }
    }
}

// The <...> headers a source and the headers of ours it includes name, in
// the order met.
void LibraryHeaders(const fs::path& file, const fs::path& root, std::vector<std::string>& found,
                    std::set<std::string>& known)
{
    // Each source walks its headers afresh, while known, which is shared, keeps a header that
    // several sources include from being added twice.
    std::set<fs::path> seen;
    ForEachLine(file, root, seen, [&](const std::string& line) {
        if (!line.starts_with("#include <")) return;
        const std::string name = line.substr(10, line.find('>', 10) - 10);
        // found keeps the order in which headers were first met, and the precompiled header
        // includes them in that order.
        if (known.insert(name).second) found.push_back(name);
    });
}

// Returns "not parsed" when libclang fails, otherwise the first diagnostic of error severity or
// worse, and empty when there is none. *tu may be set even when an error is returned, and the
// caller disposes it.
std::string ParseWith(CXIndex index, const SourceToCheck& s, const std::vector<std::string>& extra, CXTranslationUnit* tu,
                  unsigned options = CXTranslationUnit_KeepGoing)
{
    std::vector<const char*> args;
    for (const std::string& a : s.args) args.push_back(a.c_str());
    for (const std::string& a : extra) args.push_back(a.c_str());
    *tu = nullptr;
    const CXErrorCode code = clang_parseTranslationUnit2(index, s.file.c_str(), args.data(), int(args.size()), nullptr,
                                                         0, options, tu);
    std::string error = code != CXError_Success ? "not parsed" : "";
    // Stops at the first error found.
    for (unsigned d = 0; *tu && error.empty() && d < clang_getNumDiagnostics(*tu); ++d) {
        CXDiagnostic diag = clang_getDiagnostic(*tu, d);
        if (clang_getDiagnosticSeverity(diag) >= CXDiagnostic_Error)
            error = Text(clang_formatDiagnostic(diag, clang_defaultDiagnosticDisplayOptions()));
        clang_disposeDiagnostic(diag);
    }
    return error;
}

// Makes the group's precompiled header of the library headers its sources
// include; a header that does not go in leaves the group without one.
template <typename Group>
void Precompile(CXIndex index, Group& g, const fs::path& folder, size_t number)
{
    // The group number keeps each group's file names apart within the shared folder.
    const fs::path prelude = folder / ("group" + std::to_string(number) + ".h");
    {
        // The stream closes at the end of the block, so the file is fully written before it is
        // parsed.
        std::ofstream out(prelude);
        for (const std::string& h : g.headers) out << "#include <" << h << ">\n";
    }
    // Parses the prelude as a header; -w leaves errors as the only diagnostics that decide the
    // result.
    std::vector<std::string> extra{"-x", "c++-header", "-w"};
    CXTranslationUnit tu = nullptr;
    if (ParseWith(index, {prelude, g.args}, extra, &tu, CXTranslationUnit_Incomplete | CXTranslationUnit_ForSerialization)
            .empty() &&
        tu) {
        const std::string pch = (folder / ("group" + std::to_string(number) + ".pch")).string();
        // pch is set only if the save succeeds; if it is left empty, Parse reads that group's
        // sources without a precompiled header.
        if (clang_saveTranslationUnit(tu, pch.c_str(), 0) == CXSaveError_None) g.pch = pch;
    }
    if (tu) clang_disposeTranslationUnit(tu);
}

} // namespace

GroupedParser::GroupedParser(const std::vector<SourceToCheck>& given, const fs::path& root)
{
    // Sources by group, each group's search paths together.
    std::map<std::string, size_t> groupOf;
    for (const SourceToCheck& s : given) {
        SourceToCheck plain{s.file, WithoutExportMark(s.args)};
        // If the key is new, the group's index is groups_.size() from before the push_back below;
        // otherwise the existing index is returned.
        const auto [it, added] = groupOf.emplace(GroupOf(plain.args), groups_.size());
        // The first source's flags become the group's flags, including its search paths.
        if (added) groups_.push_back({plain.args, {}, {}, {}});
        Group& g = groups_[it->second];
        for (size_t i = 0; i < plain.args.size(); ++i)
            if (IsSearchPath(plain.args[i])) {
                const std::string path = plain.args[i] == "-isystem" ? plain.args[i] + " " + plain.args[i + 1] : plain.args[i];
                // The first source's paths are already in args and are only recorded here. A later
                // source appends only the paths the group has not seen, so "-isystem /x" counts as
                // a single path.
                if (g.paths.insert(path).second && !added) {
                    g.args.push_back(plain.args[i]);
                    if (plain.args[i] == "-isystem") g.args.push_back(plain.args[i + 1]);
                }
            }
        // groupOf_ runs parallel to sources_, so index i in Parse finds its group here.
        groupOf_.push_back(it->second);
        sources_.push_back(std::move(plain));
    }
    for (size_t i = 0; i < sources_.size(); ++i) {
        // Seeds known with the headers the group has already found, so headers shared across
        // sources are listed once.
        std::set<std::string> known(groups_[groupOf_[i]].headers.begin(), groups_[groupOf_[i]].headers.end());
        LibraryHeaders(sources_[i].file, root, groups_[groupOf_[i]].headers, known);
    }
    // mkdtemp fills in the XXXXXX in place, which is why the template is a writable array.
    char folderTemplate[] = "/tmp/nv-failure-check-XXXXXX";
    // If the folder cannot be made, no precompiled header is built, and every source is read
    // plainly.
    folder_ = ::mkdtemp(folderTemplate) ? folderTemplate : "";
    if (!folder_.empty())
        InParallel(groups_.size(), [&](CXIndex index, size_t i) {
            // Only groups with more than one source get a precompiled header, since a lone source
            // would gain nothing from sharing one.
            if (std::count(groupOf_.begin(), groupOf_.end(), i) > 1) Precompile(index, groups_[i], folder_, i);
        });
}

GroupedParser::~GroupedParser()
{
    std::error_code ec;
    // Uses the error_code overload, so the destructor does not throw.
    if (!folder_.empty()) fs::remove_all(folder_, ec);
}

std::string GroupedParser::Parse(CXIndex index, size_t i, CXTranslationUnit* tu) const
{
    const SourceToCheck& s = sources_[i];
    // -ferror-limit=3 stops reading after three errors, and only the first error is reported.
    const std::vector<std::string> plain{"-fsyntax-only", "-w", "-ferror-limit=3"};
    std::vector<std::string> fast = plain;
    const std::string& pch = groups_[groupOf_[i]].pch;
    if (!pch.empty()) fast.insert(fast.end(), {"-include-pch", pch});
    std::string error = ParseWith(index, s, fast, tu);
    // Retries only when a precompiled header was used, so a source that fails on its own fails
    // once.
    if (!error.empty() && !pch.empty()) {
        // A source the shared headers do not suit, read on its own.
        if (*tu) clang_disposeTranslationUnit(*tu);
        error = ParseWith(index, s, plain, tu);
    }
    return error;
}

bool SaysNdebug(const fs::path& file, const fs::path& root)
{
    std::set<fs::path> seen;
    bool says = false;
    // Any mention counts, even one in a comment or a string.
    ForEachLine(file, root, seen, [&](const std::string& line) { says = says || line.find("NDEBUG") != std::string::npos; });
    return says;
}

std::vector<SourceToCheck> BuiltSources(const fs::path& buildDir, const fs::path& root,
                                        const std::vector<std::string>& folders)
{
    std::vector<SourceToCheck> out;
    CXCompilationDatabase_Error error;
    CXCompilationDatabase db = clang_CompilationDatabase_fromDirectory(buildDir.c_str(), &error);
    // If the database fails to load, the result is empty.
    if (error != CXCompilationDatabase_NoError) return out;
    CXCompileCommands all = clang_CompilationDatabase_getAllCompileCommands(db);
    // The trailing slash keeps a root of "/src" from matching "/srcx/a.cpp".
    const std::string prefix = root.lexically_normal().generic_string() + "/";
    std::set<std::string> seen;
    for (unsigned i = 0; i < clang_CompileCommands_getSize(all); ++i) {
        CXCompileCommand command = clang_CompileCommands_getCommand(all, i);
        const fs::path file = fs::path(Text(clang_CompileCommand_getFilename(command))).lexically_normal();
        const std::string path = file.generic_string();
        if (!path.starts_with(prefix)) continue;
        const std::string relative = path.substr(prefix.size());
        // A folder must match whole leading segments, so "ledger" accepts "ledger/x.cpp" but not
        // "ledgerx/y.cpp".
        if (std::none_of(folders.begin(), folders.end(), [&](const std::string& f) {
                return relative.starts_with(f + "/");
            }) || !seen.insert(path).second)
            continue;
        SourceToCheck s{file, {}};
        const unsigned n = clang_CompileCommand_getNumArgs(command);
        // Starts at 1 to skip the compiler itself.
        for (unsigned a = 1; a < n; ++a) {
            const std::string arg = Text(clang_CompileCommand_getArg(command, a));
            // Drops "-o" together with its output path.
            if (arg == "-o") {
                ++a;
                continue;
            }
            // Drops "-c" and the source itself, whether it is given as a full path or as any
            // argument with the same file name.
            if (arg == "-c" || arg == path || fs::path(arg).filename() == file.filename()) continue;
            s.args.push_back(arg);
        }
        out.push_back(std::move(s));
    }
    clang_CompileCommands_dispose(all);
    clang_CompilationDatabase_dispose(db);
    return out;
}

} // namespace nvtest
