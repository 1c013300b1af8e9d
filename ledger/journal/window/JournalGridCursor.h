#pragma once
// The cursor in the journal's grid: Enter and Tab move it on through the
// line and to a new line after the balance, a row left is saved, a typed
// cell is committed before any command, the input method follows the
// column, a refused cell is said, and the line being typed stays in sight.
#include "ledger/common/StepOutcome.h"
#include "ledger/journal/JournalBook.h"
#include "ledger/journal/window/JournalGridModel.h"

#include <QObject>

#include <functional>

class QLabel;
class QTableView;

namespace nv {

class JournalColumns;
class JournalGridDelegate;

class JournalGridCursor : public QObject {
public:
    // saveRow saves the book's edits and says a failure (false then).
    JournalGridCursor(QTableView* grid, JournalGridModel& model, JournalGridDelegate* delegate, QLabel* navigator,
                      JournalColumns& columns, std::function<bool()> saveRow);

    void SetBook(JournalBook* book) { book_ = book; }
    // Enter or Tab in the current cell with no editor open.
    void KeyEntry(int key);
    // The cell at row and column, the row left saved first.
    void MoveTo(int row, int column);
    // The cell at row and column with no save (the rows changed under it).
    void PlaceAt(int row, int column);
    // The new line's month, or the last line's.
    void ShowNewLine();
    // The open editor's text into the book, before a command runs.
    void CloseOpenEditor();
    // A failed step said, the cursor back in its row at the column.
    void WarnAndReturnTo(const StepOutcome& out, int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A typed cell the book refused, said.
    void Refused(JournalColumn column, const std::string& message);
    bool CommitEditor(const QString& text);
    void KeepCurrentInView();
    void CurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void ChangeIme(int column);

    QTableView* grid_;
    JournalGridModel& model_;
    JournalGridDelegate* delegate_;
    QLabel* navigator_;
    JournalColumns& columns_;
    std::function<bool()> saveRow_;
    JournalBook* book_ = nullptr;
    bool moving_ = false;
};

} // namespace nv
