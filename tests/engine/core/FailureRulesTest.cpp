// How the product fails, as CONTRIBUTING.md's "Failures" draws it: every
// failure is a Failure of ours, a catch hands what it caught to a throw, to a
// failure being made or to the log, and no text leaves for the console or a
// window but through the prompt of platform/ui. Read from the compiler's
// syntax tree; every rule is also shown catching planted files, each a
// different spelling of a break, and letting their neighbours through.
#include "FailureCheck.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using nvtest::CheckFailures;
using nvtest::SourceToCheck;

// A compile command is kept when its root-relative path starts with one of these folders followed
// by "/".
const std::vector<std::string> kProductFolders{"engine", "platform", "control", "ledger", "Viewer", "ImageTool"};

TEST(FailureRules, ProductCodeFailsOneWay)
{
    const auto sources = nvtest::BuiltSources(NV_BINARY_DIR, NV_SOURCE_DIR, kProductFolders);
    // A floor on the count, so that a missing or nearly empty compile_commands.json fails here
    // instead of the check passing with nothing read.
    EXPECT_GT(sources.size(), 200u);
    const auto result = CheckFailures(sources, NV_SOURCE_DIR);
    // A source that cannot be read fully would hide its breaks, so any such source fails the test.
    EXPECT_EQ(result.unreadable, std::vector<std::string>{});
    // Each break is reported as a separate failure, which names its file and line.
    for (const std::string& b : result.breaks) ADD_FAILURE() << b;
}

struct Planted {
    const char* file;
    const char* source;
    // Counted within source; the written file puts the prelude include first, so the reported line
    // is one higher.
    int caughtOnLine; // 0: passes
};

// Each is a function body (or a declaration) after the prelude's line.
const Planted kPlanted[] = {
    // Dropped causes.
    {"ledger/a1.cpp", "void f() {\n  try { g(); }\n  catch (const std::exception&) { return; }\n}\n", 3},
    {"ledger/a2.cpp", "void f() { try { g(); } catch (const nv::DbError& e) { (void)e; } }\n", 1},
    {"ledger/a3.cpp", "void f() { try { g(); } catch (const nv::Failure& e) { bool ok = e.Cause().empty(); Use(ok); } }\n", 1},
    {"ledger/a4.cpp", "void f() { try { g(); } catch (const nv::Failure& e) {\n  nv::LogLine(\"x\", \"save failed\");\n  Use(e.what());\n} }\n", 1},
    {"ledger/a5.cpp", "void f() { try { g(); } catch (const nv::Failure&) { nv::LogLine(\"x\", \"save failed\"); } }\n", 1},
    {"engine/a6.cpp", "void f() { try { g(); } catch (...) {\n  n = 0; // not logged: \"LogLine(\"\n} }\n", 1},
    {"ledger/a7.cpp", "void f() { try { g(); } catch (...) { nv::LogLine(\"x\", \"failed\"); } }\n", 1},
    {"ledger/a8.cpp", "void f() { try { g(); } catch (const nv::DbError& e) { throw nv::JournalError(\"保存できません\"); } }\n", 1},
    {"ledger/a9.cpp", "void f() { try { g(); } catch (const nv::Failure& e) { std::string why = e.what(); Use(why.c_str()); } }\n", 1},
    {"ledger/a10.cpp", "#define LOG(x) nv::LogLine(\"x\", \"failed\")\nvoid f() { try { g(); } catch (const nv::Failure& e) { LOG(e); } }\n", 2},
    // Neighbours that keep the cause.
    {"ledger/b1.cpp", "void f() { try { g(); } catch (const nv::Failure& e) { nv::LogLine(\"x\", nv::LogText(e)); } }\n", 0},
    {"ledger/b2.cpp", "void f() { try { g(); } catch (...) { nv::LogLine(\"x\", nv::CurrentExceptionText()); } }\n", 0},
    {"ledger/b3.cpp", "void f() { try { g(); } catch (const nv::Failure& e) {\n  std::string why;\n  why = e.what();\n  nv::LogLine(\"x\", why);\n} }\n", 0},
    {"ledger/b4.cpp", "void f() { try { g(); } catch (const nv::DbError& e) { throw nv::JournalError(\"保存できません\", e.Detail()); } }\n", 0},
    {"platform/b5.cpp", "void f() { try { g(); } catch (...) { Use(\"undo\"); throw; } }\n", 0},
    {"ledger/b6.cpp", "void f() { try { g(); } catch (const nv::Failure& e) { Use(nv::ShownFailure(\"Menu\", e).c_str()); } }\n", 0},
    // Foreign throws.
    {"ledger/c1.cpp", "int f() {\n  throw std::runtime_error(\"x\");\n}\n", 2},
    {"ledger/c2.cpp", "using std::runtime_error;\nint f() { throw runtime_error(\"x\"); }\n", 2},
    {"ledger/c3.cpp", "namespace s = std;\nint f() { throw s::logic_error(\"x\"); }\n", 2},
    {"ledger/c4.cpp", "struct Mine : std::runtime_error { using runtime_error::runtime_error; };\nint f() { throw Mine(\"x\"); }\n", 2},
    {"engine/c5.cpp", "int f() { throw 42; }\n", 1},
    {"engine/c6.cpp", "int f() { throw \"text\"; }\n", 1},
    {"engine/c7.cpp", "long m = 9'999'999;\nint f() { throw  std::out_of_range(\"it's\"); }\n", 2},
    {"ledger/d1.cpp", "int f() { throw nv::JournalError(\"x\"); }\n", 0},
    {"engine/d2.cpp", "// throw std::runtime_error(\"x\");\nconst char* t = \"throw std::logic_error\";\n", 0},
    // Console text and windows outside the prompt.
    {"platform/gdi/e1.cpp", "void f() { std::fprintf(stderr, \"x\"); }\n", 1},
    {"ledger/e2.cpp", "using std::cerr;\nvoid f() { cerr << \"x\"; }\n", 2},
    {"ledger/e3.cpp", "void f() { std::clog << \"x\"; }\n", 1},
    {"ledger/e4.cpp", "void f() { ::write(2, \"x\", 1); }\n", 1},
    {"ledger/e5.cpp", "void f() { (void)write(STDERR_FILENO, \"x\", 1); }\n", 1},
    {"ledger/e6.cpp", "void f() { qDebug() << \"x\"; }\n", 1},
    {"ledger/e7.cpp", "void f() { qWarning(\"x\"); }\n", 1},
    {"ledger/e8.cpp", "void f() { qInfo() << 1; }\n", 1},
    {"ledger/e9.cpp", "void f() { qCritical() << 1; }\n", 1},
    {"ledger/e10.cpp", "void f() { QTextStream(stdout) << \"x\"; }\n", 1},
    {"ledger/e11.cpp", "void f() { std::puts(\"x\"); }\n", 1},
    {"ledger/e12.cpp", "void f() { std::ofstream(\"/dev/stderr\") << \"x\"; }\n", 1},
    {"ledger/e13.cpp", "void f() { QFile out; out.open(2, QIODevice::WriteOnly); }\n", 1},
    {"ledger/e14.cpp", "void f() { dprintf(2, \"x\"); }\n", 1},
    {"ledger/e15.cpp", "void f() { std::cout << \"x\"; }\n", 1},
    {"control/e16.cpp", "void f() {\n  QMessageBox::warning(nullptr, \"\", \"x\");\n}\n", 2},
    {"ledger/e17.cpp", "using Box = QMessageBox;\nvoid f() { Box::warning(nullptr, \"\", \"x\"); }\n", 2},
    {"ledger/e18.cpp", "#define SAY(x) std::fputs(x, stderr)\nvoid f() { SAY(\"x\"); }\n", 2},
    {"platform/ui/f1.cpp", "void f() { std::fprintf(stderr, \"x\"); }\n", 0},
    {"ledger/f2.cpp", "void f(FILE* file, int fd) { std::fprintf(file, \"x\"); (void)::write(fd, \"x\", 1); }\n", 0},
    {"Viewer/f3.cpp", "const char* s = R\"(std::cerr << catch (...) {})\";\n", 0},
};

