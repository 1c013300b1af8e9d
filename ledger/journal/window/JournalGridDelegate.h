#pragma once
// Editors of the journal grid: a line edit per cell, an editable list of
// item names for 品名. Enter and Tab in an open editor go to the window
// first, which takes the text (or refuses it and keeps the editor open) and
// moves on. A figure is drawn whole or not at all (in the part of its cell
// in view where the view's side cuts the cell), and a 品名 cut by its
// narrowed column shows the whole characters it holds, and whole in a tip.
// The 品名 editor opens at least as wide as the column's design width and
// grows with the name typed, over its neighbours, up to the view's width.
#include <QFontMetrics>
#include <QHeaderView>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

class QComboBox;

namespace nv {

class JournalGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Takes the editor's text; false keeps the editor open.
    using Commit = std::function<bool(const QString& text)>;
    // The key's move, once the editor is closed.
    using KeyEntry = std::function<void(int key)>;

    explicit JournalGridDelegate(int itemColumn, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), itemColumn_(itemColumn) {}

    void SetItemNames(QStringList names) { itemNames_ = std::move(names); }
    void SetItemEditorWidth(int width) { itemEditorWidth_ = width; }
    void SetKeyHandlers(Commit c, KeyEntry k) { commit_ = std::move(c), keyEntry_ = std::move(k); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    static QString EditorText(QWidget* editor);
    // The longest start of text, in whole characters, that takes no more
    // than room.
    static QString WholeCharactersIn(const QString& text, const QFontMetrics& metrics, int room);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitItemEditor(QComboBox* combo) const;

    int itemColumn_;
    int itemEditorWidth_ = 0;
    QStringList itemNames_;
    Commit commit_;
    KeyEntry keyEntry_;
};

// The grid's column captions: a section the view's side cuts shows its
// caption whole in the part of it in view, or none, as its figures do.
class JournalGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit JournalGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

} // namespace nv
