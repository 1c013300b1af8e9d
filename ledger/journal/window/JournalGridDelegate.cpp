#include "ledger/journal/window/JournalGridDelegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QTextBoundaryFinder>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace nv {

namespace {

// The 品名 editor's cell, as the view last placed it.
constexpr const char* kCellProperty = "nvCell";

} // namespace

QWidget* JournalGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    if (index.column() != itemColumn_) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    combo->setObjectName("TDBDropDown1");
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(itemNames_);
    // The line edit gets the keys before the combo, so Enter and Tab are
    // caught there.
    combo->lineEdit()->installEventFilter(const_cast<JournalGridDelegate*>(this));
    connect(combo, &QComboBox::editTextChanged, this, [this, combo] { FitItemEditor(combo); });
    return combo;
}

void JournalGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setEditText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void JournalGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, EditorText(editor), Qt::EditRole);
}

void JournalGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) return;
    combo->setProperty(kCellProperty, editor->geometry());
    FitItemEditor(combo);
}

void JournalGridDelegate::FitItemEditor(QComboBox* combo) const
{
    // The name being typed is read while it is typed, however narrow its
    // column: the editor takes the room of its neighbours while it is open.
    const QRect cell = combo->property(kCellProperty).toRect();
    const QWidget* port = combo->parentWidget();
    if (!cell.isValid() || !port) return;
    const QFontMetrics metrics = combo->fontMetrics();
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = true;
    opt.frame = combo->hasFrame();
    // Room for the next character too, so the editor grows before the
    // text scrolls inside it.
    const QSize text(metrics.horizontalAdvance(combo->currentText() + QStringLiteral("　")), metrics.height());
    const int need = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, combo).width();
    const int width = std::min(port->width(), std::max({cell.width(), itemEditorWidth_, need}));
    const int left = std::max(0, std::min(cell.left(), port->width() - width));
    const QRect wanted(left, cell.top(), width, cell.height());
    if (combo->geometry() != wanted) combo->setGeometry(wanted);
}

void JournalGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    if (!view) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem shown = option;
    initStyleOption(&shown, index);
    // A figure the view's side cuts reads as another amount ("￥1,234,818"
    // of ￥1,234,818,050): a cell cut sideways shows its figure whole in the
    // part of it in view, or nothing where that part cannot hold it. A row
    // the top or bottom edge cuts is drawn as it is: a scroll moves its
    // pixels into view without drawing them again.
    const QRect port = view->viewport()->rect();
    const bool figure = index.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight;
    if (figure && (option.rect.left() < port.left() || option.rect.right() > port.right())) {
        shown.rect.setLeft(std::max(option.rect.left(), port.left()));
        shown.rect.setRight(std::min(option.rect.right(), port.right()));
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const int need = int(std::ceil(QFontMetricsF(shown.font).horizontalAdvance(shown.text))) + 2 * margin;
        if (need > shown.rect.width()) shown.text.clear();
    }
    // A name longer than its column shows the whole characters it holds,
    // the rest in the tip; an ellipsis alone would say nothing.
    if (index.column() == itemColumn_ && !shown.text.isEmpty()) {
        const QStyle* style = view->style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &shown, view).width() - 2 * margin;
        shown.text = WholeCharactersIn(shown.text, shown.fontMetrics, room);
        shown.textElideMode = Qt::ElideNone;
    }
    view->style()->drawControl(QStyle::CE_ItemViewItem, &shown, painter, view);
}

QString JournalGridDelegate::WholeCharactersIn(const QString& text, const QFontMetrics& metrics, int room)
{
    if (metrics.horizontalAdvance(text) <= room) return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype fits = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        if (metrics.horizontalAdvance(text.left(end)) > room) break;
        fits = end;
    }
    return text.left(fits);
}

void JournalGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const QRect port = viewport()->rect();
    if (rect.left() >= port.left() && rect.right() <= port.right()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    QRect shown = rect;
    shown.setLeft(std::max(rect.left(), port.left()));
    shown.setRight(std::min(rect.right(), port.right()));
    const QString caption = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    QFont font = this->font();
    // The current column's caption is drawn bold.
    if (highlightSections() && selectionModel() && selectionModel()->currentIndex().column() == logicalIndex)
        font.setBold(true);
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    if (QFontMetrics(font).horizontalAdvance(caption) + 2 * margin <= shown.width()) {
        QHeaderView::paintSection(painter, shown, logicalIndex);
        return;
    }
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    opt.text.clear();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
}

bool JournalGridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && index.column() == itemColumn_) {
        const QString text = index.data().toString().trimmed();
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        if (!text.isEmpty() && option.fontMetrics.horizontalAdvance(text) + 2 * margin > option.rect.width()) {
            QToolTip::showText(event->globalPos(), text, view, option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

QString JournalGridDelegate::EditorText(QWidget* editor)
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->currentText();
    if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
    return {};
}

bool JournalGridDelegate::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* editor = widget;
    if (widget && qobject_cast<QComboBox*>(widget->parentWidget())) editor = widget->parentWidget();
    if (event->type() == QEvent::KeyPress && editor && commit_ && keyEntry_) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            // The editor goes first: a refused text keeps it open, selected
            // for typing over, unless the refusal closed it.
            if (commit_(EditorText(editor))) {
                emit closeEditor(editor, NoHint);
                keyEntry_(key);
            } else if (auto* line = qobject_cast<QLineEdit*>(widget); line && editor->isVisible()) {
                line->setFocus();
                line->selectAll();
            }
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && editor) {
        // A message box or another window takes the focus for a while: the
        // text is neither taken (a second refusal) nor dropped.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
    }
    if (editor != widget) return false;
    return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace nv
