#pragma once
// A menu on a temporary data folder and a scripted prompt, with the stub
// components registered through a ProgID file of its own, or the build's own.
#include "ledger/common/CompanyFile.h"
#include "ledger/shell/window/MenuForm.h"
#include "platform/ui/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>

namespace nvtest {

// PATH and the desktop's application folders of a machine with only these
// programs (empty: with PATH empty), for the browser look-up; put back when
// it goes.
class ProgramsOnPath {
public:
    explicit ProgramsOnPath(const QStringList& programs);
    ~ProgramsOnPath();
    ProgramsOnPath(const ProgramsOnPath&) = delete;
    ProgramsOnPath& operator=(const ProgramsOnPath&) = delete;

private:
    TempDir bin_;
    std::map<std::string, std::optional<std::string>> saved_;
};

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the ProgID file naming the stubs given (all when empty).
    void RegisterStubs(const QStringList& progIds = {});
    // The build's own components, through its registry, in place of the stubs.
    void UseBuiltComponents();
    // A valid company.w1 with the display flag given.
    void WriteCompany(float screenFlag = 0);
    std::unique_ptr<nv::MenuForm> MakeMenu();
    // Load, then show once.
    std::unique_ptr<nv::MenuForm> StartMenu();
    QStringList Log() const;
    std::string Home(const std::string& name = {}) const { return (home_.path() / name).string(); }
    std::string TemplatePath() const;

    TempDir home_;
    TempDir side_;
    nv::ui::ScriptedPrompt* prompt_ = nullptr;
    std::unique_ptr<nv::ui::ScopedPrompt> scope_;
    QList<QUrl> opened_;
    bool openResult_ = true;
    // The program's folder the menu finds its share folder from, when not
    // the test's own.
    std::optional<std::string> programFolder_;
    std::filesystem::path cwd_;
};

} // namespace nvtest
