#pragma once

#include "import/import_plan.h"

#include <QDialog>

#include <optional>

class Prompter;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

// The preview of a file to bring into the book, right to left: the first
// rows as read with what each becomes, which column is what, the units, the
// table from the file's words to the categories, the rows that cannot be
// read. Nothing is added until the user confirms; the mapping is then
// remembered for files with the same header.
class Tfm_import : public QDialog {
  Q_OBJECT
 public:
  explicit Tfm_import(Prompter &prompter, QWidget *parent = nullptr);

  // Resets the window for this file and book; the mapping starts from the
  // one the store remembers for the file's header, else from a guess, and
  // goes back into it on confirming. No store: nothing is remembered.
  void setSource(const QString &fileName, const ImportSheet &sheet, const LedgerTable &book,
                 std::optional<ImportMappingStore> store);

  const ImportMapping &mapping() const { return mapping_; }
  const ImportPlan &plan() const { return plan_; }
  bool withDuplicates() const;

  // How many of the first rows the preview shows.
  static constexpr int kPreviewRows = 50;

  // The controls, for tests.
  QLabel *lb_source = nullptr;
  QComboBox *cm_date = nullptr;
  QComboBox *cm_amount = nullptr;
  QComboBox *cm_expense = nullptr;
  QComboBox *cm_description = nullptr;
  QComboBox *cm_category = nullptr;
  QCheckBox *ch_header = nullptr;
  QCheckBox *ch_dayFirst = nullptr;
  QComboBox *cm_fileUnit = nullptr;
  QComboBox *cm_bookUnit = nullptr;
  QTableWidget *sg_rows = nullptr;
  QTableWidget *sg_words = nullptr;
  QPushButton *bt_addWord = nullptr;
  QPushButton *bt_removeWord = nullptr;
  QListWidget *lst_problems = nullptr;
  QCheckBox *ch_duplicates = nullptr;
  QLabel *lb_summary = nullptr;
  QPushButton *bt_ok = nullptr;
  QPushButton *bt_cancel = nullptr;

  // The handlers.
  void MappingChange();
  void WordsChange();
  void bt_addWordClick();
  void bt_removeWordClick();
  void bt_okClick();

 private:
  void fillColumnChoices();
  void showMapping();
  void fillWords();
  void replan();
  void showPreview();

  Prompter &prompter_;
  ImportSheet sheet_;
  const LedgerTable *book_ = nullptr;
  std::optional<ImportMappingStore> store_;
  QString key_;
  ImportMapping mapping_;
  ImportPlan plan_;
  bool filling_ = false;
};
