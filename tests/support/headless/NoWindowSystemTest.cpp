// Built into each program that tests classes without a window: its tests
// run with no GUI platform and no display, and nothing it links brings in a
// library of Qt's GUI.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

TEST(NoWindowSystem, NoLibraryOfQtsGuiIsLoaded)
{
    static const std::regex gui(R"(libQt[0-9]*(Gui|Widgets|OpenGL|PrintSupport)\.so)");
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) EXPECT_FALSE(std::regex_search(line, gui)) << line;
}
