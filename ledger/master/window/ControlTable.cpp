/*
 * Turns a table of FormControl rows into widgets and places them. Make creates one widget per row,
 * or none for a spring, and BuildControls puts each into the layout that its area index picks.
 * Grid rows that share a row and column are gathered into one cell, which PlaceCell lays out.
 * NextInArray walks the indexes of one named control array in table order and wraps round.
 */
#include "ledger/master/window/ControlTable.h"

#include "platform/ui/DesignUnits.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstring>

namespace nv {

namespace {

using Kind = FormControl::Kind;

QWidget* Make(QWidget* form, const FormControl& c, bool second)
{
    // The caption, name and tip each come from the row's first or second choice, depending on
    // second.
    const QString caption = QString::fromUtf8(c.caption.Of(second));
    const int width = ui::DesignPixels(form, c.twips);
    QWidget* w = nullptr;
    switch (c.kind) {
    case Kind::Field: w = new QLineEdit(form); break;
    case Kind::Combo: w = new QComboBox(form); break;
    case Kind::TextCombo: w = new QComboBox(form); static_cast<QComboBox*>(w)->setEditable(true); break;
    case Kind::Caption: w = new QLabel(caption, form); static_cast<QLabel*>(w)->setAlignment(Qt::AlignRight | Qt::AlignVCenter); break;
    case Kind::Text: w = new QLabel(caption, form); break;
    case Kind::Star: w = new QLabel("*", form); w->setStyleSheet("color: red"); break;
    case Kind::Button: {
        auto* b = new QPushButton(caption, form);
        b->setAutoDefault(false);
        w = b;
        break;
    }
    case Kind::Panel: {
        auto* l = new QLabel(caption, form);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMinimumHeight(l->fontMetrics().height() + 2 * l->frameWidth() + 2);
        w = l;
        break;
    }
    case Kind::Spring: return nullptr;
    }
    // A row with an index gets the name with an underscore and the index, so "Cmb" with index 2
    // becomes "Cmb_2"; with index -1 the name is used as it stands.
    if (const char* name = c.name.Of(second))
        w->setObjectName(c.index < 0 ? QString::fromUtf8(name) : QString("%1_%2").arg(QString::fromUtf8(name)).arg(c.index));
    // A button never shrinks below its text: a design width of 60 pixels against a size hint of 75
    // gives 75.
    if (c.twips > 0) w->setMinimumWidth(c.kind == Kind::Button ? std::max(width, w->sizeHint().width()) : width);
    if (c.heightTwips > 0) w->setMinimumHeight(ui::DesignPixels(form, c.heightTwips));
    if (const char* tip = c.tip.Of(second)) w->setToolTip(QString::fromUtf8(tip));
    return w;
}

// The controls of one cell of a grid area.
struct Cell {
    QGridLayout* grid;
    const FormControl* first;
    std::vector<std::pair<QWidget*, int>> items;   // widget (none: a spring) and its stretch
};

void PlaceCell(const Cell& cell)
{
    const FormControl& c = *cell.first;
    // A lone widget goes straight into the grid with its spans and alignment. Several widgets, or
    // any spring, share a horizontal box in that cell, where each spring becomes stretch 1.
    if (cell.items.size() == 1 && cell.items[0].first) {
        cell.grid->addWidget(cell.items[0].first, c.row, c.column, c.rowSpan, c.columnSpan, c.align);
        return;
    }
    auto* side = new QHBoxLayout;
    for (const auto& [w, stretch] : cell.items) {
        if (w) side->addWidget(w, stretch);
        else side->addStretch(1);
    }
    cell.grid->addLayout(side, c.row, c.column, c.rowSpan, c.columnSpan);
}

} // namespace

std::vector<QWidget*> BuildControls(QWidget* form, std::span<const FormControl> table,
                                    std::span<QLayout* const> areas, bool secondForm)
{
    std::vector<QWidget*> made;
    std::vector<Cell> cells;
    for (const FormControl& c : table) {
        QWidget* w = Make(form, c, secondForm);
        made.push_back(w);
        QLayout* area = areas[size_t(c.area)];
        // Grid rows are gathered by grid, row and column, so the items of one cell stay together
        // in table order; a box area takes each widget or spring at once.
        if (auto* grid = qobject_cast<QGridLayout*>(area)) {
            auto same = [&](const Cell& cell) {
                return cell.grid == grid && cell.first->row == c.row && cell.first->column == c.column;
            };
            auto it = std::find_if(cells.begin(), cells.end(), same);
            // The cell keeps its first row, whose row, column, spans and alignment place the whole
            // cell.
            if (it == cells.end()) it = cells.insert(cells.end(), Cell{grid, &c, {}});
            it->items.emplace_back(w, c.stretch);
        } else if (auto* box = qobject_cast<QBoxLayout*>(area)) {
            if (w) box->addWidget(w, c.stretch, c.align);
            else box->addStretch(1);
        }
    }
    for (const Cell& cell : cells) PlaceCell(cell);
    // made runs parallel to table, with nullptr for each spring.
    return made;
}

int NextInArray(std::span<const FormControl> table, const char* name, int index)
{
    // The function collects the indexes of rows with this name in table order. It returns the
    // index after the given one and wraps to the first. It returns the first when the given index
    // is absent, and -1 when no row has the name. With the order 3,1,4, index 1 gives 4 and index
    // 4 gives 3.
    std::vector<int> order;
    for (const FormControl& c : table)
        if (c.index >= 0 && c.name.first && std::strcmp(c.name.first, name) == 0) order.push_back(c.index);
    const auto at = std::find(order.begin(), order.end(), index);
    if (at == order.end()) return order.empty() ? -1 : order.front();
    return std::next(at) == order.end() ? order.front() : *std::next(at);
}

} // namespace nv
