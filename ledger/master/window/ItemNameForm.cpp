/*
 * Edits the item-name list as a one-column grid over ItemNames, which holds the lines and writes
 * them. ItemNameGrid turns the view's events into two signals. advance comes from Enter or Tab on
 * a line, or from an editor closed by Enter. rowLeft comes once the view has committed the editor
 * of the line being left. The form answers advance by storing the current line and moving on, and
 * rowLeft by storing the line left. Load must run after construction; quiet_ and showing_ keep the
 * form's own grid changes from counting as stores or edits.
 */
#include "ledger/master/window/ItemNameForm.h"

#include "engine/core/EngineLog.h"
#include "ledger/common/ImeHint.h"
#include "ledger/master/window/CloseUnsaved.h"
#include "ledger/master/window/ControlTable.h"
#include "platform/ui/DesignUnits.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/WidgetHandle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace nv {

namespace {

using K = FormControl::Kind;
// Indexes into the areas array the constructor passes to BuildControls (top first, then buttons),
// so the two orders must match.
enum Area { kTop, kButtons };

// Below the grid, in the order of the tab stops.
const FormControl kControls[] = {
    {K::Text, "Label4", -1, "Enterでデータが追加されます。", kTop, 0, 0},
    {K::Button, "cmdDelete", -1, "削除(&D)", kButtons, 0, 0, -1, 1092},
    {K::Spring, {}, -1, {}, kButtons, 0, 1},
    {K::Button, "cmdClose", -1, "閉じる(&C)", kButtons, 0, 2, -1, 1092},
    // The data control's caption: the line the cursor is on.
    {K::Panel, "Data1", -1, "ﾚｺｰﾄﾞ: ", kTop, 1, 0, -1, 1800, 1, Qt::AlignLeft},
};

} // namespace

// The base gets NoHint so the view does not move to another cell by itself; the form moves the
// cursor through advance, after the line is stored.
void ItemNameGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // An editor closed because the line is moving, or by CommitOpenEditor, was not closed by
    // Enter, so no advance follows.
    if (leaving_) return;
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::SubmitModelCache)
        emit advance();
}

// The row test runs before the base call changes the current index; a move within one row, or from
// no cell, is not a leaving. rowLeft follows the base call, so the left line's text has already
// gone through itemChanged when the form stores it.
void ItemNameGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    const bool left = previous.isValid() && current.row() != previous.row();
    // The view commits and closes the editor of the line being left.
    leaving_ = left;
    QTableWidget::currentChanged(current, previous);
    leaving_ = false;
    if (left) emit rowLeft(previous.row());
}

void ItemNameGrid::CommitOpenEditor()
{
    if (state() != EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        leaving_ = true;
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        leaving_ = false;
    }
}

// Outside editing, Enter, Return and Tab are swallowed and become advance; while editing they go
// to the editor, whose close reaches closeEditor with its hint.
void ItemNameGrid::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (state() != EditingState && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab)) {
        emit advance();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

ItemNameForm::ItemNameForm(Database& db, QWidget* parent) : QDialog(parent), names_(db)
{
    setObjectName("f2_品名登録");
    setWindowTitle("品名登録");
    auto* top = new QVBoxLayout(this);
    grid_ = new ItemNameGrid(0, 1, this);
    grid_->setObjectName("Grid");
    grid_->setHorizontalHeaderLabels({"品名"});
    grid_->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->setColumnWidth(0, ui::HeaderFitWidth(grid_->horizontalHeader(), "品名", ui::DesignPixels(grid_, 3000)));
    grid_->verticalHeader()->setDefaultSectionSize(
        std::max(grid_->verticalHeader()->defaultSectionSize(), grid_->fontMetrics().height() + 6));
    // The column and its line numbers in sight, without a sideways scroll.
    grid_->setMinimumSize(grid_->columnWidth(0) + grid_->verticalHeader()->fontMetrics().horizontalAdvance("0000") +
                              2 * grid_->frameWidth() +
                              grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_) + 16,
                          ui::DesignPixels(grid_, 3000));
    grid_->setTabKeyNavigation(false);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed);
    top->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    QLayout* const areas[] = {top, buttons};
    // Runs after the grid is added, so the label and the record panel sit below it; the buttons
    // row joins top only afterwards, which puts it last.
    BuildControls(this, kControls, areas, false);
    top->addLayout(buttons);
    cmdDelete_ = findChild<QPushButton*>("cmdDelete");
    cmdClose_ = findChild<QPushButton*>("cmdClose");
    navigator_ = findChild<QLabel*>("Data1");
    // A row of -1 (no current cell) shows the caption without a number; otherwise the number is
    // 1-based, so row 0 shows 1.
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row) { navigator_->setText(row < 0 ? QString("ﾚｺｰﾄﾞ: ") : QString("ﾚｺｰﾄﾞ: %1").arg(row + 1)); });
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!showing_) names_.Edit(item->row(), item->text().toStdString());
    });
    connect(grid_, &ItemNameGrid::advance, this, &ItemNameForm::Advance);
    connect(grid_, &ItemNameGrid::rowLeft, this, &ItemNameForm::RowLeft);
    connect(cmdDelete_, &QPushButton::clicked, this, &ItemNameForm::DeleteCurrent);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::accept);
}

