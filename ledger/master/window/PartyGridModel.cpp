/*
 * Presents PartyRegister's rows as a Qt table model: cell text and row count are read from the
 * register on each call, and setData hands an edit to it. As the register's watcher from
 * construction to destruction, it turns the register's notices into Qt signals. Begin/end row
 * notices become insert, remove and reset brackets; cell notices become dataChanged; status and
 * busy notices become signals. Captions and alignments are kept per column here, starting from
 * PartyColumnName and left alignment until DrawnCaptions replaces them.
 */
#include "ledger/master/window/PartyGridModel.h"

#include <QBrush>
#include <QColor>

namespace nv {

PartyGridModel::PartyGridModel(PartyRegister& parties, QObject* parent) : QAbstractTableModel(parent), parties_(parties)
{
    for (int c = 0; c < kPartyColumnCount; ++c) {
        captions_[size_t(c)] = QString::fromStdString(PartyColumnName(parties_.Words(), c));
        alignments_[size_t(c)] = Qt::AlignLeft | Qt::AlignVCenter;
    }
    parties_.Watch(this);
}

PartyGridModel::~PartyGridModel()
{
    parties_.Watch(nullptr);
}

void PartyGridModel::SetCaption(int column, const QString& caption)
{
    // at() throws std::out_of_range for a column outside the table.
    captions_.at(size_t(column)) = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void PartyGridModel::SetAlignment(int column, Qt::Alignment alignment)
{
    alignments_.at(size_t(column)) = alignment;
    // Alignment is read per cell, so every row of the column is refreshed; with no rows nothing is
    // emitted.
    if (rowCount() > 0) emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::TextAlignmentRole});
}

// Eleven columns get a caption, centred alignment and a drawn width. The party number and name
// captions come from the register's words for its side. A column not listed keeps its caption, its
// left alignment and a width of 0.
std::array<int, kPartyColumnCount> PartyGridModel::DrawnCaptions()
{
    struct Col { int column; const char* caption; int twips; };
    const SideWords& words = parties_.Words();
    const Col kCols[] = {{1, "検索キー", 450}, {2, "ふりがな", 1000}, {4, "郵便番号", 850}, {5, "住所", 3000},
                         {6, "電話", 1500},    {7, "ファックス", 1500}, {8, "〆切日", 1500}, {9, "請求期日", 1500},
                         {10, "支払定日", 1500}, {0, words.PartyNo, 500}, {3, words.PartyName, 1500}};
    std::array<int, kPartyColumnCount> twips{};
    for (const Col& c : kCols) {
        SetCaption(c.column, QString::fromUtf8(c.caption));
        SetAlignment(c.column, Qt::AlignCenter);
        twips[size_t(c.column)] = c.twips;
    }
    return twips;
}

// Append and Remove bracket the single row given; any other change, Reload among them, resets the
// whole model. RowsChanged must get the same change, or the begin and end calls would not pair.
void PartyGridModel::RowsChanging(PartyRowsWatcher::Change change, int row)
{
    switch (change) {
    case PartyRowsWatcher::Change::Append: beginInsertRows({}, row, row); break;
    case PartyRowsWatcher::Change::Remove: beginRemoveRows({}, row, row); break;
    default: beginResetModel(); break;
    }
}

void PartyGridModel::RowsChanged(PartyRowsWatcher::Change change, int)
{
    switch (change) {
    case PartyRowsWatcher::Change::Append: endInsertRows(); break;
    case PartyRowsWatcher::Change::Remove: endRemoveRows(); break;
    default: endResetModel(); break;
    }
    // Only a reload is announced, so column fitting runs after a full read and not on each
    // appended row.
    if (change == PartyRowsWatcher::Change::Reload) emit Reloaded();
}

void PartyGridModel::CellChanged(int row, int column)
{
    emit dataChanged(index(row, column), index(row, column));
}

void PartyGridModel::StatusChanged(const std::string& text)
{
    emit StatusTold(QString::fromStdString(text));
}

int PartyGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : parties_.RowCount();
}

int PartyGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kPartyColumnCount;
}

QVariant PartyGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return QString::fromStdString(parties_.Text(index.row(), index.column()));
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignments_[size_t(index.column())]);
    case Qt::BackgroundRole:
        // Every other row in the form's &HFFFFC0, stored blue-green-red.
        if (index.row() % 2 == 1) return QBrush(QColor(0xC0, 0xFF, 0xFF));
        return {};
    default: return {};
    }
}

QVariant PartyGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount()) return {};
        return captions_[size_t(section)];
    }
    // Row headers are 1-based line numbers: row 0 is headed 1.
    return section + 1;
}

Qt::ItemFlags PartyGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The closing day is the company's, set through 自社登録 alone.
    if (index.isValid() && index.column() != kClosingDay) f |= Qt::ItemIsEditable;
    return f;
}

bool PartyGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Every valid edit is accepted and handed to the register; no dataChanged is emitted here.
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return false;
    parties_.Edit(index.row(), index.column(), value.toString().toStdString());
    return true;
}

} // namespace nv
