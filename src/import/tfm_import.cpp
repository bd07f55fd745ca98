/*
 * Shows an imported file with a guessed or saved column mapping and lets the user correct it
 * before confirming. setSource fills the state, and later each change in the column, unit or word
 * controls is written to the mapping, after which the whole plan is computed again and drawn. The
 * preview, the problem list, the summary and the OK button all follow from that one plan. While
 * the code itself fills the controls, the filling_ flag keeps their signals from writing back into
 * the mapping. Confirming stores the mapping and closes the dialog; no entry is written to the
 * book here.
 */
#include "import/tfm_import.h"

#include "app/prompter.h"
#include "ledger/categories.h"
#include "ui/fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString FormatName(ImportFormat f) {
  switch (f) {
    case ImportFormat::Xlsx:
      return QStringLiteral("Excel");
    case ImportFormat::Qif:
      return QStringLiteral("QIF");
    // CSV leaves the switch, and the function then has a return value on all paths without a
    // default label.
    case ImportFormat::Csv:
      break;
  }
  return QStringLiteral("CSV");
}

// Whatever is neither a tab nor a semicolon is shown as a comma.
QString DelimiterName(QChar c) {
  if (c == QLatin1Char('\t')) return QStringLiteral("جدول (Tab)");
  if (c == QLatin1Char(';')) return QStringLiteral("نقطه ویرگول «;»");
  return QStringLiteral("ویرگول «,»");
}

QComboBox *ColumnBox(QWidget *parent, const char *name) {
  auto *box = new QComboBox(parent);
  box->setObjectName(QLatin1String(name));
  box->setMinimumWidth(150);
  return box;
}

QComboBox *UnitBox(QWidget *parent, const char *name) {
  auto *box = new QComboBox(parent);
  box->setObjectName(QLatin1String(name));
  // The order must match AmountUnit, rial 0 and toman 1, because the index is cast to that type
  // and back.
  box->addItems({QStringLiteral("ریال"), QStringLiteral("تومان")});
  return box;
}

}  // namespace

