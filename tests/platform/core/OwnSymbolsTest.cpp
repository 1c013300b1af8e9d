// No library, plug-in or program of ours defines a dynamic symbol that
// another library in the same process defines too (FreeType, Qt, SQLite,
// libtiff, libgsf, the C library, ...), whether it links that library or not:
// where both do, the dynamic linker binds every caller in the process, that
// library's own included, to whichever it finds first, so the other library's
// behaviour would change with load order and break unseen when either
// changes. A process is a program with the plug-ins it loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The dynamic symbols `file` defines, by name without version, each with
// whether the definition is weak (an inline function or a template instance
// that every user of a header may define alike). Left out: the slots the
// linker made in a program for a library's data (copy relocations) and the
// marks it puts in every file, which define nothing of anyone's.
const std::map<std::string, bool>& Defined(const fs::path& file)
{
    static std::map<fs::path, std::map<std::string, bool>> known;
    if (auto it = known.find(file); it != known.end()) return it->second;
    std::set<std::string> copied;
    std::istringstream relocs(Output("readelf -rW " + Quoted(file) + " 2>/dev/null"));
    for (std::string line; std::getline(relocs, line);)
        if (line.find("_COPY") != std::string::npos) {
            std::istringstream words(line);
            std::string w, last;
            for (int i = 0; words >> w; ++i)
                if (i == 4) last = w;
            copied.insert(last.substr(0, last.find('@')));
        }
    static const std::set<std::string> kLinkerMarks{"__bss_start", "_edata", "_end", "_init", "_fini"};
    std::map<std::string, bool> names;
    std::istringstream lines(Output("nm -D --defined-only " + Quoted(file) + " 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string address, type, name;
        if (!(words >> address >> type >> name) || type == "A") continue;
        name = name.substr(0, name.find('@'));
        if (kLinkerMarks.count(name) || copied.count(name)) continue;
        names[name] = type == "W" || type == "V" || type == "w" || type == "v" || type == "u";
    }
    return known[file] = names;
}

// The libraries loading `file` brings into a process, directly or through
// others, `file` first.
std::vector<fs::path> Loaded(const fs::path& file)
{
    std::vector<fs::path> libraries{file};
    std::istringstream lines(Output("ldd " + Quoted(file) + " 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
        const size_t arrow = line.find("=> /");
        if (arrow == std::string::npos) continue;
        libraries.emplace_back(line.substr(arrow + 3, line.find(" (", arrow) - arrow - 3));
    }
    return libraries;
}

bool IsOurs(const fs::path& p, const fs::path& ours) { return p.string().rfind(ours.string(), 0) == 0; }

// "file: name (also in library)" for each symbol a file of ours in one
// process defines that a library outside ours in it defines too. A weak
// definition of a C++ name (an inline function, a template instance, a
// type's typeinfo) is the one its header gives every user alike, whoever
// else defines it, and so are two weak ones; anything else, a C function
// above all, takes the other's callers, weak or not.
// What one file of ours takes over from one library: worked out once for
// each pair, however many processes hold both.
const std::vector<std::string>& TakenOverFrom(const fs::path& file, const fs::path& library)
{
    static std::map<std::pair<fs::path, fs::path>, std::vector<std::string>> known;
    const auto key = std::make_pair(file, library);
    if (auto it = known.find(key); it != known.end()) return it->second;
    std::vector<std::string> found;
    const std::map<std::string, bool>& theirs = Defined(library);
    for (const auto& [name, weak] : Defined(file)) {
        const auto it = theirs.find(name);
        if (it != theirs.end() && !(weak && (it->second || name.starts_with("_Z"))))
            found.push_back(file.filename().string() + ": " + name + (weak ? " (weak, also in " : " (also in ") +
                            library.filename().string() + ")");
    }
    return known[key] = found;
}

std::vector<std::string> TakenOver(const std::vector<fs::path>& process, const fs::path& ours)
{
    std::set<fs::path> files(process.begin(), process.end());
    std::set<std::string> found;
    for (const fs::path& file : files)
        if (IsOurs(file, ours))
            for (const fs::path& library : files)
                if (!IsOurs(library, ours))
                    for (const std::string& f : TakenOverFrom(file, library)) found.insert(f);
    return {found.begin(), found.end()};
}

// What the modules our libraries load beside them when first needed
// (libtiff's and libgsf's callers) bring into a process: the libraries of
// build/lib without a SONAME, with what they load.
const std::vector<fs::path>& ModulesLoaded()
{
    static const std::vector<fs::path> loaded = [] {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(fs::path(NV_BINARY_DIR) / "lib")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("lib", 0) == 0 && name.ends_with(".so") &&
                Output("readelf -d " + Quoted(entry.path())).find("(SONAME)") == std::string::npos)
                for (fs::path& p : Loaded(entry.path())) found.push_back(std::move(p));
        }
        return found;
    }();
    return loaded;
}

