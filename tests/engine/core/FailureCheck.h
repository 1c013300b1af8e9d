#pragma once
// The failure model read from the compiler's syntax tree (libclang): every
// catch hands what it caught to a throw, to a failure of ours being made, to
// the log or to its function's caller; nothing is thrown but a failure of
// ours; no text goes to the console, nor a window outside the prompt of
// platform/ui. Names are taken as the compiler resolves them, so a `using`,
// an alias or a macro hides nothing. FailureCheck.cpp states the rules whole.
#include <filesystem>
#include <string>
#include <vector>

namespace nvtest {

struct SourceToCheck {
    std::filesystem::path file;
    std::vector<std::string> args; // the compiler's, without the file and its output
};

struct FailureCheckResult {
    // "folder/file.cpp:line: what", sorted, each once.
    std::vector<std::string> breaks;
    // Sources the compiler could not read whole: "file: its first error".
    std::vector<std::string> unreadable;
};

// Checks the sources, in parallel, each as the build's configuration reads it
// and with NDEBUG the other way; code is read in the files below `root`
// only (a header of root's counts once however many sources include it), and
// files are named relative to it.
FailureCheckResult CheckFailures(const std::vector<SourceToCheck>& sources, const std::filesystem::path& root);

// The product's sources as the build compiles them: the entries of
// compile_commands.json below the folders named, relative to root.
std::vector<SourceToCheck> BuiltSources(const std::filesystem::path& buildDir, const std::filesystem::path& root,
                                        const std::vector<std::string>& folders);

} // namespace nvtest
