/*
 * Edits the item-name table one grid row per table row, always with one extra blank row at the end
 * for adding a name. The grid subclass turns Enter (while editing or not) into advance and a move
 * to another row into rowLeft; the form answers both by storing that row with Commit, which
 * inserts, updates or refuses it. ids_ and stored_ run parallel to the grid rows: the row id, or
 * none for the unsaved blank row, and the text last written. quiet_ stops rowLeft from storing
 * while the form itself adds or removes rows, and done stores the current row and asks before
 * closing with unsaved text.
 */
#include "ledger/master/ItemNameForm.h"

#include "engine/core/EngineLog.h"
#include "ledger/common/CompanySettings.h"
#include "ledger/common/ImeHint.h"
#include "ledger/common/ShownFailure.h"
#include "ledger/master/CloseUnsaved.h"
#include "platform/core/Cp932.h"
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

constexpr size_t kItemNameWidth = 50;

// A name fit to store, or the reason it is not.
std::optional<QString> RefuseName(const QString& name)
{
    // Each character must convert to CP932 on its own; a character outside the basic plane arrives
    // as two surrogate halves and is refused on the first.
    for (QChar c : name)
        if (c.isSurrogate() || !Utf8ToCp932(QString(c).toStdString()))
            return QString("品名に使えない文字があります: ") + c;
    // Counts characters, not bytes, so 50 full-width characters pass and 51 do not.
    if (Utf8CharCount(name.toStdString()) > kItemNameWidth)
        return QString("品名は%1文字以内で入力してください。").arg(kItemNameWidth);
    return std::nullopt;
}

} // namespace

void ItemNameGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // NoHint keeps the base view from moving the cursor itself; the move is made by Advance, which
    // can refuse to leave a row that failed to store.
    QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // While the row is being left, the row change stores the line through rowLeft, so advance here
    // would store it a second time.
    if (leaving_) return;
    // These are the hints an editor gives when closed by Tab or Enter; an editor closed by a click
    // elsewhere does not advance.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::SubmitModelCache)
        emit advance();
}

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
    // Text still in an open editor is not in the item until commitData; done calls this first so
    // Commit and Pending see what was typed.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        leaving_ = true;
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        leaving_ = false;
    }
}

void ItemNameGrid::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    // Outside editing, Enter and Tab store the line and move on, just as Enter does from inside
    // the editor.
    if (state() != EditingState && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab)) {
        emit advance();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

ItemNameForm::ItemNameForm(Database& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName("f2_品名登録");
    setWindowTitle("品名登録");
    auto* top = new QVBoxLayout(this);
    grid_ = new ItemNameGrid(0, 1, this);
    grid_->setObjectName("Grid");
    grid_->setHorizontalHeaderLabels({"品名"});
    grid_->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The width is taken from the design units, but never less than the header text needs.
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
    // AnyKeyPressed lets typing on a row start editing it without a double click.
    grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed);
    top->addWidget(grid_, 1);
    auto* label = new QLabel("Enterでデータが追加されます。", this);
    label->setObjectName("Label4");
    top->addWidget(label);
    cmdDelete_ = new QPushButton("削除(&D)", this);
    cmdDelete_->setObjectName("cmdDelete");
    cmdClose_ = new QPushButton("閉じる(&C)", this);
    cmdClose_->setObjectName("cmdClose");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdDelete_, cmdClose_}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(std::max(ui::DesignPixels(b, 1092), b->sizeHint().width()));
        buttons->addWidget(b);
    }
    // The stretch goes between the two buttons, pushing Delete left and Close right.
    buttons->insertStretch(1, 1);
    // The data control's caption: the line the cursor is on.
    navigator_ = new QLabel("ﾚｺｰﾄﾞ: ", this);
    navigator_->setObjectName("Data1");
    navigator_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    navigator_->setMinimumHeight(navigator_->fontMetrics().height() + 2 * navigator_->frameWidth() + 2);
    navigator_->setMinimumWidth(ui::DesignPixels(navigator_, 1800));
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row) { navigator_->setText(row < 0 ? QString("ﾚｺｰﾄﾞ: ") : QString("ﾚｺｰﾄﾞ: %1").arg(row + 1)); });
    top->addWidget(navigator_, 0, Qt::AlignLeft);
    top->addLayout(buttons);
    connect(grid_, &ItemNameGrid::advance, this, &ItemNameForm::Advance);
    connect(grid_, &ItemNameGrid::rowLeft, this, &ItemNameForm::RowLeft);
    connect(cmdDelete_, &QPushButton::clicked, this, &ItemNameForm::DeleteCurrent);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::accept);
}

bool ItemNameForm::Load()
{
    // Refilling the grid moves the current cell and would fire rowLeft; quiet_ keeps those moves
    // from storing anything.
    quiet_ = true;
    try {
        const auto rows = db_.Query("SELECT _rowid_, \"品名\" FROM \"品名\" ORDER BY _rowid_");
        // The query ran before any clearing, so a failed query leaves the grid and both lists as
        // they were.
        grid_->setRowCount(0);
        ids_.clear();
        stored_.clear();
        for (const auto& row : rows) {
            const int r = grid_->rowCount();
            grid_->insertRow(r);
            const auto* text = std::get_if<std::string>(&row[1]);
            const QString name = text ? QString::fromStdString(*text) : QString();
            grid_->setItem(r, 0, new QTableWidgetItem(name));
            ids_.push_back(std::get<int64_t>(row[0]));
            stored_.push_back(name);
        }
    } catch (const Failure& e) {
        quiet_ = false;
        ui::Error(QString("ｴﾗｰが発生しました:") + QString::fromStdString(ShownFailure("ItemName", e)), this);
        return false;
    }
    // The trailing blank row is where a new name is typed; the cursor starts there.
    AppendBlankLine();
    Land(grid_->rowCount() - 1);
    quiet_ = false;
    // A failed input-method hint is only logged; the screen works without it.
    if (const std::string why = HintImeMode(ui::WidgetHandle(grid_), Variant(true), 9); !why.empty())
        LogLine("ItemName", "NvZzIME.ChangeIMEModeEX: " + why);
    return true;
}

