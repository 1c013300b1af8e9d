#pragma once
// The journal window's controls as tables: the party's details above the
// grid in a grid of cells, and the buttons below it, each made by a loop
// with its object name, caption, design width and tip.
#include "ledger/common/JournalSide.h"
#include "ledger/journal/PartyRecord.h"

#include <QSize>
#include <QString>

#include <vector>

class QAction;
class QBoxLayout;
class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace nv {

class JournalGridDelegate;
class JournalGridModel;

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

// The party's values in the head's labels.
void FillJournalHead(QWidget* form, const PartyRecord& party);

// The buttons in a row of body in their tab order: 残高更新, the side's
// ledger, 集計表, 更新, 再表示, 削除, and 閉じる apart at the right.
std::vector<QPushButton*> BuildJournalButtons(QWidget* form, QBoxLayout* body, const SideWords& words);

// The print menu's two items (the ledger named by its side, the summary)
// on the form's menu bar.
std::vector<QAction*> BuildJournalMenu(QWidget* form, QVBoxLayout* top, const char* ledgerItem);

// The grid of lines in body, on the model, with its delegate: one row
// selected, typed into at a key, a few lines in sight on a small screen.
QTableView* BuildJournalGrid(QWidget* form, QBoxLayout* body, JournalGridModel& model, JournalGridDelegate*& delegate);

// The record navigator under the buttons, and the status bar below body.
struct JournalPanels {
    QLabel* navigator;
    QLabel* status;
};
JournalPanels BuildJournalPanels(QWidget* form, QVBoxLayout* top, QVBoxLayout* body);

} // namespace nv
