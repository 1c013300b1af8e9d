// How the product fails, as CONTRIBUTING.md's "Failures" draws it: every
// failure is a Failure of ours, a catch hands what it caught to a throw, to a
// failure being made or to the log, and no text leaves for the console or a
// window but through the prompt of platform/ui. Read from the compiler's
// syntax tree; every rule is also shown catching breaks planted in product
// sources of a copy of the tree, each a different spelling, and letting
// their neighbours through.
#include "FailureCheck.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

namespace fs = std::filesystem;
using nvtest::CheckFailures;
using nvtest::SourceToCheck;

#if NV_HAVE_LIBCLANG

const std::vector<std::string> kProductFolders{"engine", "platform", "control", "ledger", "Viewer", "ImageTool"};

TEST(FailureRules, ProductCodeFailsOneWay)
{
    const auto sources = nvtest::BuiltSources(NV_BINARY_DIR, NV_SOURCE_DIR, kProductFolders);
    EXPECT_GT(sources.size(), 200u);
    const auto result = CheckFailures(sources, NV_SOURCE_DIR);
    EXPECT_EQ(result.unreadable, std::vector<std::string>{});
    for (const std::string& b : result.breaks) ADD_FAILURE() << b;
}

struct Planted {
    const char* host;   // the first product source whose path begins so: the row is added at its end
    const char* source; // what is added
    int caughtOnLine;   // of the row, from 1; 0: passes
};

