#include "ledger/journal/window/JournalColumns.h"

#include "ledger/journal/window/JournalGridDelegate.h"
#include "platform/ui/DesignUnits.h"
#include "platform/ui/WorkArea.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace nv {

namespace {

int Col(JournalColumn c)
{
    return static_cast<int>(c);
}

} // namespace

JournalColumns::JournalColumns(QTableView* grid, JournalGridModel& model, JournalGridDelegate* delegate,
                               std::function<bool()> fitsOnReset)
    : grid_(grid), model_(model), delegate_(delegate)
{
    // Balances change under a reload, and a line with the widest figure
    // may be gone; a typed cell changes its own row. The first paint fits
    // every figure column once, after its reload, while the grid is hidden.
    QObject::connect(&model_, &QAbstractItemModel::modelReset, grid_, [this, fitsOnReset] {
        if (fitsOnReset()) FitFigures(true);
        rowBeforeIndex_ = -1;
    });
    QObject::connect(&model_, &QAbstractItemModel::layoutChanged, grid_, [this] {
        rowBeforeIndex_ = -1;
        if (grid_->currentIndex().isValid()) RememberRow(grid_->currentIndex().row());
    });
    QObject::connect(&model_, &QAbstractItemModel::dataChanged, grid_, [this](const QModelIndex& from, const QModelIndex& to) {
        for (int r = from.row(); r <= to.row(); ++r) {
            for (int c = from.column(); c <= to.column(); ++c)
                if (IsNumberColumn(static_cast<JournalColumn>(c)))
                    FigureChanged(c, r == rowBeforeIndex_ ? &rowBefore_[static_cast<size_t>(c)] : nullptr,
                                  model_.index(r, c).data().toString());
            RememberRow(r);
        }
        FitToView();
    });
}

void JournalColumns::Entered(int row)
{
    if (row != rowBeforeIndex_) RememberRow(row);
}

void JournalColumns::Set()
{
    const int widths[kJournalColumnCount] = {500, 500, 800, 400, 400, 3400, 900, 1400, 1600, 1600, 400, 1800};
    const QHeaderView* header = grid_->horizontalHeader();
    for (int c = 0; c < kJournalColumnCount; ++c) {
        const QString caption = model_.headerData(c, Qt::Horizontal).toString();
        design_[c] = wanted_[c] = ui::HeaderFitWidth(header, caption, ui::DesignPixels(grid_, widths[c]));
        const auto column = static_cast<JournalColumn>(c);
        caption_[c] = least_[c] =
            column == JournalColumn::Item || IsNumberColumn(column) ? ui::HeaderFitWidth(header, caption, 0) : wanted_[c];
        grid_->setColumnWidth(c, wanted_[c]);
    }
    delegate_->SetItemEditorWidth(design_[Col(JournalColumn::Item)]);
    set_ = true;
}

void JournalColumns::FitFigures(bool fractionsToo)
{
    const std::array<QString, kJournalColumnCount> figures = model_.LongestFigures(fractionsToo);
    for (int c = 0; c < kJournalColumnCount; ++c) {
        const auto column = static_cast<JournalColumn>(c);
        if (IsNumberColumn(column) && (fractionsToo || !JournalGridModel::HoldsFractions(column)))
            SetLeast(c, FigureWidth(figures[static_cast<size_t>(c)]));
    }
    FitToView();
}

int JournalColumns::FigureWidth(const QString& figure) const
{
    // A figure is never cut: its column takes the text, the item view's
    // margins on both sides and the grid line. Drawn at a screen scale of
    // 125 % a text takes a fraction of a pixel more than its rounded width,
    // and a cell cuts it at the first.
    if (figure.isEmpty()) return 0;
    const int margin = grid_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid_) + 1;
    const int text = int(std::ceil(QFontMetricsF(grid_->font()).horizontalAdvance(figure)));
    return text + 2 * margin + (grid_->showGrid() ? 1 : 0);
}

void JournalColumns::SetLeast(int column, int figureWidth)
{
    least_[column] = std::max(caption_[column], figureWidth);
    wanted_[column] = std::max(design_[column], least_[column]);
}

void JournalColumns::FigureChanged(int column, const QString* before, const QString& now)
{
    if (!set_) return;
    const int need = FigureWidth(now);
    if (need > least_[column]) {
        SetLeast(column, need);
        return;
    }
    // The column narrows only when the figure it was widened for is gone;
    // a figure not known before may have been that one.
    if (need == least_[column] || least_[column] == caption_[column]) return;
    if (before && FigureWidth(*before) < least_[column]) return;
    const auto c = static_cast<JournalColumn>(column);
    const std::array<QString, kJournalColumnCount> figures = model_.LongestFigures(JournalGridModel::HoldsFractions(c));
    SetLeast(column, FigureWidth(figures[static_cast<size_t>(column)]));
}

void JournalColumns::RememberRow(int row)
{
    rowBeforeIndex_ = row;
    for (int c = 0; c < kJournalColumnCount; ++c)
        rowBefore_[static_cast<size_t>(c)] =
            IsNumberColumn(static_cast<JournalColumn>(c)) ? model_.index(row, c).data().toString() : QString();
}

void JournalColumns::FitToView()
{
    if (!set_) return;
    // The vertical scroll bar's room is kept whether or not it shows, so
    // the columns do not shift as lines fill the view.
    const QHeaderView* indicator = grid_->verticalHeader();
    const int room = grid_->contentsRect().width() - std::max(indicator->minimumWidth(), indicator->sizeHint().width()) -
                     grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
    int excess = -room;
    for (int c = 0; c < kJournalColumnCount; ++c) excess += wanted_[c];
    // The figure columns give up their room beyond their widest figure
    // first, the balance's first, so that 品名 keeps as many characters as
    // the window holds; then 品名 gives way (its whole text in a tip).
    const JournalColumn order[] = {JournalColumn::Balance,   JournalColumn::Settlement, JournalColumn::Amount,
                                   JournalColumn::UnitPrice, JournalColumn::Quantity,   JournalColumn::Item};
    std::array<int, kJournalColumnCount> width = wanted_;
    for (JournalColumn column : order) {
        const int c = Col(column);
        const int give = std::clamp(excess, 0, wanted_[c] - least_[c]);
        width[c] -= give;
        excess -= give;
    }
    for (int c = 0; c < kJournalColumnCount; ++c)
        if (grid_->columnWidth(c) != width[c]) grid_->setColumnWidth(c, width[c]);
}

void JournalColumns::FitWindow(QWidget* window)
{
    // Every column at its full width where the screen has the room; where it
    // has not, the columns give way, and the grid scrolls where that is not
    // enough.
    int total = 0;
    for (int c = 0; c < kJournalColumnCount; ++c) total += wanted_[c];
    const int frame = 2 * grid_->frameWidth();
    const int bar = grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
    const int wanted = total + grid_->verticalHeader()->sizeHint().width() + frame + bar;
    if (wanted > grid_->width()) window->resize(window->width() + wanted - grid_->width(), window->height());
    ui::FitIntoWorkArea(window);
    FitToView();
}

} // namespace nv
