/*
 * Sets up each menu test on its own temporary data folder: environment variables point the menu at
 * a side log and at a ProgID file listing stub components, and a scripted prompt stays installed
 * while the test runs. SetUp must run before MakeMenu or StartMenu, because the menu reads the
 * hooks and environment it leaves. TearDown drops the prompt scope and restores the working
 * directory. ProgramsOnPath saves five environment variables when built and restores or unsets
 * each one when destroyed. A global test environment makes sure one widget application exists
 * before any test runs.
 */
#include "support/TestApp.h"
#include "MenuTestSupport.h"

#include "platform/automation/Automation.h"

#include <QApplication>
#include <QFile>

#include <cstdlib>
#include <fstream>

namespace nvtest {

ProgramsOnPath::ProgramsOnPath(const QStringList& programs)
{
    // Saved before any setenv below, so the destructor gets back the values the test began with.
    // An unset variable is kept as nullopt and is unset again rather than set to empty.
    for (const char* name : {"PATH", "XDG_DATA_DIRS", "XDG_DATA_HOME", "BROWSER", "DEFAULT_BROWSER"}) {
        const char* value = std::getenv(name);
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    for (const QString& program : programs) {
        // Each program is a bare shell script, made executable for its owner, which is enough for
        // a PATH search to find it.
        std::ofstream(bin_.file(program.toStdString())) << "#!/bin/sh\n";
        std::filesystem::permissions(bin_.file(program.toStdString()), std::filesystem::perms::owner_all);
    }
    // With no programs, PATH is set empty rather than to the folder, so no program can be found at
    // all.
    setenv("PATH", programs.isEmpty() ? "" : bin_.path().c_str(), 1);
    setenv("XDG_DATA_DIRS", bin_.path().c_str(), 1);
    setenv("XDG_DATA_HOME", bin_.path().c_str(), 1);
    unsetenv("BROWSER");
    unsetenv("DEFAULT_BROWSER");
}

ProgramsOnPath::~ProgramsOnPath()
{
    for (const auto& [name, value] : saved_) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
}

void MenuFixture::SetUp()
{
    // Saved because a test may change the working directory; TearDown puts it back.
    cwd_ = std::filesystem::current_path();
    setenv("NIVALO_HOME", home_.path().c_str(), 1);
    setenv("NIVALO_STUB_LOG", side_.file("calls.log").c_str(), 1);
    unsetenv("NIVALO_STUB_DBNAME");
    RegisterStubs();
    auto p = std::make_unique<nv::ui::ScriptedPrompt>();
    // The raw pointer is valid only while scope_ owns the prompt, which is why TearDown resets
    // scope_ first.
    prompt_ = p.get();
    scope_ = std::make_unique<nv::ui::ScopedPrompt>(std::move(p));
}

void MenuFixture::TearDown()
{
    scope_.reset();
    std::filesystem::current_path(cwd_);
    unsetenv("NIVALO_PROGIDS");
    unsetenv("NIVALO_HOME");
}

void MenuFixture::RegisterStubs(const QStringList& progIds)
{
    // Static, so the number keeps growing across every fixture in the process and no two calls
    // share a file name.
    static int generation = 0;
    // A new file name each time, so the registry reads it afresh.
    std::string file = side_.file("progids" + std::to_string(++generation));
    std::string text;
    const nv::PluginApi& api = nv::LoadPlugin(NV_TEST_SHELL_STUBS);
    for (size_t i = 0; i < api.classCount; ++i) {
        QString id = QString::fromLatin1(api.classes[i].progId);
        // An empty list keeps every class the plugin declares.
        if (!progIds.isEmpty() && !progIds.contains(id)) continue;
        // One tab-separated line per class: ProgID, plugin path, type name, then an empty last
        // field.
        text += std::string(api.classes[i].progId) + "\t" + NV_TEST_SHELL_STUBS + "\t" + api.classes[i].typeName + "\t\n";
    }
    WriteFileBytes(file, text);
    setenv("NIVALO_PROGIDS", file.c_str(), 1);
}

void MenuFixture::UseBuiltComponents()
{
    unsetenv("NIVALO_PROGIDS");
}

void MenuFixture::WriteCompany(float screenFlag)
{
    nv::CompanyFile f;
    f.Settings.OwnerName = nv::FixedText("山田太郎", nv::kOwnerNameWidth);
    f.Settings.OwnerKana = nv::FixedText("やまだたろう", nv::kOwnerKanaWidth);
    f.Settings.Term = 5;
    f.Settings.StartYear = 2024, f.Settings.StartMonth = 4, f.Settings.StartDay = 1;
    f.Settings.EndYear = 2025, f.Settings.EndMonth = 3, f.Settings.EndDay = 31;
    f.Settings.BusinessForm = -1;
    f.Settings.TaxRate = 10;
    f.Settings.PurchaseClosingDay = "２０日";
    f.Settings.SalesClosingDay = "末日";
    f.Settings.PrintName = nv::FixedText("山田商店", nv::kPrintNameWidth);
    f.ScreenFlag = screenFlag;
    nv::WriteCompanyFile(Home(nv::kCompanyFileName), f);
}

std::unique_ptr<nv::MenuForm> MenuFixture::MakeMenu()
{
    nv::MenuHooks hooks;
    // A fixed date keeps any date-dependent output the same on every run.
    hooks.today = [] { return QDate(2024, 12, 8); };
    // Records each URL and answers with openResult_, so a test sets it false before the call to
    // make the open fail.
    hooks.openUrl = [this](const QUrl& url) {
        opened_.push_back(url);
        return openResult_;
    };
    hooks.programFolder = programFolder_;
    return std::make_unique<nv::MenuForm>(hooks);
}

std::unique_ptr<nv::MenuForm> MenuFixture::StartMenu()
{
    auto menu = MakeMenu();
    menu->Load();
    menu->show();
    return menu;
}

QStringList MenuFixture::Log() const
{
    QFile f(QString::fromStdString(side_.file("calls.log")));
    // A log that was never written, because no stub was called, reads as an empty list.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::string MenuFixture::TemplatePath() const
{
    return std::string(NV_BINARY_DIR) + "/share/" + "空の補助簿DB.MDB";
}

} // namespace nvtest

namespace {

// One application for every test of this program.
class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        nvtest::EnsureWidgetApp();
    }
};

// Registered during static initialisation; gtest owns the environment from here on and runs its
// SetUp before the first test.
[[maybe_unused]] const ::testing::Environment* const kApp = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace
