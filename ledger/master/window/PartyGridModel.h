#pragma once
// The register's rows as a Qt table model for its grid: the cells are the
// register's, an edit in the grid goes to the register, and the model
// follows each change the register tells of, as its watcher.
#include "ledger/master/PartyRegister.h"

#include <QAbstractTableModel>

#include <array>

namespace nv {

class PartyGridModel : public QAbstractTableModel, public PartyRowsWatcher {
    Q_OBJECT
public:
    explicit PartyGridModel(PartyRegister& parties, QObject* parent = nullptr);
    ~PartyGridModel() override;

    void SetCaption(int column, const QString& caption);
    const QString& Caption(int column) const { return captions_.at(size_t(column)); }
    void SetAlignment(int column, Qt::Alignment alignment);
    // The form's captions, centred; each captioned column's drawn width in
    // twips (0 for a column left as it is).
    std::array<int, kPartyColumnCount> DrawnCaptions();

    // The register's changes, as its watcher hears them.
    void RowsChanging(Change change, int row) override;
    void RowsChanged(Change change, int row) override;
    void CellChanged(int row, int column) override;
    void StatusChanged(const std::string& text) override;
    void Busy() override { emit BusyTold(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void Reloaded();
    void StatusTold(const QString& text);
    void BusyTold();

private:
    PartyRegister& parties_;
    std::array<QString, kPartyColumnCount> captions_;
    std::array<Qt::Alignment, kPartyColumnCount> alignments_;
};

} // namespace nv
