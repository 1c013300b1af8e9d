// Which folder may include what, as the house is drawn: nothing includes a
// folder above it, the ledger components include nothing of each other, the
// engine, the ledger's common modules and the automation layer include no
// Qt, and the ledger's books no widget: its windows live in window/ folders,
// which only they, the plug-ins and the program that make them include.
// CONTRIBUTING.md lists the same rules.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A Qt header, or one of our libraries built on Qt.
#define NV_QT R"(Q[A-Za-z0-9]*(\.h)?|Qt[A-Za-z0-9]*/.*|platform/(qt|ui)/.*)"

// The forbidden target of the books' rule: a header of Qt Widgets or Qt GUI.
constexpr const char* kWidgetsOrGui = "Qt Widgets or Qt GUI";

// The files of the ledger that are windows: each component's window/, and
// the shell's components that are a window whole and its program.
#define NV_WINDOWS R"(ledger/[^/]+/window/.*|ledger/shell/(ClockPanel|InfoPanel|ime|main)/.*)"

struct Rule {
    const char* folder;    // below the source root, with everything under it
    const char* forbidden; // what a root-relative #include target must not match, or kWidgetsOrGui
    const char* what;      // for the failure message
    const char* planted;   // an include the rule must catch ...
    const char* allowed;   // ... and a neighbouring one it must let through
    // Files below folder the rule leaves alone (a root-relative pattern); for
    // such a rule the planted include goes into a copy of the folder, at the
    // end of a file of the product that must not have it and of one that may.
    const char* outside = nullptr;
    const char* plantedIn = nullptr;
    const char* passesIn = nullptr;
};

const Rule kRules[] = {
    {"engine", NV_QT, "Qt", "#include <QPainter>", "#include \"platform/gdi/DeviceContext.h\""},
    {"engine", R"((control|ledger|Viewer)/.*)", "the control, the ledger or the viewer",
     "#include \"control/CXForm.h\"", "#include \"ImageTool/ImgTool.h\""},
    {"platform", R"((engine|ImageTool|control|ledger|Viewer)/.*)", "a folder above it",
     "#include \"engine/core/File.h\"", "#include \"platform/core/Paths.h\""},
    {"platform/automation", NV_QT, "Qt", "#  include <QtCore/QVariant>", "#include \"platform/core/Cp932.h\""},
    {"ImageTool", R"((engine|control|ledger|Viewer)/.*)", "a folder above it",
     "#include \"engine/render/ImageDrawer.h\"", "#include \"platform/core/Paths.h\""},
    {"control", R"((ledger|Viewer)/.*)", "the ledger or the viewer", "#include \"Viewer/MainFrame.h\"",
     "#include \"engine/store/TvDocStore.h\""},
    {"Viewer", R"((ledger|control)/.*)", "the ledger or the control",
     "#include \"../../control/typelib/TvlError.h\"", "#include \"platform/qt/QtDeviceContext.h\""},
    {"ledger", R"(Viewer/.*|control/(?!typelib/).*)", "the viewer, or the control beyond its type library",
     "#include \"control/CInkplateCtrl.h\"", "#include \"control/typelib/TvlError.h\""},
    {"ledger/common", NV_QT, "Qt", "#include \"platform/ui/Prompt.h\"", "#include \"platform/db/Database.h\""},
    {"ledger/common", R"(ledger/(shell|master|journal)/.*)", "a ledger component",
     "#include \"ledger/journal/JournalBook.h\"", "#include \"ledger/common/CompanyFile.h\""},
    {"ledger/shell", R"(ledger/(master|journal)/.*)", "another ledger component",
     "#include \"ledger/master/window/PartyRegisterDialog.h\"", "#include \"ledger/shell/window/MenuForm.h\""},
    {"ledger/master", R"(ledger/(shell|journal)/.*)", "another ledger component",
     "#include \"ledger/journal/JournalBook.h\"", "#include \"ledger/common/CompanyFile.h\""},
    {"ledger/journal", R"(ledger/(shell|master)/.*)", "another ledger component",
     "#include \"ledger/shell/window/MenuForm.h\"", "#include \"engine/model/TvForm.h\""},
    {"ledger", kWidgetsOrGui, "Qt Widgets or Qt GUI outside a window", "#include <QWidget>", "#include <QString>",
     NV_WINDOWS, "ledger/master/CompanyEditor.cpp", "ledger/master/window/CompanyForm.cpp"},
    {"ledger", kWidgetsOrGui, "Qt Widgets or Qt GUI outside a window", "#include <QDialog>", "#include <QStringList>",
     NV_WINDOWS, "ledger/journal/JournalBook.cpp", "ledger/shell/InfoPanel/AboutClass.cpp"},
    {"ledger", kWidgetsOrGui, "Qt Widgets or Qt GUI outside a window", "#include <QtGui/qguiapplication.h>",
     "#include <QtCore/QObject>", NV_WINDOWS, "ledger/journal/print/DrawingJob.cpp",
     "ledger/journal/window/JournalDialogPrint.cpp"},
    {"ledger/master", R"(ledger/master/window/.*)", "its window/ outside window/ and plugins/",
     "#include \"window/ItemNameForm.h\"", "#include \"ledger/master/ItemNames.h\"", R"(ledger/master/(window|plugins)/.*)",
     "ledger/master/ItemNames.cpp", "ledger/master/plugins/FirmProfile.cpp"},
    {"ledger/journal", R"(ledger/journal/window/.*)", "its window/ outside window/ and plugins/",
     "#include \"../window/JournalDialog.h\"", "#include \"ledger/journal/JournalBook.h\"",
     R"(ledger/journal/(window|plugins)/.*)", "ledger/journal/print/JournalPrinting.cpp",
     "ledger/journal/plugins/SalesJournal.cpp"},
    {"ledger/shell", R"(ledger/shell/window/.*)", "its window/ outside window/ and main/",
     "#include \"ledger/shell/window/MenuForm.h\"", "#include \"ledger/shell/MenuBooks.h\"",
     R"(ledger/shell/(window|main)/.*)", "ledger/shell/MenuBooks.cpp", "ledger/shell/main/main.cpp"},
};