const Planted kPlanted[] = {
    // Dropped causes.
    {"ledger/journal/window/", "void f() {\n  try { g(); }\n  catch (const std::exception&) { return; }\n}\n", 3},
    {"ledger/journal/window/", "void f() { try { g(); } catch (const nv::DbError& e) { (void)e; } }\n", 1},
    {"ledger/journal/window/", "void f() { try { g(); } catch (const nv::Failure& e) { bool ok = e.Cause().empty(); Use(ok); } }\n", 1},
    {"ledger/journal/window/", "void f() { try { g(); } catch (const nv::Failure& e) {\n  nv::LogLine(\"x\", \"save failed\");\n  Use(e.what());\n} }\n", 1},
    {"ledger/journal/window/", "void f() { try { g(); } catch (const nv::Failure&) { nv::LogLine(\"x\", \"save failed\"); } }\n", 1},
    {"engine/core/", "void f() { try { g(); } catch (...) {\n  n = 0; // not logged: \"LogLine(\"\n} }\n", 1},
    {"ledger/journal/window/", "void f() { try { g(); } catch (...) { nv::LogLine(\"x\", \"failed\"); } }\n", 1},
    {"ledger/journal/window/", "void f() { try { g(); } catch (const nv::DbError& e) { throw nv::JournalError(\"保存できません\"); } }\n", 1},
    {"ledger/journal/window/", "void f() { try { g(); } catch (const nv::Failure& e) { std::string why = e.what(); Use(why.c_str()); } }\n", 1},
    {"ledger/journal/window/", "#define LOG(x) nv::LogLine(\"x\", \"failed\")\nvoid f() { try { g(); } catch (const nv::Failure& e) { LOG(e); } }\n", 2},
    // Only an accessor of the failure, its result dropped or decided on.
    {"ledger/journal/window/", "void f() { try { g(); } catch (const nv::DbError& e) { (void)e.what(); } }\n", 1},
    {"ledger/journal/window/", "bool f() { try { g(); } catch (const nv::DbError& e) {\n  if (e.IsBusy()) return false;\n  return true;\n} return true; }\n", 1},
    {"ledger/journal/window/", "bool f() { try { g(); } catch (const nv::DbError& e) { if (e.Code() == 5) return false; } return true; }\n", 1},
    {"ledger/journal/window/", "int f() { try { g(); } catch (const nv::DbError& e) { return e.Code() == 5 ? 0 : 0; } return 1; }\n", 1},
    {"ledger/journal/window/", "void f() { try { g(); } catch (const nv::DbError& e) { nv::LogLine(\"x\", e.Code() == 5 ? \"busy\" : \"failed\"); } }\n", 1},
    // Under one configuration only.
    {"ledger/journal/window/", "#ifndef NDEBUG\nvoid f() { try { g(); } catch (const nv::Failure&) {} }\n#endif\n", 2},
    {"ledger/journal/window/", "#ifdef NDEBUG\nvoid f() { try { g(); } catch (const nv::Failure&) {} }\n#endif\n", 2},
    {"ledger/journal/window/", "void f() { try { g(); } catch (const nv::Failure& e) {\n#ifndef NDEBUG\n  nv::LogLine(\"x\", nv::LogText(e));\n#endif\n} }\n", 1},
    // Beside an allowed catch, saying its words.
    {"ledger/common/CompanyFile.cpp", "void f() { try { g(); } catch (const nv::CompanyFileError&) {\n  bool reuse = false;\n  Use(reuse);\n} }\n", 1},
    {"engine/core/EngineLog.cpp", "const char* f() { try { g(); } catch (...) { return \"an exception of no known type\"; } return \"\"; }\n", 1},
    // Neighbours that keep the cause.
    {"ledger/journal/window/", "void f() { try { g(); } catch (const nv::Failure& e) { nv::LogLine(\"x\", nv::LogText(e)); } }\n", 0},
    {"ledger/journal/window/", "void f() { try { g(); } catch (...) { nv::LogLine(\"x\", nv::CurrentExceptionText()); } }\n", 0},
    {"ledger/journal/window/", "void f() { try { g(); } catch (const nv::Failure& e) {\n  std::string why;\n  why = e.what();\n  nv::LogLine(\"x\", why);\n} }\n", 0},
    {"ledger/journal/window/", "void f() { try { g(); } catch (const nv::DbError& e) { throw nv::JournalError(\"保存できません\", e.Detail()); } }\n", 0},
    {"platform/core/", "void f() { try { g(); } catch (...) { Use(\"undo\"); throw; } }\n", 0},
    {"ledger/journal/window/", "void f() { try { g(); } catch (const nv::Failure& e) { Use(nv::ShownFailure(\"Menu\", e).c_str()); } }\n", 0},
    {"ledger/journal/window/", "void f() { try { g(); } catch (const nv::DbError& e) { nv::LogLine(\"x\", e.Detail()); } }\n", 0},
    {"ledger/journal/window/", "bool f() { try { g(); } catch (const nv::DbError& e) {\n  if (!e.IsBusy()) throw;\n  nv::LogLine(\"x\", nv::LogText(e));\n  return false;\n} return true; }\n", 0},
    {"ledger/journal/window/", "std::string f() { try { g(); } catch (const nv::Failure& e) { return e.what(); } return {}; }\n", 0},
    {"ledger/journal/window/", "struct Outcome { std::string text, cause; };\nOutcome f() {\n  Outcome o;\n  try { g(); } catch (const nv::Failure& e) { o.text = e.what(); o.cause = e.Cause(); }\n  return o;\n}\n", 0},
    // Foreign throws.
    {"ledger/journal/window/", "int f() {\n  throw std::runtime_error(\"x\");\n}\n", 2},
    {"ledger/journal/window/", "using std::runtime_error;\nint f() { throw runtime_error(\"x\"); }\n", 2},
    {"ledger/journal/window/", "namespace s = std;\nint f() { throw s::logic_error(\"x\"); }\n", 2},
    {"ledger/journal/window/", "struct Mine : std::runtime_error { using runtime_error::runtime_error; };\nint f() { throw Mine(\"x\"); }\n", 2},
    {"engine/core/", "int f() { throw 42; }\n", 1},
    {"engine/core/", "int f() { throw \"text\"; }\n", 1},
    {"engine/core/", "long m = 9'999'999;\nint f() { throw  std::out_of_range(\"it's\"); }\n", 2},
    {"ledger/journal/window/", "int f() { throw nv::JournalError(\"x\"); }\n", 0},
    {"engine/core/", "// throw std::runtime_error(\"x\");\nconst char* t = \"throw std::logic_error\";\n", 0},
    // Console text and windows outside the prompt.
    {"platform/gdi/", "void f() { std::fprintf(stderr, \"x\"); }\n", 1},
    {"ledger/journal/window/", "using std::cerr;\nvoid f() { cerr << \"x\"; }\n", 2},
    {"ledger/journal/window/", "void f() { std::clog << \"x\"; }\n", 1},
    {"ledger/journal/window/", "void f() { ::write(2, \"x\", 1); }\n", 1},
    {"ledger/journal/window/", "void f() { (void)write(STDERR_FILENO, \"x\", 1); }\n", 1},
    {"ledger/journal/window/", "void f() { qDebug() << \"x\"; }\n", 1},
    {"ledger/journal/window/", "void f() { qWarning(\"x\"); }\n", 1},
    {"ledger/journal/window/", "void f() { qInfo() << 1; }\n", 1},
    {"ledger/journal/window/", "void f() { qCritical() << 1; }\n", 1},
    {"ledger/journal/window/", "void f() { QTextStream(stdout) << \"x\"; }\n", 1},
    {"ledger/journal/window/", "void f() { std::puts(\"x\"); }\n", 1},
    {"ledger/journal/window/", "void f() { std::ofstream(\"/dev/stderr\") << \"x\"; }\n", 1},
    {"ledger/journal/window/", "void f() { QFile out; out.open(2, QIODevice::WriteOnly); }\n", 1},
    {"ledger/journal/window/", "void f() { dprintf(2, \"x\"); }\n", 1},
    {"ledger/journal/window/", "void f() { std::cout << \"x\"; }\n", 1},
    {"control/", "void f() {\n  QMessageBox::warning(nullptr, \"\", \"x\");\n}\n", 2},
    {"ledger/journal/window/", "using Box = QMessageBox;\nvoid f() { Box::warning(nullptr, \"\", \"x\"); }\n", 2},
    {"ledger/journal/window/", "#define SAY(x) std::fputs(x, stderr)\nvoid f() { SAY(\"x\"); }\n", 2},
    {"platform/ui/", "void f() { std::fprintf(stderr, \"x\"); }\n", 0},
    {"ledger/journal/window/", "void f(FILE* file, int fd) { std::fprintf(file, \"x\"); (void)::write(fd, \"x\", 1); }\n", 0},
    {"Viewer/", "const char* s = R\"(std::cerr << catch (...) {})\";\n", 0},
};

