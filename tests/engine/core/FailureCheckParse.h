#pragma once
// Reading many sources with libclang fast: sources sharing the flags that
// decide what a header means share one precompiled header of the library
// headers they include, and are read in parallel.
#include "FailureCheck.h"

#include <clang-c/Index.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace nvtest {

std::string Text(CXString s);

// Calls each(index, i) for i below count on as many threads as there are
// processors (at most 8), each thread with its own index.
void InParallel(size_t count, const std::function<void(CXIndex, size_t)>& each);

// Whether a source or a header of ours it includes names NDEBUG: where the
// two configurations of the build read it differently.
bool SaysNdebug(const std::filesystem::path& file, const std::filesystem::path& root);

class GroupedParser {
public:
    GroupedParser(const std::vector<SourceToCheck>& sources, const std::filesystem::path& root);
    ~GroupedParser();
    GroupedParser(const GroupedParser&) = delete;
    GroupedParser& operator=(const GroupedParser&) = delete;

    // Reads source i (with its group's header where that suits it); the
    // compiler's first error, or empty.
    std::string Parse(CXIndex index, size_t i, CXTranslationUnit* tu) const;

private:
    struct Group {
        std::vector<std::string> args; // the first source's, with every search path of the group
        std::vector<std::string> headers;
        std::set<std::string> paths;
        std::string pch; // empty when none could be made
    };
    std::vector<SourceToCheck> sources_;
    std::vector<size_t> groupOf_;
    std::vector<Group> groups_;
    std::filesystem::path folder_;
};

} // namespace nvtest