// What every planted file includes, on its first line.
const char* const kPrelude = R"(#pragma once
#include "engine/core/EngineLog.h"
#include "ledger/common/ShownFailure.h"
#include "ledger/journal/JournalLine.h"
#include "platform/core/Failure.h"
#include "platform/db/DbError.h"
#include <QDebug>
#include <QFile>
#include <QMessageBox>
#include <QTextStream>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <unistd.h>
void g();
void Use(...);
inline int n;
)";

TEST(FailureRules, EachRuleCatchesAPlantedBreak)
{
    // The compiler's flags of a screen, which sees Qt's widgets and the tree.
    const auto built = nvtest::BuiltSources(NV_BINARY_DIR, NV_SOURCE_DIR, {"ledger/master/window"});
    // The planted files borrow built[0]'s flags, so at least one source is required.
    ASSERT_FALSE(built.empty());
    nvtest::TempDir dir;
    // Canonical form gives CheckFailures a root written the same way as the paths of the files
    // beneath it.
    const fs::path root = fs::canonical(dir.path());
    // prelude.h sits at root, so each planted file in a subfolder finds it only through the -I
    // added below.
    std::ofstream(root / "prelude.h") << kPrelude;
    std::vector<SourceToCheck> planted;
    for (const Planted& p : kPlanted) {
        fs::create_directories((root / p.file).parent_path());
        std::ofstream(root / p.file) << "#include \"prelude.h\"\n" << p.source;
        // A window source's flags supply Qt's include paths and the tree's, which the prelude's
        // headers need.
        SourceToCheck s{root / p.file, built[0].args};
        s.args.push_back("-I" + root.string());
        planted.push_back(std::move(s));
    }
    // The planted files are checked as a separate product, with breaks named relative to the
    // temporary root.
    const auto result = CheckFailures(planted, root);
    EXPECT_EQ(result.unreadable, std::vector<std::string>{});
    std::vector<std::string> expected;
    for (const Planted& p : kPlanted) {
        std::vector<std::string> found;
        for (const std::string& b : result.breaks)
            if (b.starts_with(std::string(p.file) + ":")) found.push_back(b);
        SCOPED_TRACE(p.source);
        if (p.caughtOnLine == 0) {
            // A neighbour passes only if its file has no break at all.
            EXPECT_EQ(found, std::vector<std::string>{});
        } else {
            // For a1, caughtOnLine 3 expects a break starting with "ledger/a1.cpp:4: ".
            const std::string line = std::string(p.file) + ":" + std::to_string(p.caughtOnLine + 1) + ": ";
            // Other breaks in the same file are allowed; only one on the expected line is
            // required, and found is printed when none is there.
            EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const auto& b) { return b.starts_with(line); }))
                << ::testing::PrintToString(found);
        }
    }
}

} // namespace
