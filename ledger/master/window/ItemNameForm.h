#pragma once
// The item-name table's window: one column of names over ItemNames, which
// holds the lines and stores them. The last line is the one being appended;
// Enter or Tab stores the edit and moves on, and an edit is also stored when
// its line is left or the screen closes.
#include "ledger/master/ItemNames.h"
#include "platform/db/Database.h"

#include <QDialog>
#include <QTableWidget>

class QLabel;
class QPushButton;

namespace nv {

// Enter and Tab, in the editor or on a line, become one signal; leaving a
// line (its open edit taken into the line first) another.
class ItemNameGrid : public QTableWidget {
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;
    // Takes an open editor's text into its line.
    void CommitOpenEditor();
signals:
    void advance();
    void rowLeft(int row);

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool leaving_ = false;   // the current line is moving: an editor closed now is not Enter
};

class ItemNameForm : public QDialog {
    Q_OBJECT
public:
    ItemNameForm(Database& db, QWidget* parent = nullptr);

    // Reads the table; false (message shown) when it cannot.
    bool Load();
    void Advance();
    // Deletes the current line's row from 品名 (a line not yet stored is
    // only cleared).
    void DeleteCurrent();

    ItemNameGrid* Grid() const { return grid_; }
    QPushButton* DeleteButton() const { return cmdDelete_; }
    QPushButton* CloseButton() const { return cmdClose_; }
    QLabel* Navigator() const { return navigator_; }

    // Closing with an edit that could not be written asks first.
    void done(int result) override;

private:
    // Makes the grid's lines those of the names.
    void ShowLines();
    void Land(int row);
    // Stores the line; false (shown unless quiet) when it cannot be.
    bool Commit(int row, bool quiet = false);
    void RowLeft(int row);

    ItemNames names_;
    ItemNameGrid* grid_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    QLabel* navigator_ = nullptr;
    bool quiet_ = false;     // loading or deleting: lines left are not written
    bool showing_ = false;   // the grid is being set from the names
};

} // namespace nv
