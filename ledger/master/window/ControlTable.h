#pragma once
// A form as a table of its controls: each control's kind, its name in the
// form, its caption, where it sits and the editor field it shows. The
// builder makes the widgets in table order, which is the order of the tab
// stops, and lays each out in its area: in a grid by row and column (the
// controls of one cell side by side, in table order), or in a row or column
// one after another.
#include <QObject>
#include <QString>
#include <Qt>

#include <span>
#include <vector>

class QLayout;
class QWidget;

namespace nv {

// A text that may differ between the two forms one table serves (the
// supplier and the customer register); nullptr for none.
struct FormWords {
    const char* first = nullptr;
    const char* second = nullptr;
    FormWords() = default;
    FormWords(const char* both) : first(both), second(both) {}
    FormWords(const char* firstForm, const char* secondForm) : first(firstForm), second(secondForm) {}
    const char* Of(bool secondForm) const { return secondForm ? second : first; }
};

struct FormControl {
    // A text combo shows any text as it stands; a spring takes the spare
    // room of its cell or row.
    enum class Kind { Field, Combo, TextCombo, Caption, Text, Star, Button, Panel, Spring };
    Kind kind;
    FormWords name;        // the form's name; an array's with index >= 0 (name_index)
    int index;             // index in the form's control array, -1 for none
    FormWords caption;
    int area;              // which of the form's layouts
    int row, column;       // in a grid area
    int field = -1;        // the editor field the control shows, -1 for none
    int twips = 0;         // drawn width, the least (more for a larger font)
    int columnSpan = 1;    // of the cell, given by its first control
    Qt::Alignment align = {};
    int stretch = 0;       // its share of the spare room beside it
    FormWords tip = {};
    int heightTwips = 0;   // drawn height, the least
    int rowSpan = 1;
};

// The index of the control of the array name that follows index in table
// order, the first after the last (-1 when the table has no such array).
int NextInArray(std::span<const FormControl> table, const char* name, int index);

// The widgets made, one per control in table order (nullptr for a spring).
// Drawn sizes are measured in form's font.
std::vector<QWidget*> BuildControls(QWidget* form, std::span<const FormControl> table,
                                    std::span<QLayout* const> areas, bool secondForm);

// A control of a form built from a table, found by its form name (an
// array's by name and index): how a window and its tests reach a control.
template <class W>
W* FormChild(const QObject* form, const char* name, int index = -1)
{
    const QString n = QString::fromUtf8(name);
    return form->findChild<W*>(index < 0 ? n : QString("%1_%2").arg(n).arg(index));
}

} // namespace nv
