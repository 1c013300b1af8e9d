#pragma once
// The menu's hand-over to the ledger components by ProgID, each given its
// arguments as its fcFrmOp takes them. A failure to make or call one is
// thrown; the screens of the components are theirs.
#include "ledger/common/ModuleGlobal.h"
#include "platform/automation/Variant.h"

#include <span>
#include <string>
#include <string_view>

namespace nv {

// A component call by ProgID, released right after.
Variant CallComponent(std::string_view progId, std::string_view member, std::span<Variant> args = {});
// One that only tidies or pleases: its failure goes to the log alone.
void CallQuietly(std::string_view progId, std::string_view member);

// 自社登録 over the books of the settings; the books it was closed on.
std::string OpenFirmProfile(const ModuleGlobal& g);
// A register in its menu mode (1 suppliers, 2 customers), which it keeps.
void OpenRegister(ModuleGlobal& g, const char* progId, int menuMode);
// The version box and the clock.
void OpenAbout();
void OpenClock();

} // namespace nv
