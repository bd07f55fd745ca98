#pragma once

#include "calendar/solar_calendar.h"
#include "ledger/ledger_table.h"
#include "reports/period_walk.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>

// What the statement lists: the months FromKey to ToKey (both included), the
// ticked categories, and optionally a word that the description must hold.
struct StatementFilter {
  PeriodKey fromKey = 0;
  PeriodKey toKey = 0;
  QString word;                       // as typed, not trimmed; empty: no word test
  std::array<bool, 10> categories{};  // c1 .. c10
};

struct StatementResult {
  enum class Stop {
    None,            // complete: rows and total
    NoCategory,      // message; the view stays as it was
    ReversedRange,   // message; the view stays as it was
    ScanFailure,     // a date without a year: error box, the view stays
    ListingFailure,  // an amount that does not read: rows up to it, no total
  };
  Stop stop = Stop::None;
  QList<LedgerEntry> rows;  // copies of the listed entries' four cells
  bool hasTotal = false;
  double net = 0;
  double income = 0;  // the listed income entries, added up
  double costs = 0;   // the listed cost entries, added up
  // The listed entries by the comparison table's columns: [0] income, [1] to
  // [9] the costs of columns 2 .. 10 (an entry selected by a keyword the
  // routing does not reach first counts as other costs).
  std::array<double, 10> columnSums{};
  std::array<bool, 10> columnListed{};
  QString totalLine;   // "جمع " and the grouped net, or empty
  QString failedText;  // the text that did not convert
  QString message;     // the sentence for the message or error box

  // Whether the result replaces what the window shows.
  bool replacesView() const { return stop == Stop::None || stop == Stop::ListingFailure; }
  bool isConversionFailure() const {
    return stop == Stop::ScanFailure || stop == Stop::ListingFailure;
  }
};

// The closing lines of a complete statement, each a title and an amount:
// "جمع درآمد", "جمع هزینه ها" and "جمع" (the net, as the total line).
QList<QPair<QString, QString>> StatementClosingSums(const StatementResult &result);

QString NoCategoryMessage();     // "هیچ سرفصلی انتخاب نشده است"
QString ReversedRangeMessage();  // "از تاریخ باید قبل از تا تاریخ باشد"

// Captions of the check boxes c1 .. c10.
const QStringList &StatementCategoryCaptions();
// Titles of the result grid's row 0.
const QStringList &StatementTitles();

// Whether an entry with this heading is selected by the ticked categories.
bool StatementCategoryTest(const QString &heading, const std::array<bool, 10> &categories);

// The statement over the entry rows of the table. Rows come month by month
// (ascending, only months that stepping with NextPeriodKey reaches from the
// range's first month), in ledger order within a month. Income headings add
// to the net, all others subtract.
StatementResult BuildStatement(const LedgerTable &table, const StatementFilter &filter);