// The names Qt installs for a module's headers, as <QWidget> and
// <qwidget.h> name them.
std::set<std::string> HeaderNames(const char* folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

bool WidgetsOrGui(const std::string& name)
{
    static const std::set<std::string> widgets = HeaderNames(NV_QT_WIDGETS_HEADERS);
    static const std::set<std::string> gui = HeaderNames(NV_QT_GUI_HEADERS);
    if (name.starts_with("QtWidgets/") || name.starts_with("QtGui/")) return true;
    return widgets.contains(name) || gui.contains(name);
}

// "file:line: #include ..." for every include in a source file below
// root/folder, but those outside the rule, whose target the rule forbids. A
// quoted target written relative to the including file ("../x.h", or a file
// beside it) counts as the root-relative path it names.
std::vector<std::string> Violations(const fs::path& root, const Rule& rule)
{
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    const bool widgetsOrGui = rule.forbidden == kWidgetsOrGui;
    const std::regex target(widgetsOrGui ? "" : rule.forbidden);
    const std::regex outside(rule.outside ? rule.outside : "");
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root / rule.folder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
        if (rule.outside && std::regex_match(entry.path().lexically_relative(root).generic_string(), outside)) continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            std::string name = m[2].str();
            const fs::path beside = (entry.path().parent_path() / name).lexically_normal();
            if (m[1] == "\"" && (name.starts_with(".") || fs::exists(beside)))
                name = beside.lexically_relative(root).generic_string();
            if (widgetsOrGui ? WidgetsOrGui(name) : std::regex_match(name, target))
                found.push_back(entry.path().string() + ":" + std::to_string(n) + ": " + line);
        }
    }
    return found;
}

TEST(IncludeRules, EachFolderIncludesOnlyWhatItMay)
{
    std::set<std::string> read;   // a rule with several planted rows is read once
    for (const Rule& rule : kRules) {
        if (!read.insert(std::string(rule.folder) + "\n" + rule.forbidden + "\n" + (rule.outside ? rule.outside : ""))
                 .second)
            continue;
        ASSERT_TRUE(fs::is_directory(fs::path(NV_SOURCE_DIR) / rule.folder)) << rule.folder;
        for (const std::string& v : Violations(NV_SOURCE_DIR, rule))
            ADD_FAILURE() << rule.folder << " includes " << rule.what << ": " << v;
    }
}

// The lines of a file.
int LineCount(const fs::path& file)
{
    const std::string bytes = nvtest::ReadFileBytes(file);
    return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// Each rule catches its planted include, deep in its folder or at the end of
// the product file it names, and passes the allowed one beside it, a comment
// naming the forbidden header, a file that is not source and, for a rule that
// leaves files alone, the same include in one of them.
TEST(IncludeRules, EachRuleCatchesAPlantedInclude)
{
    for (const Rule& rule : kRules) {
        SCOPED_TRACE(std::string(rule.folder) + ": " + rule.planted + (rule.plantedIn ? " in " : "") +
                     (rule.plantedIn ? rule.plantedIn : ""));
        nvtest::TempDir dir;
        fs::path planted = dir.path() / rule.folder / "sub" / "planted.cpp";
        if (rule.plantedIn) {
            fs::create_directories(dir.path() / rule.folder);
            fs::copy(fs::path(NV_SOURCE_DIR) / rule.folder, dir.path() / rule.folder, fs::copy_options::recursive);
            planted = dir.path() / rule.plantedIn;
            std::ofstream(dir.path() / rule.passesIn, std::ios::app) << rule.planted << "\n";
        } else {
            fs::create_directories(planted.parent_path());
        }
        const int line = fs::exists(planted) ? LineCount(planted) + 2 : 2;
        std::ofstream(planted, std::ios::app) << rule.allowed << "\n" << rule.planted << "\n// " << rule.planted << "\n";
        nvtest::WriteFileBytes(planted.parent_path() / "notes.txt", std::string(rule.planted) + "\n");
        const auto found = Violations(dir.path(), rule);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NE(found[0].find(planted.filename().string() + ":" + std::to_string(line) + ": "), std::string::npos)
            << found[0];
    }
}

} // namespace
