/*
 * Each menu call creates a fresh object by ProgID, makes one member call on it and releases it.
 * The Open functions pass their arguments as by-reference Variants, so a component can write back
 * into them.
 */
#include "ledger/shell/ComponentCalls.h"

#include "engine/core/EngineLog.h"
#include "ledger/common/EntryVariants.h"
#include "platform/automation/Automation.h"
#include "platform/core/Failure.h"

namespace nv {

Variant CallComponent(std::string_view progId, std::string_view member, std::span<Variant> args)
{
    ObjectRef object(CreateObject(progId));
    return object.CallArgs(member, args);
}

void CallQuietly(std::string_view progId, std::string_view member)
{
    try {
        CallComponent(progId, member);
    } catch (const Failure& e) {
        // The log prefix is the ProgID up to its first dot, so "ClockPanel.tokeiClass" logs as
        // "ClockPanel.member". Only Failure is caught; any other exception still propagates.
        LogLine("Menu", std::string(progId.substr(0, progId.find('.'))) + "." + std::string(member) + ": " + LogText(e));
    }
}

std::string OpenFirmProfile(const ModuleGlobal& g)
{
    Variant path(g.AppFolderPath);
    Variant mode{int16_t(g.MenuMode)};
    Variant array = MakeArray({Variant(g.Settings.DatabaseName), Variant()});
    Variant args[] = {Variant::ByRef(&path), Variant::ByRef(&mode), Variant::ByRef(&array)};
    CallComponent("FirmProfile.companyClass", "fcFrmOp", args);
    // The component may rewrite the array's first element. If the value comes back as no array at
    // all, the name that was passed in is kept.
    return array.IsArray() ? array.Array().At(0).ToString() : g.Settings.DatabaseName;
}

void OpenRegister(ModuleGlobal& g, const char* progId, int menuMode)
{
    g.MenuMode = menuMode;
    Variant path(g.AppFolderPath);
    Variant mode{int16_t(menuMode)};
    Variant array = SettingsArrayOf(g.Settings);
    Variant args[] = {Variant::ByRef(&path), Variant::ByRef(&mode), Variant::ByRef(&array)};
    CallComponent(progId, "fcFrmOp", args);
}

void OpenAbout()
{
    Variant item{int16_t(1)};
    Variant args[] = {Variant::ByRef(&item)};
    CallComponent("InfoPanel.aboutClass", "fcFrmOp", args);
}

void OpenClock()
{
    Variant sample(int16_t(0));
    CallComponent("ClockPanel.tokeiClass", "fcFrmOp", std::span<Variant>(&sample, 1));
}

} // namespace nv