// Added once to each host before its rows; each row stands in a namespace of
// its own, which declares what rows call.
const char* const kPrelude = R"(
#include "engine/core/EngineLog.h"
#include "ledger/common/ShownFailure.h"
#include "ledger/journal/JournalLine.h"
#include "platform/core/Failure.h"
#include "platform/db/DbError.h"
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <unistd.h>
#if __has_include(<QMessageBox>)
#include <QDebug>
#include <QFile>
#include <QMessageBox>
#include <QTextStream>
#endif
)";
const char* const kRowStart = "void g(); void Use(...); inline int n;\n";

// An argument of the build's naming the source tree (not the build tree,
// which sits inside it), made to name the copy instead.
std::string InCopy(std::string arg, const std::string& source, const std::string& binary, const std::string& copy)
{
    const size_t at = arg.find(source);
    if (at == std::string::npos || arg.compare(at, binary.size(), binary) == 0) return arg;
    const size_t end = at + source.size();
    if (end < arg.size() && arg[end] != '/') return arg;
    return arg.replace(at, source.size(), copy);
}

TEST(FailureRules, EachRuleCatchesABreakPlantedInTheProduct)
{
    // A copy of the product's folders, where every row's code meets the
    // product's own headers.
    nvtest::TempDir dir;
    const fs::path copy = fs::canonical(dir.path());
    for (const std::string& folder : kProductFolders)
        fs::copy(fs::path(NV_SOURCE_DIR) / folder, copy / folder, fs::copy_options::recursive);
    auto built = nvtest::BuiltSources(NV_BINARY_DIR, NV_SOURCE_DIR, kProductFolders);
    std::sort(built.begin(), built.end(), [](const auto& a, const auto& b) { return a.file < b.file; });

    struct Host {
        SourceToCheck source;
        std::string text;
        int lines = 0;
    };
    std::map<std::string, Host> hosts;   // by file, relative
    std::vector<std::pair<std::string, int>> at; // each row's host and first line
    for (size_t i = 0; i < std::size(kPlanted); ++i) {
        const Planted& p = kPlanted[i];
        const auto hostSource = std::find_if(built.begin(), built.end(), [&](const SourceToCheck& s) {
            return s.file.lexically_relative(NV_SOURCE_DIR).generic_string().starts_with(p.host);
        });
        ASSERT_NE(hostSource, built.end()) << "no product source for " << p.host;
        const std::string file = hostSource->file.lexically_relative(NV_SOURCE_DIR).generic_string();
        Host& host = hosts[file];
        if (host.text.empty()) {
            host.text = nvtest::ReadFileBytes(copy / file) + kPrelude;
            host.lines = int(std::count(host.text.begin(), host.text.end(), '\n'));
            host.source = {copy / file, {}};
            for (const std::string& a : hostSource->args)
                host.source.args.push_back(InCopy(a, NV_SOURCE_DIR, NV_BINARY_DIR, copy.string()));
        }
        const std::string row = "namespace planted" + std::to_string(i) + " {\n" + kRowStart + p.source + "}\n";
        at.emplace_back(file, host.lines + 3);
        host.text += row;
        host.lines += int(std::count(row.begin(), row.end(), '\n'));
    }
    std::vector<SourceToCheck> planted;
    for (const auto& [file, host] : hosts) {
        nvtest::WriteFileBytes(copy / file, host.text);
        planted.push_back(host.source);
    }
    const auto result = CheckFailures(planted, copy);
    EXPECT_EQ(result.unreadable, std::vector<std::string>{});
    for (size_t i = 0; i < std::size(kPlanted); ++i) {
        const Planted& p = kPlanted[i];
        const auto& [file, first] = at[i];
        const int lines = int(std::count(p.source, p.source + std::strlen(p.source), '\n'));
        std::vector<std::string> found;
        for (const std::string& b : result.breaks) {
            if (!b.starts_with(file + ":")) continue;
            const int line = std::stoi(b.substr(file.size() + 1));
            if (line >= first && line < first + lines) found.push_back(b.substr(file.size() + 1));
        }
        SCOPED_TRACE(p.source);
        if (p.caughtOnLine == 0) {
            EXPECT_EQ(found, std::vector<std::string>{});
        } else {
            const std::string line = std::to_string(first + p.caughtOnLine - 1) + ": ";
            EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const auto& b) { return b.starts_with(line); }))
                << ::testing::PrintToString(found);
        }
    }
}

#else

TEST(FailureRules, ProductCodeFailsOneWay)
{
    GTEST_SKIP() << "libclang was not found when the build was configured: the failure rules are not read. "
                    "Install libclang-dev (or name its prefix in LibClang_ROOT) and configure again.";
}

#endif

} // namespace
