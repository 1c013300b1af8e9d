#pragma once
// The journal window's controls as tables: the party's details above the
// grid in a grid of cells, and the buttons below it, each made by a loop
// with its object name, caption, design width and tip.
#include <QSize>
#include <QString>

#include <span>
#include <vector>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace nv {

// A label of the head: a caption or a party's value, in its row and column
// of the head's grid; column 3 holds the rest of its row side by side.
struct JournalLabel {
    const char* name;
    const char* text;   // nullptr: the value, filled in once the party is read
    int row, column;
    int twips;          // design width, given up down to the text's on a small screen
};

// The head's labels in body, then the note under them; the first label is
// the book's title in bold.
void BuildJournalHead(QWidget* form, QBoxLayout* body, const QString& title);

struct JournalButton {
    const char* name;
    const char* text;
    const char* tip;
    bool apart;   // stands apart at the right
};

// The buttons in a row of body, in table order (their tab order).
std::vector<QPushButton*> BuildJournalButtons(QWidget* form, QBoxLayout* body, std::span<const JournalButton> table);

} // namespace nv