void ItemNameForm::AppendBlankLine()
{
    const int r = grid_->rowCount();
    grid_->insertRow(r);
    grid_->setItem(r, 0, new QTableWidgetItem);
    ids_.push_back(std::nullopt);
    stored_.emplace_back();
}

void ItemNameForm::Land(int row)
{
    if (row < 0 || row >= grid_->rowCount()) return;
    grid_->setCurrentCell(row, 0);
    grid_->setFocus();
}

bool ItemNameForm::Commit(int r, bool quiet)
{
    if (r < 0 || r >= grid_->rowCount()) return true;
    QTableWidgetItem* item = grid_->item(r, 0);
    const QString name = item ? item->text().trimmed() : QString();
    const bool appending = !ids_[r];
    // Nothing to write for an empty blank row or an unchanged name; a stored name plus surrounding
    // spaces trims back to itself and is not rewritten.
    if (appending ? name.isEmpty() : name == stored_[r]) return true;
    auto fail = [&](const QString& text) {
        // With quiet set the reason is not shown, but false still tells the caller nothing was
        // written.
        if (!quiet) ui::Error(text, this);
        return false;
    };
    if (auto refused = RefuseName(name)) return fail(*refused);
    // Blanking a stored name is refused rather than taken as a delete.
    if (!appending && name.isEmpty()) return fail("品名を入力してください。削除は削除ボタンで行います。");
    try {
        if (appending) {
            db_.Execute("INSERT INTO \"品名\" (\"品名\") VALUES (?)", {name.toStdString()});
            // The new row's id is kept so later edits of this line update the same row.
            ids_[r] = db_.LastInsertRowId();
        } else {
            db_.Execute("UPDATE \"品名\" SET \"品名\" = ? WHERE _rowid_ = ?", {name.toStdString(), *ids_[r]});
        }
    } catch (const Failure& e) {
        return fail(QString("ｴﾗｰが発生しました:") + QString::fromStdString(ShownFailure("ItemName", e)) + "\nﾚｺｰﾄﾞ: " + name);
    }
    stored_[r] = name;
    // The grid shows the trimmed text that was stored.
    if (item) item->setText(name);
    // The row just inserted was the blank one, so a new blank row keeps one at the end.
    if (appending) AppendBlankLine();
    return true;
}

bool ItemNameForm::Pending() const
{
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const QTableWidgetItem* item = grid_->item(r, 0);
        const QString name = item ? item->text().trimmed() : QString();
        // A stored row counts when its text differs from what was written; the blank row counts
        // when it holds any text.
        if (ids_[static_cast<size_t>(r)] ? name != stored_[static_cast<size_t>(r)] : !name.isEmpty()) return true;
    }
    return false;
}

void ItemNameForm::Advance()
{
    const int r = grid_->currentRow();
    if (r < 0) return;
    // A blank line being appended is never stored, and Enter stays on it.
    const QTableWidgetItem* item = grid_->item(r, 0);
    // Enter on the empty blank row stays put instead of moving past the end.
    if (!ids_[r] && (!item || item->text().trimmed().isEmpty())) return;
    if (!Commit(r)) return;
    // After an append this lands on the new blank row, ready for the next name.
    Land(r + 1);
}

void ItemNameForm::RowLeft(int row)
{
    if (quiet_ || Commit(row)) return;
    // The line that could not be written keeps its text and the cursor.
    QTimer::singleShot(0, this, [this, row] { Land(row); });
}

void ItemNameForm::done(int result)
{
    // Reached from Close and from reject alike, so every way of closing stores the line being
    // edited first.
    grid_->CommitOpenEditor();
    // Quiet, because a failure is reported once, by the question that follows.
    Commit(grid_->currentRow(), true);
    if (Pending() && !MayCloseWithoutSaving(QStringLiteral("品名を保存できませんでした。保存せずに閉じますか？"),
                                            QStringLiteral("品名を保存できませんでした。"), this))
        return;
    QDialog::done(result);
}

void ItemNameForm::DeleteCurrent()
{
    const int r = grid_->currentRow();
    if (r < 0) return;
    if (!ids_[r]) {
        // The unsaved blank row has nothing to delete; its text is only cleared.
        if (QTableWidgetItem* item = grid_->item(r, 0)) item->setText(QString());
        Land(r);
        return;
    }
    try {
        // The table row goes first; if that fails the grid keeps the line.
        db_.Execute("DELETE FROM \"品名\" WHERE _rowid_ = ?", {*ids_[r]});
    } catch (const Failure& e) {
        ui::Error(QString("ｴﾗｰが発生しました:") + QString::fromStdString(ShownFailure("ItemName", e)), this);
        return;
    }
    // Removing the row moves the current cell, and until ids_ and stored_ are erased below they no
    // longer match the grid, so rowLeft must not store then.
    quiet_ = true;
    grid_->removeRow(r);
    quiet_ = false;
    ids_.erase(ids_.begin() + r);
    stored_.erase(stored_.begin() + r);
    // The cursor goes to the line above, or to the first line when the top one was removed.
    Land(r > 0 ? r - 1 : 0);
}

} // namespace nv
