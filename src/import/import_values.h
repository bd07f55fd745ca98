#pragma once

#include "calendar/solar_calendar.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// Reading the cells of an imported file into the book's forms: a month and
// year, a whole amount in the book's unit, a category.

// Arabic Yeh and Kaf as the Persian letters, Persian and Arabic-Indic digits
// as ASCII ones, the zero-width non-joiner as a blank, blanks trimmed.
QString NormalizeImportText(const QString &text);

// A date cell as families and banks write it: "1405/10/03", "1405-10-03",
// "۱۴۰۵/۱۰/۰۳", "14051003", "دی 1405", "3 دی 1405"; Gregorian dates
// ("2026-12-24", "12/24/2026", "24.12.2026", QIF's "12/24'26") and Excel
// day serials (from 1 January 2004) are turned into the Solar Hijri month.
// A Gregorian date with both first numbers up to 12 is read month first,
// as QIF writes it, unless dayFirst.
struct ImportDate {
  PeriodKey key = 0;
  QString error;  // why it could not be read; key is 0 then
};
ImportDate ParseImportDate(const QString &text, bool dayFirst = false);

// The Solar Hijri date of a Gregorian day, through the program's calendar.
// The calendar counts from 1 January 2004: earlier days have none.
std::optional<SolarDate> SolarDateOfGregorian(const QDate &date);

// The date cell of the book for a key: "دی 1405".
QString DateCellText(PeriodKey key);

enum class AmountUnit { Rial = 0, Toman = 1 };

// An amount cell: Persian or Latin digits, "," "٬" "'" or blanks between
// the thousands, a "ریال" or "تومان" after it (which then is the cell's
// unit), a sign ("-" before or after, "−") or parentheses for an expense.
// A fraction is taken only when it is zero ("1,250.00"). The value comes
// in the book's unit: a toman amount into a rial book is ×10, a rial one
// into a toman book ÷10 (and refused when it does not divide).
struct ImportAmount {
  qint64 value = 0;  // signed
  QString error;
  bool empty = false;  // the cell held nothing
};
ImportAmount ParseImportAmount(const QString &text, AmountUnit fileUnit, AmountUnit bookUnit);

// A table from the file's words to the ten categories. A cell's category is
// that of the longest word found in it; the program's own heading texts are
// always known and win.
struct CategoryWord {
  QString word;
  int category = 9;
  bool operator==(const CategoryWord &o) const { return word == o.word && category == o.category; }
};
QList<CategoryWord> DefaultCategoryWords();
// 0 when no word of the table occurs in the text.
int MatchCategory(const QList<CategoryWord> &words, const QString &text);
// A heading of the program (either heading of category 6 too) is kept as
// it is; empty when the text is none.
QString ProgramHeadingOf(const QString &text);
// The category's name as the preview lists it: the heading of a new entry.
QString CategoryName(int category);
