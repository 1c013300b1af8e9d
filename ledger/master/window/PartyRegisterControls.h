#pragma once
// The supplier and customer register's form as its table of controls.
#include "ledger/master/window/ControlTable.h"

#include <span>

namespace nv {

// The form's layouts, top to bottom: the party's fields, the search, the
// buttons below the grid, and the foot.
enum PartyRegisterArea { kPartyFields, kPartySearch, kPartyButtons, kPartyFoot, kPartyAreaCount };

// In the order of the tab stops. Captions and names that differ give the
// supplier's first, then the customer's.
std::span<const FormControl> PartyRegisterControls();

} // namespace nv
