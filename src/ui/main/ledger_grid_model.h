#pragma once

#include "ledger/ledger_table.h"

#include <QAbstractTableModel>

// Shows the ledger table in a view without copying it. While the table's
// header row is fixed, row 0 is the view's horizontal header and table row
// r is model row r - 1; once the header has become an ordinary row, model
// rows and table rows are the same.
class LedgerGridModel : public QAbstractTableModel, public LedgerTable::Listener {
  Q_OBJECT
 public:
  explicit LedgerGridModel(LedgerTable &table, QObject *parent = nullptr);
  ~LedgerGridModel() override;

  LedgerTable &table() { return table_; }
  bool headerFixed() const { return fixed_; }

  // Row mapping; -1 (or an invalid index) for a row the other side lacks.
  int tableRow(int modelRow) const { return modelRow + offset(); }
  int modelRow(int tableRow) const;
  QModelIndex indexOfCell(int column, int tableRow) const;

  // While concealed, the view gets no text of the book: a book with a
  // password shows nothing until the password has been typed.
  void setConcealed(bool concealed);
  bool concealed() const { return concealed_; }

  // Whether a table change is being passed on to the view right now; the
  // view's own current-index moves during that time are not the user's.
  bool applyingTableChange() const { return applying_ > 0; }

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

  // LedgerTable::Listener
  void cellChanged(int column, int row) override;
  void rowCountChanged(int oldCount, int newCount) override;
  void headerFixedChanged() override;
  void rowRemoved(int row) override;
  void rowInserted(int row) override;
  void tableReset() override;

 signals:
  // A change of the table has reached the view; the view's current index
  // may need to follow the table's cursor again.
  void tableChangeApplied();

 private:
  int offset() const { return fixed_ ? 1 : 0; }
  void reset();

  LedgerTable &table_;
  // The shape the view has been told about; the table may already differ
  // while a change is being passed on.
  int rows_ = 0;
  bool fixed_ = true;
  bool concealed_ = false;
  int applying_ = 0;
};
