#pragma once
// The widths of the register grid's columns: each captioned column at its
// drawn width, or as wide as its caption needs, and as rows are read widened
// to show its values whole (a postcode, a name) up to sixteen full-width
// characters; a longer value is cut there.
#include "ledger/master/window/PartyGridModel.h"

#include <array>

class QTableView;

namespace nv {

class PartyColumns {
public:
    // Follows the model's reloads from now on.
    PartyColumns(QTableView* grid, PartyGridModel& model);

    // The drawn widths, once the captions are known.
    void sRegisterGridColumns();

private:
    void FitColumnsToValues();

    QTableView* grid_;
    PartyGridModel& model_;
    std::array<int, kPartyColumnCount> drawnWidths_{};   // pixels; 0 for a column left as it is
};

} // namespace nv
