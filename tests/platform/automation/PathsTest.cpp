/*
 * Checks how resource paths are resolved. The data folder named by NIVALO_HOME comes first, then
 * the share folder found from the program's folder: the build tree's share/ when its marker file
 * is beside it, share/nivalo/ otherwise. Each test sets NIVALO_HOME and unsets it at the end.
 */
#include "platform/core/Paths.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace nv;
namespace fs = std::filesystem;

TEST(Paths, ResourcesComeFromTheDataFolderThenTheShareFolder)
{
    nvtest::TempDir dir;
    setenv("NIVALO_HOME", dir.path().c_str(), 1);
    // This test program runs in the build tree, whose share folder it uses.
    EXPECT_EQ(ShareFolderPath(), std::string(NV_BINARY_DIR) + "/share/");
    EXPECT_EQ(FindResourcePath("progids").value(), std::string(NV_BINARY_DIR) + "/share/progids");
    nvtest::WriteFileBytes(dir.path() / "progids", "");
    // A file in the data folder wins over the share folder, even when it is empty.
    EXPECT_EQ(FindResourcePath("progids").value(), dir.file("progids"));
    EXPECT_FALSE(FindResourcePath("no/such/thing").has_value());
    unsetenv("NIVALO_HOME");
}

TEST(Paths, TheShareFolderIsFoundFromTheProgramsFolder)
{
    // Folders made under a prefix, the program's folder, the share folder
    // expected, and the share folders a resource is looked for in after the
    // data folder.
    struct Row {
        const char* what;
        std::vector<const char*> folders;
        std::vector<const char*> files;
        const char* program;
        const char* share;
        std::vector<const char*> places;
    };
    // Only the share/nivalo-build-tree marker makes a build tree, whose places try share/nivalo/
    // before share/. Every other layout gives share/nivalo/, even when that folder does not exist.
    const Row rows[] = {
        {"installed", {"bin", "share/nivalo"}, {}, "bin", "share/nivalo/", {"share/nivalo/"}},
        {"installed, a build tree's marker beside", {"bin", "share/nivalo"}, {"share/nivalo-build-tree"}, "bin",
         "share/nivalo/", {"share/nivalo/"}},
        {"a build tree's program", {"bin", "share"}, {"share/nivalo-build-tree"}, "bin", "share/",
         {"share/nivalo/", "share/"}},
        {"a build tree's test", {"tests", "share"}, {"share/nivalo-build-tree"}, "tests", "share/",
         {"share/nivalo/", "share/"}},
        {"a share folder without the marker is no build tree's", {"bin", "share/PRINT"}, {"share/progids"}, "bin",
         "share/nivalo/", {"share/nivalo/"}},
        {"nothing beside the program", {"bin"}, {}, "bin", "share/nivalo/", {"share/nivalo/"}},
    };
    nvtest::TempDir home;
    setenv("NIVALO_HOME", home.path().c_str(), 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        nvtest::TempDir prefix;
        for (const char* f : row.folders) fs::create_directories(prefix.path() / f);
        for (const char* f : row.files) nvtest::WriteFileBytes(prefix.path() / f, "");
        // The program folder ends in a slash, the form ShareFolderPathFor takes.
        const std::string program = prefix.file(row.program) + "/";
        EXPECT_EQ(ShareFolderPathFor(program), prefix.file(row.share));
        // The data folder always heads the list of places.
        std::vector<std::string> places{home.path().string() + "/HELP/x.htm"};
        for (const char* p : row.places) places.push_back(prefix.file(p) + "HELP/x.htm");
        EXPECT_EQ(ResourcePlacesFor(program, "HELP/x.htm"), places);
    }
    unsetenv("NIVALO_HOME");
    // An empty program folder gives an empty share path.
    EXPECT_EQ(ShareFolderPathFor(""), "");
}
