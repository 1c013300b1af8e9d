// The input-method component through its ProgID: hints on a line edit named
// by its handle, both spellings of the ProgID, unknown and stale handles.
#include "support/TestApp.h"
#include "ledger/shell/ime/ImeComponent.h"
#include "platform/ui/WidgetHandle.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace nv;

namespace {

// SetUp writes a one-line, tab-separated ProgID table naming the plugin built into NV_IME_PLUGIN
// and its class, and points NIVALO_PROGIDS at it so CreateObject can find the component. TearDown
// unsets it. EnsureWidgetApp is needed before any QLineEdit is made.
struct ImeComponentTest : ::testing::Test {
    nvtest::TempDir dir;
    void SetUp() override
    {
        nvtest::EnsureWidgetApp();
        std::string progids = dir.file("progids");
        std::ofstream(progids, std::ios::binary) << "NvZzIME.imeClass\t" NV_IME_PLUGIN "\timeClass\t\n";
        setenv("NIVALO_PROGIDS", progids.c_str(), 1);
    }
    void TearDown() override { unsetenv("NIVALO_PROGIDS"); }
};

TEST_F(ImeComponentTest, ModesBecomeHintsOnTheWidgetOfTheHandle)
{
    QLineEdit edit;
    const int32_t handle = ui::WidgetHandle(&edit);
    // Asking twice for the same widget gives the same handle, so the component can find the edit
    // again from the number.
    EXPECT_EQ(ui::WidgetHandle(&edit), handle);
    // With open 0, Latin is preferred and 0 is recorded whatever the mode; so is open 1 with mode
    // 0. Open 1 with mode 9 or 3 clears the preference and records the mode. Each row flips the
    // state left by the one before, so setting and clearing the hint are both seen, under both
    // spellings.
    const struct { const char* progId; int32_t open, mode; bool latin; int recorded; } cases[] = {
        {"NvZzIME.imeClass", 0, 0, true, 0},  {"NvZzIME.imeClass", 1, 9, false, 9},
        {"NvZzIME.IMEClass", 0, 0, true, 0},  {"NvZzIME.IMEClass", 1, 3, false, 3},
        {"NvZzIME.imeClass", 1, 0, true, 0},  {"NvZzIME.imeClass", 1, 9, false, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.progId) + " " + std::to_string(c.open) + " " + std::to_string(c.mode));
        ObjectRef ime = CreateObject(c.progId);
        ime.Call("ChangeIMEModeEX", {Variant(handle), Variant(c.open), Variant(c.mode)});
        EXPECT_EQ(edit.inputMethodHints().testFlag(Qt::ImhPreferLatin), c.latin);
        EXPECT_EQ(edit.property(kImeModeProperty).toInt(), c.recorded);
    }
}

TEST_F(ImeComponentTest, UnknownAndStaleHandlesDoNothing)
{
    ObjectRef ime = CreateObject("NvZzIME.imeClass");
    // The handle is taken from a widget that is destroyed at the end of the block. After that its
    // handle maps to nullptr rather than to freed memory.
    int32_t stale = 0;
    {
        QLineEdit gone;
        stale = ui::WidgetHandle(&gone);
        EXPECT_EQ(ui::WidgetOfHandle(stale), &gone);
    }
    EXPECT_EQ(ui::WidgetOfHandle(stale), nullptr);
    // A stale handle, zero, a negative number and one never issued must each be ignored without an
    // exception.
    for (int32_t h : {stale, 0, -5, 999999})
        EXPECT_NO_THROW(ime.Call("ChangeIMEModeEX", {Variant(h), Variant(int32_t{1}), Variant(int32_t{9})}));
    // A null widget gets handle 0, so 0 never names a live widget.
    EXPECT_EQ(ui::WidgetHandle(nullptr), 0);
}

} // namespace
