#pragma once

#include "import/import_sheet.h"
#include "import/import_values.h"
#include "ledger/ledger_table.h"

#include <QList>
#include <QString>

#include <vector>

class LedgerHistory;

// Which column of the file holds what, and how to read it.
struct ImportMapping {
  bool headerRow = true;   // the first row names the columns
  int dateColumn = -1;     // -1: none
  int amountColumn = -1;   // signed amounts, or the incomes when expenseColumn is set
  int expenseColumn = -1;  // a second amount column for the expenses (bank statements)
  int descriptionColumn = -1;
  int categoryColumn = -1;  // words for the category table, or the program's headings
  bool dayFirst = false;    // Gregorian dates as day/month/year
  AmountUnit fileUnit = AmountUnit::Rial;
  AmountUnit bookUnit = AmountUnit::Rial;
  QList<CategoryWord> categories = DefaultCategoryWords();

  bool operator==(const ImportMapping &o) const;
};

// A first mapping from the header's names (تاریخ, مبلغ, شرح, سرفصل, Date,
// Amount, ...) and, where they say nothing, from what the first rows hold.
ImportMapping GuessMapping(const ImportSheet &sheet);

// The key a mapping is remembered by: the format and the header row (or
// the number of columns for a file without one), so that the next
// statement of the same bank finds it.
QString MappingKey(const ImportSheet &sheet, bool headerRow);

struct ImportedEntry {
  int line = 0;
  LedgerEntry entry;
  bool duplicate = false;  // the book holds an entry of the same month, amount and description
};

struct ImportProblem {
  int line = 0;
  QString reason;
};

struct ImportPlan {
  std::vector<ImportedEntry> entries;
  std::vector<ImportProblem> problems;
  int duplicates = 0;
  // What the mapping lacks (no date or amount column); nothing can be added then.
  QString missing;
  int toAdd(bool withDuplicates) const {
    return int(entries.size()) - (withDuplicates ? 0 : duplicates);
  }
};

// Reads every row of the sheet with the mapping. Rows with nothing in the
// mapped columns are passed over in silence; a row that cannot be read is a
// problem with its line and reason. The entries' category: the category
// column through the table, else the description through the table, else
// the sign (an income when positive, "سایر مخارج" when negative or when the
// file has no negative amounts at all).
ImportPlan PlanImport(const ImportSheet &sheet, const ImportMapping &mapping,
                      const LedgerTable &book);

// Puts the plan's entries at the end of the book, after its last entry with
// an amount (an unfinished last row gives up its place), as one step of the
// history; duplicates only when asked. Returns how many were added.
int ApplyImport(LedgerTable &book, LedgerHistory *history, const ImportPlan &plan,
                bool withDuplicates);

// Mappings remembered per source, in a small JSON file (written whole, for
// the user alone).
class ImportMappingStore {
 public:
  explicit ImportMappingStore(QString path) : path_(std::move(path)) {}
  // Beside the settings: <GenericConfigLocation>/Durozuza/import_maps.json.
  static QString DefaultPath();
  bool find(const QString &key, ImportMapping &mapping) const;
  bool save(const QString &key, const ImportMapping &mapping);
  QString path() const { return path_; }

 private:
  QString path_;
};

// A text of a mapping for the tool's --map option and back:
// "date=0,amount=2,expense=3,description=1,category=4,header=1,unit=toman,book=rial,dayfirst=0".
QString MappingText(const ImportMapping &mapping);
bool ReadMappingText(const QString &text, ImportMapping &mapping, QString &error);