// A program with one plug-in loaded, or alone; with every module of ours,
// which any of its pictures or forms may load.
std::vector<fs::path> Process(const fs::path& program, const fs::path& plugin = {})
{
    std::vector<fs::path> all = Loaded(program);
    if (!plugin.empty())
        for (fs::path& p : Loaded(plugin)) all.push_back(std::move(p));
    all.insert(all.end(), ModulesLoaded().begin(), ModulesLoaded().end());
    return all;
}

bool IsElf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    char magic[4] = {};
    return in.read(magic, 4) && std::string(magic, 4) == "\x7f" "ELF";
}

std::vector<fs::path> ElfFiles(const fs::path& folder, bool plugins)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && IsElf(entry.path()) &&
            (!plugins || entry.path().filename().string().rfind("lib", 0) != 0))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Each program alone and with each plug-in of the build loaded as it loads
// them (the ledger's screens, the control, the IME, the test plug-ins).
TEST(OwnSymbols, NoProcessHasOneOfOurFilesDefineWhatAnotherLibraryInItDefines)
{
    const fs::path build = NV_BINARY_DIR;
    const auto programs = ElfFiles(build / "bin", false);
    const auto plugins = ElfFiles(build / "lib", true);
    EXPECT_GE(programs.size(), 2u);
    EXPECT_GT(plugins.size(), 8u);
    std::set<std::string> found;
    for (const fs::path& program : programs) {
        for (std::string& f : TakenOver(Process(program), build)) found.insert(program.filename().string() + ": " + f);
        for (const fs::path& plugin : plugins)
            for (std::string& f : TakenOver(Process(program, plugin), build))
                found.insert(program.filename().string() + " + " + plugin.filename().string() + ": " + f);
    }
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.end()), std::vector<std::string>{});
}

// Planted plug-ins, each loaded into a program that has the library whose
// function it defines.
TEST(OwnSymbols, APluginDefiningAnotherLibrarysFunctionIsFound)
{
    const fs::path planted = NV_PLANTED_DIR, bin = fs::path(NV_BINARY_DIR) / "bin";
    const struct {
        const char* plugin;
        const char* program;
        const char* found; // empty: passes
    } kRows[] = {
        {"nv_test_defines_freetype_strong.so", "nivalo", "FT_Get_Char_Index (also in libfreetype"},
        {"nv_test_defines_freetype_weak.so", "nivalo", "FT_Get_Char_Index (weak, also in libfreetype"},
        {"nv_test_defines_tiff_strong.so", "pagelook", "TIFFOpen (also in libtiff"},
        {"nv_test_defines_sqlite_weak.so", "nivalo", "sqlite3_libversion (weak, also in libsqlite3"},
        {"nv_test_takes_over.so", "nivalo", "sqlite3_libversion (also in libsqlite3"},
        {"nv_test_defines_own.so", "nivalo", ""},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.plugin);
        // Only the one from before links the library it takes over.
        const std::string needed = Output("readelf -d " + Quoted(planted / row.plugin));
        for (const char* library : {"libfreetype", "libtiff", "libsqlite3"})
            EXPECT_EQ(needed.find(library) != std::string::npos, std::string(row.plugin) == "nv_test_takes_over.so" &&
                                                                     std::string(library) == "libsqlite3");
        const std::vector<std::string> found = TakenOver(Process(bin / row.program, planted / row.plugin), NV_BINARY_DIR);
        if (!*row.found) {
            EXPECT_EQ(found, std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
        EXPECT_TRUE(found[0].starts_with(std::string(row.plugin) + ": " + row.found)) << found[0];
    }
}

} // namespace
