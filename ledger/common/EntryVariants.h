#pragma once
// The late-binding layer's variant arrays as entry arrays: the only place a
// component's entry looks inside a Variant, and the settings array it is
// handed.
#include "ledger/common/CompanySettings.h"
#include "ledger/common/EntryValue.h"
#include "platform/automation/Variant.h"

#include <string>

namespace nv {

// The elements of an array variant (by reference or not), from its lower
// bound on. Throws EntryError naming the array for something that is not an
// array, and naming the element for a Null, an object or a nested array.
EntryArray EntryArrayOf(const Variant& array, const std::string& name);
// The settings as a component takes them (`Var_自社登録`): texts as Strings,
// numbers as Singles, element 22 Empty.
Variant SettingsArrayOf(const CompanySettings& settings);

} // namespace nv