// Builds the controls and their connections but shows no file: setSource has to run before the
// dialog is of use. The prompter is kept for the question in bt_okClick, so it must outlive the
// dialog. Qt's parent links free the widgets.
Tfm_import::Tfm_import(Prompter &prompter, QWidget *parent) : QDialog(parent), prompter_(prompter) {
  setObjectName(QStringLiteral("fm_import"));
  setWindowTitle(QStringLiteral("ورود اطلاعات از فایل"));
  setLayoutDirection(Qt::RightToLeft);
  setFont(UiFont(13));
  setModal(true);
  resize(940, 740);

  auto *top = new QVBoxLayout(this);
  lb_source = new QLabel(this);
  lb_source->setObjectName(QStringLiteral("lb_source"));
  lb_source->setWordWrap(true);
  top->addWidget(lb_source);

  auto *columns = new QGroupBox(QStringLiteral("ستون های فایل"), this);
  auto *grid = new QGridLayout(columns);
  cm_date = ColumnBox(columns, "cm_date");
  cm_amount = ColumnBox(columns, "cm_amount");
  cm_expense = ColumnBox(columns, "cm_expense");
  cm_description = ColumnBox(columns, "cm_description");
  cm_category = ColumnBox(columns, "cm_category");
  const std::pair<const char16_t *, QComboBox *> boxes[] = {
      {u"تاریخ:", cm_date},      {u"مبلغ (یا واریز):", cm_amount}, {u"برداشت (هزینه):", cm_expense},
      {u"شرح:", cm_description}, {u"سرفصل یا دسته:", cm_category},
  };
  int column = 0;
  // The order of the pairs is the order on screen, with each caption in row 0 above its box in row
  // 1.
  for (const auto &[caption, box] : boxes) {
    grid->addWidget(new QLabel(QString::fromUtf16(caption), columns), 0, column);
    grid->addWidget(box, 1, column);
    ++column;
  }
  ch_header = new QCheckBox(QStringLiteral("سطر اول نام ستون هاست"), columns);
  ch_header->setObjectName(QStringLiteral("ch_header"));
  ch_dayFirst = new QCheckBox(QStringLiteral("تاریخ میلادی: روز پیش از ماه"), columns);
  ch_dayFirst->setObjectName(QStringLiteral("ch_dayFirst"));
  cm_fileUnit = UnitBox(columns, "cm_fileUnit");
  cm_bookUnit = UnitBox(columns, "cm_bookUnit");
  grid->addWidget(ch_header, 2, 0, 1, 2);
  grid->addWidget(ch_dayFirst, 2, 2);
  auto *units = new QHBoxLayout;
  units->addWidget(new QLabel(QStringLiteral("مبلغ های فایل به:"), columns));
  units->addWidget(cm_fileUnit);
  units->addWidget(new QLabel(QStringLiteral("مبلغ های دفتر به:"), columns));
  units->addWidget(cm_bookUnit);
  units->addStretch();
  grid->addLayout(units, 2, 3, 1, 2);
  top->addWidget(columns);

  sg_rows = new QTableWidget(this);
  sg_rows->setObjectName(QStringLiteral("sg_rows"));
  // The preview is read-only. Changes go through the mapping, not through the cells.
  sg_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sg_rows->verticalHeader()->setVisible(false);
  sg_rows->setWordWrap(false);
  top->addWidget(sg_rows, 1);

  auto *lower = new QHBoxLayout;
  auto *wordsBox = new QGroupBox(QStringLiteral("سرفصل ها از روی واژه های فایل"), this);
  auto *wordsLayout = new QVBoxLayout(wordsBox);
  sg_words = new QTableWidget(0, 2, wordsBox);
  sg_words->setObjectName(QStringLiteral("sg_words"));
  sg_words->setHorizontalHeaderLabels({QStringLiteral("واژه"), QStringLiteral("سرفصل")});
  sg_words->verticalHeader()->setVisible(false);
  // Room for the category boxes in the cells.
  sg_words->verticalHeader()->setDefaultSectionSize(30);
  sg_words->setMinimumHeight(150);
  sg_words->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  sg_words->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  wordsLayout->addWidget(sg_words);
  auto *wordButtons = new QHBoxLayout;
  bt_addWord = new QPushButton(QStringLiteral("افزودن واژه"), wordsBox);
  bt_addWord->setObjectName(QStringLiteral("bt_addWord"));
  bt_removeWord = new QPushButton(QStringLiteral("حذف واژه"), wordsBox);
  bt_removeWord->setObjectName(QStringLiteral("bt_removeWord"));
  wordButtons->addWidget(bt_addWord);
  wordButtons->addWidget(bt_removeWord);
  wordButtons->addStretch();
  wordsLayout->addLayout(wordButtons);
  wordsLayout->addWidget(new QLabel(
      QStringLiteral("ردیفی که واژه ای از این جدول ندارد: با مبلغ مثبت درآمد، وگرنه «سایر مخارج»"),
      wordsBox));
  lower->addWidget(wordsBox, 1);

  auto *problemsBox = new QGroupBox(QStringLiteral("ردیف هایی که خوانده نشد"), this);
  auto *problemsLayout = new QVBoxLayout(problemsBox);
  lst_problems = new QListWidget(problemsBox);
  lst_problems->setObjectName(QStringLiteral("lst_problems"));
  problemsLayout->addWidget(lst_problems);
  lower->addWidget(problemsBox, 1);
  top->addLayout(lower, 1);

  ch_duplicates = new QCheckBox(
      QStringLiteral("ردیف هایی که در دفتر هست (همان ماه، مبلغ و شرح) هم افزوده شود"), this);
  ch_duplicates->setObjectName(QStringLiteral("ch_duplicates"));
  top->addWidget(ch_duplicates);

  auto *bottom = new QHBoxLayout;
  lb_summary = new QLabel(this);
  lb_summary->setObjectName(QStringLiteral("lb_summary"));
  bottom->addWidget(lb_summary, 1);
  bt_ok = new QPushButton(QStringLiteral("افزودن به دفتر"), this);
  bt_ok->setObjectName(QStringLiteral("bt_ok"));
  bt_ok->setDefault(true);
  bt_cancel = new QPushButton(QStringLiteral("انصراف"), this);
  bt_cancel->setObjectName(QStringLiteral("bt_cancel"));
  bottom->addWidget(bt_ok);
  bottom->addWidget(bt_cancel);
  top->addLayout(bottom);

  // Connected after the boxes are built: adding the unit names moves the index from -1 to 0, and
  // that signal would call MappingChange before there is a file.
  for (QComboBox *box :
       {cm_date, cm_amount, cm_expense, cm_description, cm_category, cm_fileUnit, cm_bookUnit})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { MappingChange(); });
  for (QCheckBox *box : {ch_header, ch_dayFirst})
    connect(box, &QCheckBox::toggled, this, [this] { MappingChange(); });
  // A redraw is enough for this box. The plan marks duplicates whether or not they are wanted, and
  // toAdd() counts them in or out.
  connect(ch_duplicates, &QCheckBox::toggled, this, [this] { showPreview(); });
  // Also fires when fillWords puts items into the table, which is one reason for the filling_
  // flag.
  connect(sg_words, &QTableWidget::itemChanged, this, [this] { WordsChange(); });
  connect(bt_addWord, &QPushButton::clicked, this, [this] { bt_addWordClick(); });
  connect(bt_removeWord, &QPushButton::clicked, this, [this] { bt_removeWordClick(); });
  connect(bt_ok, &QPushButton::clicked, this, [this] { bt_okClick(); });
  connect(bt_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Copies the sheet but keeps a pointer to the book, so the table must live as long as the dialog
// uses it. The order of the steps matters: guess, key, saved mapping, controls, plan.
void Tfm_import::setSource(const QString &fileName, const ImportSheet &sheet,
                           const LedgerTable &book, std::optional<ImportMappingStore> store) {
  sheet_ = sheet;
  book_ = &book;
  store_ = std::move(store);
  mapping_ = GuessMapping(sheet_);
  // Keyed by what the file looks like, not by what the user picks here.
  key_ = MappingKey(sheet_, mapping_.headerRow);
  ImportMapping saved;
  // A saved mapping replaces the guess as a whole, including the header row and the word table.
  // The key stays as computed from the guess, so the same kind of file finds its entry again next
  // time.
  if (store_ && store_->find(key_, saved)) mapping_ = saved;
  // Both values go in with a single arg call, so a "%2" inside a file name is not taken for a
  // placeholder.
  QString source = QStringLiteral("فایل: %1    قالب: %2").arg(fileName, FormatName(sheet_.format));
  if (!sheet_.encoding.isEmpty())
    source += QStringLiteral("    رمزگذاری نویسه ها: %1").arg(sheet_.encoding);
  if (sheet_.format == ImportFormat::Csv)
    source += QStringLiteral("    جداکننده: %1").arg(DelimiterName(sheet_.delimiter));
  source += QStringLiteral("    %1 ردیف").arg(sheet_.rows.size());
  lb_source->setText(source);
  // The wish to add duplicates holds for one file and is not carried over to the next.
  ch_duplicates->setChecked(false);
  // The choices must exist before showMapping can select among them.
  fillColumnChoices();
  showMapping();
  fillWords();
  replan();
}

bool Tfm_import::withDuplicates() const {
  return ch_duplicates->isChecked();
}

// Rebuilds the five column lists and leaves each one on its first item, "none". The mapping itself
// is untouched, so a call to showMapping has to follow to bring the selections back.
void Tfm_import::fillColumnChoices() {
  filling_ = true;
  const int columns = sheet_.columnCount();
  const bool header = mapping_.headerRow && !sheet_.rows.isEmpty();
  for (QComboBox *box : {cm_date, cm_amount, cm_expense, cm_description, cm_category}) {
    box->clear();
    // The item data holds the column number from 0, with -1 for none. MappingChange reads this
    // data, not the position in the list.
    box->addItem(QStringLiteral("(هیچ)"), -1);
    for (int c = 0; c < columns; ++c) {
      QString name = QStringLiteral("ستون %1").arg(c + 1);
      if (header) {
        // value() gives an empty title when the first row is shorter than the others, and the
        // column then shows its number alone.
        const QString title = sheet_.rows.front().cells.value(c).trimmed();
        if (!title.isEmpty()) name += QStringLiteral(": ") + title.left(30);
      }
      box->addItem(name, c);
    }
  }
  filling_ = false;
}

// Copies the mapping into the controls. The flag is a plain bool that is cleared at the end, so
// the filling methods run one after another and are not nested.
void Tfm_import::showMapping() {
  filling_ = true;
  auto pick = [](QComboBox *box, int column) {
    // A column that this file does not have, as a saved mapping may hold, is shown as "none".
    const int i = box->findData(column);
    box->setCurrentIndex(i < 0 ? 0 : i);
  };
  pick(cm_date, mapping_.dateColumn);
  pick(cm_amount, mapping_.amountColumn);
  pick(cm_expense, mapping_.expenseColumn);
  pick(cm_description, mapping_.descriptionColumn);
  pick(cm_category, mapping_.categoryColumn);
  ch_header->setChecked(mapping_.headerRow);
  ch_dayFirst->setChecked(mapping_.dayFirst);
  cm_fileUnit->setCurrentIndex(int(mapping_.fileUnit));
  cm_bookUnit->setCurrentIndex(int(mapping_.bookUnit));
  filling_ = false;
}

// Rebuilds the word table from the mapping, one row for each word in the same order. Going through
// zero rows first discards the old category boxes with their rows.
void Tfm_import::fillWords() {
  filling_ = true;
  sg_words->setRowCount(0);
  sg_words->setRowCount(int(mapping_.categories.size()));
  for (int r = 0; r < mapping_.categories.size(); ++r) {
    sg_words->setItem(r, 0, new QTableWidgetItem(mapping_.categories[r].word));
    auto *box = new QComboBox(sg_words);
    for (int c = 1; c <= kCategoryCount; ++c) box->addItem(CategoryName(c), c);
    // Set before the box is connected, so choosing the initial category calls nothing.
    box->setCurrentIndex(box->findData(mapping_.categories[r].category));
    connect(box, &QComboBox::currentIndexChanged, this, [this] { WordsChange(); });
    sg_words->setCellWidget(r, 1, box);
  }
  filling_ = false;
}

// One handler serves all the column, unit and check boxes: it reads every control again instead of
// finding out which one changed.
void Tfm_import::MappingChange() {
  if (filling_) return;
  const bool headerBefore = mapping_.headerRow;
  mapping_.dateColumn = cm_date->currentData().toInt();
  mapping_.amountColumn = cm_amount->currentData().toInt();
  mapping_.expenseColumn = cm_expense->currentData().toInt();
  mapping_.descriptionColumn = cm_description->currentData().toInt();
  mapping_.categoryColumn = cm_category->currentData().toInt();
  mapping_.headerRow = ch_header->isChecked();
  mapping_.dayFirst = ch_dayFirst->isChecked();
  mapping_.fileUnit = AmountUnit(cm_fileUnit->currentIndex());
  mapping_.bookUnit = AmountUnit(cm_bookUnit->currentIndex());
  // The new lists would lose the user's selections, but the mapping has already taken them over,
  // so showMapping can put them back.
  if (headerBefore != mapping_.headerRow) {
    // The column names come from the first row or go.
    fillColumnChoices();
    showMapping();
  }
  replan();
}

// Builds the word list anew from the table. Rows without a word are left out of the mapping yet
// stay on screen, so a table row and a list position may differ until fillWords runs again.
void Tfm_import::WordsChange() {
  if (filling_) return;
  QList<CategoryWord> words;
  for (int r = 0; r < sg_words->rowCount(); ++r) {
    const QTableWidgetItem *item = sg_words->item(r, 0);
    const auto *box = qobject_cast<QComboBox *>(sg_words->cellWidget(r, 1));
    const QString word = item ? item->text().trimmed() : QString();
    if (!word.isEmpty() && box) words.append({word, box->currentData().toInt()});
  }
  mapping_.categories = words;
  replan();
}

// The empty row goes to the top and is opened for typing. No new plan is needed yet, since
// MatchCategory never matches an empty word.
void Tfm_import::bt_addWordClick() {
  mapping_.categories.prepend({QString(), kOtherCosts});
  fillWords();
  sg_words->setCurrentCell(0, 0);
  sg_words->editItem(sg_words->item(0, 0));
}

void Tfm_import::bt_removeWordClick() {
  const int r = sg_words->currentRow();
  if (r < 0) return;
  // Removes the row from the table and lets WordsChange rebuild the list. Removing by position
  // from the mapping could hit another word when blank rows are present.
  sg_words->removeRow(r);
  WordsChange();
}

// Computes everything anew, so the plan never mixes old and new settings. Call it after each
// change to the sheet, the mapping or the book.
void Tfm_import::replan() {
  plan_ = book_ ? PlanImport(sheet_, mapping_, *book_) : ImportPlan{};
  showPreview();
}

// Draws the current plan without computing it. The table is cut off at kPreviewRows, while the
// problem list and the counts cover the whole file.
void Tfm_import::showPreview() {
  const int columns = sheet_.columnCount();
  // Also removes the column titles, which is why they are set again each time.
  sg_rows->clear();
  QStringList titles{QStringLiteral("سطر")};
  for (int c = 0; c < columns; ++c) titles << QStringLiteral("ستون %1").arg(c + 1);
  titles << QStringLiteral("در دفتر");
  sg_rows->setColumnCount(int(titles.size()));
  sg_rows->setHorizontalHeaderLabels(titles);
  const int shown = std::min<int>(int(sheet_.rows.size()), kPreviewRows);
  sg_rows->setRowCount(shown);
  // What each line becomes, found by its line number.
  QHash<int, QString> outcome;
  for (const ImportedEntry &e : plan_.entries)
    outcome.insert(e.line, QStringLiteral("%1%2 | %3 | %4")
                               .arg(e.duplicate ? QStringLiteral("تکراری: ") : QString(),
                                    e.entry.date, e.entry.heading, e.entry.amount));
  // Inserted after the entries, so for a line that has both, the reason replaces the entry's text.
  for (const ImportProblem &p : plan_.problems) outcome.insert(p.line, p.reason);
  for (int r = 0; r < shown; ++r) {
    const ImportRow &row = sheet_.rows[r];
    // A line number of 0 is shown as a blank cell.
    sg_rows->setItem(r, 0, new QTableWidgetItem(row.line ? QString::number(row.line) : QString()));
    for (int c = 0; c < columns; ++c)
      sg_rows->setItem(r, c + 1, new QTableWidgetItem(row.cells.value(c).left(200)));
    // The first row is labelled as the column names when the mapping says so. A line with neither
    // an entry nor a problem gets an empty cell.
    const bool header = r == 0 && mapping_.headerRow;
    sg_rows->setItem(
        r, columns + 1,
        new QTableWidgetItem(header ? QStringLiteral("(نام ستون ها)") : outcome.value(row.line)));
  }
  sg_rows->resizeColumnsToContents();

  lst_problems->clear();
  for (const ImportProblem &p : plan_.problems)
    lst_problems->addItem(QStringLiteral("سطر %1: %2").arg(p.line).arg(p.reason));

  const int adding = plan_.toAdd(withDuplicates());
  // A message about something missing takes the place of the counts, and the button below stays
  // disabled as long as it is there.
  if (!plan_.missing.isEmpty()) {
    lb_summary->setText(plan_.missing);
  } else {
    lb_summary->setText(QStringLiteral("%1 ردیف افزوده می شود؛ %2 ردیف تکراری؛ %3 ردیف خوانده نشد")
                            .arg(adding)
                            .arg(plan_.duplicates)
                            .arg(plan_.problems.size()));
  }
  bt_ok->setEnabled(plan_.missing.isEmpty() && adding > 0);
}

void Tfm_import::bt_okClick() {
  // Repeats the condition that enables the button, so the handler does not depend on the button's
  // state.
  if (!plan_.missing.isEmpty() || plan_.toAdd(withDuplicates()) <= 0) return;
  if (!plan_.problems.empty()) {
    const QString question =
        QStringLiteral("%1 ردیف خوانده نشد و افزوده نمی شود. %2 ردیف دیگر به دفتر افزوده شود؟")
            .arg(plan_.problems.size())
            .arg(plan_.toAdd(withDuplicates()));
    // Index 0 is the "yes" button. With another answer the dialog stays open and nothing is saved.
    if (prompter_.choose(question, {QStringLiteral("بله"), QStringLiteral("خیر")}, 1) != 0) return;
  }
  // Saved after the user has agreed, so a cancelled import leaves the stored mapping as it was.
  // The key still dates from setSource, even if the header box was changed since.
  if (store_) store_->save(key_, mapping_);
  accept();
}
