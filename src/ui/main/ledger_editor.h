#pragma once

#include "ledger/ledger_table.h"

#include <QChar>
#include <QString>

#include <array>

class Prompter;

// What the editing rules ask of the window that shows the grid.
class GridHost {
 public:
  virtual ~GridHost() = default;
  // Give the grid the keyboard focus.
  virtual void focusGrid() = 0;
  // Open the cell editor on the current cell, showing its text.
  virtual void openCellEditor() = 0;
  // The ten total labels changed.
  virtual void totalsChanged() = 0;
};

// The editing rules of the main window's grid, as plain code over the ledger
// table and its cursor: starting entries by category, the amount buffer, the
// key rules, deletions, the totals panel and re-dating by the month selector.
// It follows the table's cursor: every move to another cell counts as a click
// on the grid (totals recomputed) and a move to another row empties the
// amount buffer.
class LedgerEditor : public LedgerTable::Listener {
 public:
  LedgerEditor(LedgerTable &table, Prompter &prompter, GridHost &host);
  ~LedgerEditor() override;

  LedgerTable &table() { return table_; }

  // The items the date selectors show; an empty text means no item is
  // selected (typed text that is none of the items).
  void setSelectedMonth(const QString &monthItem);
  void setSelectedYear(const QString &yearItem);

  // A category picture or its menu item.
  void AddEntry(int category);

  // One key press in the grid: key-down rules, then (if the key types a
  // character) the character rules, then the key release.
  enum class KeyVerdict {
    Default,  // the grid's own handling goes on (cursor moves etc.)
    Refuse,   // the key has no further effect
    Handled,  // the rules did all there is to do (e.g. Enter moved the column)
  };
  KeyVerdict sg1KeyDown(int qtKey, Qt::KeyboardModifiers modifiers);
  enum class CharVerdict {
    Refuse,        // nothing is typed
    ToCellEditor,  // the character goes to the description's own editing
    AmountShown,   // the amount cell now shows the buffer; open its editor
  };
  CharVerdict sg1KeyPress(QChar character);
  void sg1KeyUp();
  void sg1Click();
  void sg1Exit();
  bool CheckAmount();

  void N13Click();  // delete the current line
  void N23Click();  // delete every entry

  // The month selector's change: re-dates the current entry after asking.
  void cm_mahChange();

  // The scope switch: false "only this month", true "all".
  void setScopeAll(bool all);
  bool scopeAll() const { return scopeAll_; }
  void RecomputeTotals();
  // Text of total label 1 to 10 (Label1 ... Label10).
  QString totalLabel(int label) const;
  void clearTotalLabel(int label);

  // The on-screen keyboard: appends a letter to the current description.
  void TypeLetterIntoGrid(const QString &letter);

  const QString &amountBuffer() const { return buffer_; }

  // LedgerTable::Listener
  void currentChanged(int oldColumn, int oldRow) override;
  void tableReset() override;

 private:
  LedgerTable &table_;
  Prompter &prompter_;
  GridHost &host_;
  QString month_;
  QString year_;
  QString buffer_;
  bool scopeAll_ = false;
  std::array<QString, 10> labels_;
};
