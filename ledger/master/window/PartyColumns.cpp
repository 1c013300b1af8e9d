/*
 * Sizes each captioned register column once its caption is known, keeps that width in pixels, and
 * refits those columns to their values after every model reload.
 */
#include "ledger/master/window/PartyColumns.h"

#include "platform/ui/DesignUnits.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace nv {

PartyColumns::PartyColumns(QTableView* grid, PartyGridModel& model) : grid_(grid), model_(model)
{
    QObject::connect(&model_, &PartyGridModel::Reloaded, grid_, [this] { FitColumnsToValues(); });
}

void PartyColumns::sRegisterGridColumns()
{
    const std::array<int, kPartyColumnCount> twips = model_.DrawnCaptions();
    for (int c = 0; c < kPartyColumnCount; ++c) {
        if (twips[size_t(c)] == 0) continue;
        drawnWidths_[size_t(c)] = ui::HeaderFitWidth(grid_->horizontalHeader(), model_.Caption(c),
                                                     ui::DesignPixels(grid_, twips[size_t(c)]));
        grid_->setColumnWidth(c, drawnWidths_[size_t(c)]);
    }
}

void PartyColumns::FitColumnsToValues()
{
    const QAbstractItemView* view = grid_;
    const int widest = grid_->fontMetrics().horizontalAdvance(QString(16, QChar(0x3042)));
    for (int c = 0; c < kPartyColumnCount; ++c) {
        const int drawn = drawnWidths_[size_t(c)];
        // The drawn width is the floor and sixteen full-width characters the cap. With drawn 80
        // and cap 200, a value needing 350 gets 200 and one needing 50 keeps 80.
        if (drawn > 0) grid_->setColumnWidth(c, std::clamp(view->sizeHintForColumn(c), drawn, std::max(drawn, widest)));
    }
}

} // namespace nv
