#pragma once
// The widths of the journal grid's columns: each at its design width where
// the grid has the room, none narrower than its caption and its widest
// figure, so a figure is never cut; they follow the figures as lines are
// typed, reloaded and scrolled.
#include "ledger/journal/window/JournalGridModel.h"

#include <QString>

#include <array>
#include <functional>

class QTableView;
class QWidget;

namespace nv {

class JournalGridDelegate;

class JournalColumns {
public:
    // fitsOnReset: whether a reload of the grid fits the figure columns
    // again (not before the first paint, nor while the grid is hidden).
    JournalColumns(QTableView* grid, JournalGridModel& model, JournalGridDelegate* delegate,
                   std::function<bool()> fitsOnReset);

    // The design widths, before any line is read.
    void Set();
    // Number columns take the width of the widest figure the books hold
    // (fractions: 数量 and 単价 too, which costs a pass over every line).
    void FitFigures(bool fractionsToo);
    // Every column in the grid's view without a sideways scroll where the
    // columns can give way without cutting a caption or a figure.
    void FitToView();
    // The window widened to every column where the screen has the room.
    void FitWindow(QWidget* window);
    // The row the cursor entered, to tell what a change of its figures replaced.
    void Entered(int row);

private:
    // A cell's figure changed from before to now: its column widens to it,
    // or narrows to the books' widest once the widest is gone (before is
    // null where the row was not drawn before).
    void FigureChanged(int column, const QString* before, const QString& now);
    int FigureWidth(const QString& figure) const;
    void SetLeast(int column, int figureWidth);
    void RememberRow(int row);

    QTableView* grid_;
    JournalGridModel& model_;
    JournalGridDelegate* delegate_;
    bool set_ = false;
    std::array<int, kJournalColumnCount> wanted_{};   // each column's width where the grid has the room
    std::array<int, kJournalColumnCount> least_{};    // the least that shows its caption and figures whole
    std::array<int, kJournalColumnCount> design_{};   // the design width, or the caption's where wider
    std::array<int, kJournalColumnCount> caption_{};  // the least that shows the caption whole
    std::array<QString, kJournalColumnCount> rowBefore_;
    int rowBeforeIndex_ = -1;
};

} // namespace nv