// quiet_ keeps the cleared rows and the landing on the last line from storing anything through
// RowLeft. An empty list lands nowhere, since Land ignores -1. A non-empty result from HintImeMode
// is only logged.
bool ItemNameForm::Load()
{
    if (const StepOutcome loaded = names_.Load(); !loaded) {
        ui::Error(QString::fromStdString(loaded.said), this);
        return false;
    }
    quiet_ = true;
    grid_->setRowCount(0);
    ShowLines();
    Land(grid_->rowCount() - 1);
    quiet_ = false;
    if (const std::string why = HintImeMode(ui::WidgetHandle(grid_), Variant(true), 9); !why.empty())
        LogLine("ItemName", "NvZzIME.ChangeIMEModeEX: " + why);
    return true;
}

// Only adds or updates rows; removing one is DeleteCurrent's job. New rows come in ascending
// order, so each goes at the end. An item's text is set only when it differs, which keeps
// itemChanged quiet for unchanged lines.
void ItemNameForm::ShowLines()
{
    showing_ = true;
    for (int r = 0; r < names_.LineCount(); ++r) {
        const QString text = QString::fromStdString(names_.Text(r));
        if (r >= grid_->rowCount()) {
            grid_->insertRow(r);
            grid_->setItem(r, 0, new QTableWidgetItem(text));
        } else if (QTableWidgetItem* item = grid_->item(r, 0); item && item->text() != text) {
            item->setText(text);
        }
    }
    showing_ = false;
}

// A row outside the grid is ignored, so Advance on a line with nothing after it leaves the cursor
// in place.
void ItemNameForm::Land(int row)
{
    if (row < 0 || row >= grid_->rowCount()) return;
    grid_->setCurrentCell(row, 0);
    grid_->setFocus();
}

bool ItemNameForm::Commit(int row, bool quiet)
{
    const StepOutcome stored = names_.Store(row);
    if (!stored) {
        if (!quiet) ui::Error(QString::fromStdString(stored.said), this);
        return false;
    }
    ShowLines();
    return true;
}

void ItemNameForm::Advance()
{
    const int r = grid_->currentRow();
    // Moves only once the store succeeded; storing the second of three lines lands on the third.
    if (r >= 0 && Commit(r)) Land(r + 1);
}

// Runs from inside the view's move to another line; the deferred Land lets that move finish first,
// then puts the cursor back.
void ItemNameForm::RowLeft(int row)
{
    if (quiet_ || Commit(row)) return;
    // The line that could not be written keeps its text and the cursor.
    QTimer::singleShot(0, this, [this, row] { Land(row); });
}

// Accepting, rejecting and closing all end here. The open editor is committed first so typed text
// counts, and the current line is stored without a message. Only if ItemNames still has an edit
// pending is the person asked; declining keeps the dialog open.
void ItemNameForm::done(int result)
{
    grid_->CommitOpenEditor();
    Commit(grid_->currentRow(), true);
    if (names_.Pending() && !MayCloseWithoutSaving(QStringLiteral("品名を保存できませんでした。保存せずに閉じますか？"),
                                                   QStringLiteral("品名を保存できませんでした。"), this))
        return;
    QDialog::done(result);
}

void ItemNameForm::DeleteCurrent()
{
    const int r = grid_->currentRow();
    if (r < 0) return;
    const bool appending = names_.Appending(r);
    if (const StepOutcome deleted = names_.Delete(r); !deleted) {
        ui::Error(QString::fromStdString(deleted.said), this);
        return;
    }
    if (appending) {
        ShowLines();
        Land(r);
        return;
    }
    // Removing the current row moves the view's cursor: quiet_ keeps that from storing a line, and
    // showing_ keeps it from editing one. The cursor then lands on the line above, or on the new
    // first line when row 0 was deleted.
    quiet_ = showing_ = true;
    grid_->removeRow(r);
    quiet_ = showing_ = false;
    Land(r > 0 ? r - 1 : 0);
}

} // namespace nv
