#pragma once

#include "ledger/ledger_history.h"
#include "ledger/ledger_table.h"

#include <QtCore/qnamespace.h>
#include <QChar>
#include <QHash>
#include <QString>

#include <array>
#include <vector>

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
  // A short note for the line under the grid (a key refused, what a key did).
  virtual void showNote(const QString & /*text*/) {}
};

// The editing rules of the main window's grid, as plain code over the ledger
// table and its cursor: starting entries by category, the amount buffer, the
// key rules, deletions, the totals panel and re-dating by the month selector.
// It follows the table's cursor: every move to another cell counts as a click
// on the grid (totals recomputed) and a move to another row empties the
// amount buffer. A load or restore (the table's tableReset) recomputes too
// and empties the buffer. A mouse click on the cell that is already current
// moves nothing: the view calls sg1Click() for it.
//
// How the view calls the key rules, for one key press in the grid or in its
// cell editor:
//   1. sg1KeyDown(key, modifiers) for every key pressed.
//      Refuse:  stop; the key has no further effect (no character either).
//      Handled: the rules did the key's work (Enter moved the column); the
//               view must not move the cursor itself, but goes on to step 2.
//      Default: the view's own handling follows (cursor keys move, Tab moves
//               the focus), and step 2 follows.
//   2. If the key types a character, sg1KeyPress(character). That includes
//      '\r' (13) for Enter and Return, QChar(27) for Esc and QChar(8) for
//      backspace, which reach both sets of rules.
//      Refuse:       nothing is typed.
//      ToCellEditor: the character goes to the grid's own editing of the
//                    description (Enter opens or closes the editor there).
//      AmountShown:  the amount cell already shows the buffer and
//                    host.openCellEditor() was called; the character itself
//                    must not be typed into the cell.
//   3. sg1KeyUp() when the key is released.
// Modifiers do not change the rules (Ctrl+Delete is a menu shortcut).
//
// Conversion failures (ConversionError) are not caught here; the window runs
// each handler inside RunGuarded. The one exception: a recomputation raised by
// the table itself (a cursor move, a reset) shows its failure through the
// prompter's error box at once, so that it never unwinds through the table's
// notification of its other listeners; the operation that moved the cursor
// then goes on.
class LedgerEditor : public LedgerTable::Listener {
 public:
  // With a history, every change the rules make is one step of it.
  LedgerEditor(LedgerTable &table, Prompter &prompter, GridHost &host,
               LedgerHistory *history = nullptr);
  ~LedgerEditor() override;
  LedgerEditor(const LedgerEditor &) = delete;
  LedgerEditor &operator=(const LedgerEditor &) = delete;

  LedgerTable &table() { return table_; }

  // The items the date selectors show; an empty text means no item is
  // selected (typed text that is none of the items). Without both items no
  // date text can be built: AddEntry then starts no entry (a change of
  // heading still works) and cm_mahChange changes nothing.
  void setSelectedMonth(const QString &monthItem);
  void setSelectedYear(const QString &yearItem);
  // "month year", or empty when either selector has no item.
  QString selectedDateText() const;

  // A category picture or its menu item (CategoryId 1 to 10; others do
  // nothing).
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
  // The first row from `row` on for which CheckAmount, were it current,
  // might say anything but true: the rows before it hold an amount of at
  // least 1. The row count when there is none.
  int NextRowToCheck(int row) const;

  // One accepted amount character (IsAmountKey) applied to the buffer:
  // "+" x1000, "-" x100, backspace drops the last character while the buffer
  // holds a non-zero digit, digits and "." are appended. Products are exact
  // and written in full (never in exponent form). A key that would make the
  // buffer's digits pass the 64-bit range (9,223,372,036,854,775,807) is
  // refused. An amount of more than kMaxAmountDigits digits is refused too:
  // false then, and the buffer stays as it was. The point is "." in every
  // locale, as in the file and the reports; a second point leaves the buffer
  // as it is (the grid's key rules refuse it with a note).
  bool ApplyAmountKey(QChar character);
  // The longest amount the grid takes: a thousand trillion less one, far
  // past any household's, and its totals still fit in 64 bits.
  static constexpr int kMaxAmountDigits = 15;
  // The notes of the amount column, for the line under the grid.
  static QString AmountKeysHint();
  static QString LetterRefusedNote(QChar character);
  static QString PointTypedNote();
  static QString SecondPointRefusedNote();
  static QString TooLongMessage();

