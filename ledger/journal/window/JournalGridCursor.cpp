#include "ledger/journal/window/JournalGridCursor.h"

#include "engine/core/EngineLog.h"
#include "ledger/common/EntryValue.h"
#include "ledger/common/ImeHint.h"
#include "ledger/common/ShownFailure.h"
#include "ledger/journal/window/JournalColumns.h"
#include "ledger/journal/window/JournalGridDelegate.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/WidgetHandle.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTableView>

#include <algorithm>

namespace nv {

namespace {

int Col(JournalColumn c)
{
    return static_cast<int>(c);
}

bool IsEntryKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab;
}

} // namespace

JournalGridCursor::JournalGridCursor(QTableView* grid, JournalGridModel& model, JournalGridDelegate* delegate,
                                     QLabel* navigator, JournalColumns& columns, std::function<bool()> saveRow)
    : QObject(grid), grid_(grid), model_(model), delegate_(delegate), navigator_(navigator), columns_(columns),
      saveRow_(std::move(saveRow))
{
    model_.SetRefusal([this](JournalColumn c, const std::string& m) { Refused(c, m); });
    delegate_->SetKeyHandlers([this](const QString& text) { return CommitEditor(text); },
                              [this](int key) { KeyEntry(key); });
    grid_->installEventFilter(this);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, &JournalGridCursor::CurrentChanged);
}

void JournalGridCursor::ShowNewLine()
{
    int last = model_.rowCount() - 1;
    if (last >= 0) MoveTo(last, Col(JournalColumn::Month));
    grid_->setFocus();
}

void JournalGridCursor::MoveTo(int row, int column)
{
    QModelIndex here = grid_->currentIndex();
    if (here.isValid() && here.row() != row) saveRow_();
    row = std::clamp(row, 0, std::max(0, model_.rowCount() - 1));
    PlaceAt(row, column);
}

void JournalGridCursor::PlaceAt(int row, int column)
{
    moving_ = true;
    grid_->setCurrentIndex(model_.index(row, column));
    moving_ = false;
    KeepCurrentInView();
}

void JournalGridCursor::KeepCurrentInView()
{
    // The grid scrolled to the cell before its rows and scroll bars were laid
    // out again: a new last line ends under the horizontal bar, which shows
    // only once the event loop runs. Scrolled again after both, the line
    // being typed is wholly in sight.
    grid_->doItemsLayout();
    grid_->scrollTo(grid_->currentIndex());
    QMetaObject::invokeMethod(
        this, [this] { grid_->scrollTo(grid_->currentIndex()); }, Qt::QueuedConnection);
}

void JournalGridCursor::CurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (!current.isValid()) return;
    columns_.Entered(current.row());
    navigator_->setText("ﾚｺｰﾄﾞ: " + QString::number(current.row() + 1));
    ChangeIme(current.column());
    if (!moving_ && previous.isValid() && previous.row() != current.row()) saveRow_();
}

void JournalGridCursor::ChangeIme(int column)
{
    const bool open = column == Col(JournalColumn::Item) || column == Col(JournalColumn::DebitCredit);
    const Variant openFlag(int32_t{open ? 1 : 0});
    if (const std::string why = HintImeMode(ui::WidgetHandle(grid_), openFlag, open ? 9 : 0); !why.empty())
        LogLine("Journal", "NvZzIME.ChangeIMEModeEX: " + why);
}

bool JournalGridCursor::CommitEditor(const QString& text)
{
    QModelIndex at = grid_->currentIndex();
    if (!at.isValid()) return true;
    if (text == model_.data(at, Qt::EditRole).toString()) return true;
    bool takenBack = false;
    const auto column = static_cast<JournalColumn>(at.column());
    if (model_.SetCellText(at.row(), column, text, &takenBack)) return true;
    QWidget* editor = grid_->indexWidget(at);
    // A date refused (a number or nothing: what is no number is refused as
    // such, and stays to be mended) leaves the line's date as it was, and
    // the message says so: the editor shows it again, for typing over.
    const std::string typed = text.toStdString();
    const bool date = column == JournalColumn::Month || column == JournalColumn::Day;
    if (!takenBack && editor && date && (IsBlankText(typed) || ParseNumberText(typed))) {
        delegate_->setEditorData(editor, at);
        return false;
    }
    if (takenBack) {
        // The line went back to the date it was offered with: the text kept
        // in the editor would go into that date (2/29 refused, 28 typed over
        // it makes 4/28). The date is typed again from its month.
        if (editor) emit delegate_->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        PlaceAt(at.row(), Col(JournalColumn::Month));
        grid_->setFocus();
    }
    return false;
}

void JournalGridCursor::Refused(JournalColumn column, const std::string& message)
{
    if (message != kNumberMessage) {
        ui::Warn(QString::fromStdString(message), grid_->window());
        return;
    }
    ui::Message m;
    m.text = kNumberMessage;
    m.title = QString("DBGrid1.Columns(%1)").arg(Col(column));
    m.icon = ui::Icon::None;
    m.parent = grid_->window();
    ui::CurrentPrompt().Ask(m);
}

void JournalGridCursor::WarnAndReturnTo(const StepOutcome& out, int column)
{
    ui::Warn(QString::fromStdString(out.said), grid_->window());
    QModelIndex at = grid_->currentIndex();
    if (at.isValid()) MoveTo(at.row(), column);
    grid_->setFocus();
}

void JournalGridCursor::CloseOpenEditor()
{
    QModelIndex at = grid_->currentIndex();
    QWidget* editor = at.isValid() ? grid_->indexWidget(at) : nullptr;
    if (!editor) return;
    if (CommitEditor(JournalGridDelegate::EditorText(editor))) emit delegate_->closeEditor(editor);
}

void JournalGridCursor::KeyEntry(int key)
{
    QModelIndex at = grid_->currentIndex();
    if (!IsEntryKey(key) || !at.isValid() || !book_) return;
    if (at.column() != Col(JournalColumn::Balance)) {
        MoveTo(at.row(), at.column() + 1);
        return;
    }
    int rows = model_.rowCount();
    if (!saveRow_()) return;   // a refused save keeps the cursor on its row
    try {
        if (book_->EnterOnBalanceCell(static_cast<size_t>(at.row()))) {
            if (model_.rowCount() != rows) model_.Reload();
            MoveTo(static_cast<int>(book_->NewLineIndex()), Col(JournalColumn::Month));
        } else {
            MoveTo(at.row() + 1, Col(JournalColumn::DataNo));
        }
    } catch (const Failure& e) {
        WarnAndReturnTo(StepOutcome::Failed(ShownFailure("Journal", e), e.what()), Col(JournalColumn::Year));
    }
}

bool JournalGridCursor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::Resize) columns_.FitToView();
    if (watched == grid_ && event->type() == QEvent::KeyPress && IsEntryKey(static_cast<QKeyEvent*>(event)->key())) {
        KeyEntry(static_cast<QKeyEvent*>(event)->key());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nv