  void N13Click();  // delete the current line
  void N23Click();  // delete every entry

  // The month selector's change: re-dates the current entry after asking.
  // Call setSelectedMonth with the new item first.
  void cm_mahChange();

  // The scope switch: false "only this month", true "all". Recomputes and
  // gives the grid the focus (the switch's click).
  void setScopeAll(bool all);
  bool scopeAll() const { return scopeAll_; }
  // Totals of whole amounts are 64-bit integers; an amount with a "." is a
  // decimal number ("2,500.5" adds 2500.5) and its category's total is
  // written as the reports write one ("2,500.5"). An amount that does not
  // read, or a total that would pass the 64-bit range, throws
  // ConversionError; the labels are then left empty rather than showing
  // part of a sum.
  void RecomputeTotals();
  // Text of total label 1 to 10 (Label1 ... Label10).
  QString totalLabel(int label) const;
  void clearTotalLabel(int label);

  // While the book is hidden (its password not yet typed), reloads and
  // cursor moves compute no totals: their error box would show an amount.
  void setBookHidden(bool hidden) { bookHidden_ = hidden; }

  // The on-screen keyboard: appends a letter to the current description.
  void TypeLetterIntoGrid(const QString &letter);

  // Repeating entries into a month: copies of those of `rows` that hold an
  // amount (never the header row) get the selectors' date and go to the end
  // of the book, after one question; an unfinished last row gives up its
  // place to them. The last copy becomes current. Returns how many were
  // added.
  int RepeatIntoMonth(std::vector<int> rows);
  // The month before the selectors' one ("اسفند 1402" before "فروردین
  // 1403"), or empty without both selector items.
  QString monthBeforeText() const;
  // The entries holding an amount dated the month before the selectors'
  // one, in book order: to be looked over before they are repeated.
  std::vector<int> EntriesOfMonthBefore() const;
  // Says that the month before holds nothing to repeat.
  void reportNothingInMonthBefore();

  // Undo and redo of the last step of the history: the cursor goes to the
  // row that changed and the totals follow. False when there was no step.
  bool Undo();
  bool Redo();
  bool canUndo() const { return history_ && history_->canUndo(); }
  bool canRedo() const { return history_ && history_->canRedo(); }
  LedgerHistory *history() const { return history_; }

  const QString &amountBuffer() const { return buffer_; }

  // LedgerTable::Listener
  void cellChanged(int column, int row) override;
  void rowCountChanged(int oldCount, int newCount) override;
  void rowRemoved(int row) override;
  void rowInserted(int row) override;
  void currentChanged(int oldColumn, int oldRow) override;
  void tableReset() override;

 private:
  // What the totals need of one row, kept in step with the table so that a
  // recomputation is a scan over plain numbers.
  struct RowFacts {
    qint64 amount = 0;        // the digits, as "holds an amount" reads them
    double decimal = 0;       // what the totals add, when `pointed`
    qint32 date = 0;          // interned date text
    qint8 label = -1;         // 0..9 for Label1..Label10, -1 counted nowhere
    bool unreadable = false;  // the totals cannot read the amount
    bool pointed = false;     // the amount holds a "." (a fraction)
  };

  bool stepHistory(bool forward);
  void rebuildFacts();
  void deriveRow(int row);
  void deriveAmount(int row);
  void deriveHeading(int row);
  void deriveDate(int row);
  qint32 dateId(const QString &date);
  qint8 labelOf(const QString &heading);

  LedgerTable &table_;
  Prompter &prompter_;
  GridHost &host_;
  LedgerHistory *history_;
  QString month_;
  QString year_;
  QString buffer_;
  bool scopeAll_ = false;
  bool bookHidden_ = false;
  bool ownBulk_ = false;  // our own bulk change: facts are updated by hand
  std::array<QString, 10> labels_;

  std::vector<RowFacts> facts_;  // one per shown row, row 0 included
  QHash<QString, qint32> dateIds_;
  QHash<QString, qint8> headingLabels_;
};
