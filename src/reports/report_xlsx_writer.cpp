// The workbook, written with libxlsxwriter.
#include "app/output_file.h"
#include "reports/report_xlsx.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include <xlsxwriter.h>

bool XlsxExportAvailable() {
  return true;
}

QString XlsxExportMissingMessage() {
  return QStringLiteral("این نسخه برنامه فایل Excel نمی سازد");
}

namespace {

// The face the windows use; a spreadsheet program without it takes its own.
const char kFont[] = "Tahoma";
const QString kIncomeKeyword = QStringLiteral("درآمد");

QString ColumnLetters(int column) {
  QString letters;
  for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
  return letters;
}

// "B2:B41": the data rows of a column (rows 1 .. n below the titles).
QString DataRange(int column, int rows) {
  const QString letters = ColumnLetters(column);
  return QStringLiteral("%1%2:%1%3").arg(letters).arg(2).arg(rows + 1);
}

lxw_format *Format(lxw_workbook *book, bool bold, const char *numberFormat) {
  lxw_format *f = workbook_add_format(book);
  format_set_font_name(f, kFont);
  format_set_font_size(f, 10);
  format_set_reading_order(f, 2);  // right to left
  if (bold) format_set_bold(f);
  if (numberFormat) format_set_num_format(f, numberFormat);
  return f;
}

// How wide a column must be for a text, in the sheet's character widths.
double WidthOf(const QString &text) {
  return double(text.size());
}

QString Grouped(double value) {
  QString digits = QString::number(std::fabs(value), 'f', value == std::floor(value) ? 0 : 2);
  QString out;
  const qsizetype point = digits.indexOf(QLatin1Char('.'));
  const qsizetype whole = point < 0 ? digits.size() : point;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    if (i > 0 && i < whole && (whole - i) % 3 == 0) out += QLatin1Char(',');
    out += digits[i];
  }
  return value < 0 ? QLatin1Char('-') + out : out;
}

}  // namespace

bool WriteXlsxReport(const XlsxReport &report, const QString &path) {
  // libxlsxwriter writes the archive in place: it is made in a folder of our
  // own and only then put where it belongs.
  QTemporaryDir temp;
  if (!temp.isValid()) return false;
  // libxlsxwriter takes UTF-8 paths on every system.
  const QByteArray tempFolder = temp.path().toUtf8();
  const QString made = temp.filePath(QStringLiteral("report.xlsx"));
  lxw_workbook_options options{};
  options.constant_memory = LXW_FALSE;
  options.tmpdir = const_cast<char *>(tempFolder.constData());
  options.use_zip64 = LXW_TRUE;
  lxw_workbook *book = workbook_new_opt(made.toUtf8().constData(), &options);
  if (!book) return false;
  const QByteArray sheetName =
      (report.sheetName.isEmpty() ? QStringLiteral("Sheet1") : report.sheetName)
          .left(31)
          .replace(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")), QStringLiteral(" "))
          .toUtf8();
  lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName.constData());
  if (!sheet) {
    workbook_close(book);
    return false;
  }
  worksheet_right_to_left(sheet);

  lxw_format *titleFormat = Format(book, true, nullptr);
  format_set_bg_color(titleFormat, 0xDDDDDD);
  format_set_border(titleFormat, LXW_BORDER_THIN);
  format_set_align(titleFormat, LXW_ALIGN_CENTER);
  lxw_format *textFormat = Format(book, false, nullptr);
  lxw_format *wholeFormat = Format(book, false, "#,##0");
  lxw_format *fractionFormat = Format(book, false, "#,##0.0##");
  lxw_format *sumFormat = Format(book, true, "#,##0.###");
  lxw_format *labelFormat = Format(book, true, nullptr);

  bool ok = true;
  auto check = [&ok](lxw_error e) {
    if (e != LXW_NO_ERROR) ok = false;
  };
  auto text = [&](int row, int column, const QString &value, lxw_format *format) {
    const QByteArray utf8 = value.left(32000).toUtf8();
    check(
        worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), format));
  };

  const int columns = int(report.titles.size());
  std::vector<double> widths(size_t(columns), 8);
  auto fit = [&widths](int column, double width) {
    if (column >= 0 && column < int(widths.size()))
      widths[size_t(column)] = std::max(widths[size_t(column)], width);
  };
  for (int c = 0; c < columns; ++c) {
    text(0, c, report.titles[c], titleFormat);
    fit(c, WidthOf(report.titles[c]) + 2);
  }
  auto isAmount = [&report](int c) {
    return c >= 0 && c < int(report.amountColumns.size()) && report.amountColumns[size_t(c)];
  };

  const int n = int(report.rows.size());
  std::vector<double> sums(size_t(columns), 0);
  const int headingColumn = int(report.titles.indexOf(QStringLiteral("سرفصل")));
  double net = 0;
  for (int r = 0; r < n && ok; ++r) {
    const QStringList &cells = report.rows[r];
    for (int c = 0; c < std::min<int>(columns, int(cells.size())); ++c) {
      const QString &cell = cells[c];
      if (cell.isEmpty()) continue;
      double value = 0;
      if (isAmount(c) && XlsxAmountValue(cell, value)) {
        check(worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), value,
                                     value == std::floor(value) ? wholeFormat : fractionFormat));
        sums[size_t(c)] += value;
        if (c == 0 && headingColumn >= 0)
          net += cells.value(headingColumn).contains(kIncomeKeyword) ? value : -value;
        fit(c, WidthOf(Grouped(value)) + 2);
      } else {
        text(r + 1, c, cell, textFormat);
        fit(c, WidthOf(cell) + 2);
      }
    }
  }

  int next = n + 1;
  if (report.summary != XlsxReport::Summary::None && n > 0) {
    if (report.summary == XlsxReport::Summary::NetOfIncomes && headingColumn >= 0) {
      // Incomes less everything else, as the statement counts its total.
      const QString headings = DataRange(headingColumn, n), amounts = DataRange(0, n);
      const QString formula = QStringLiteral("=SUMIF(%1,\"*%3*\",%2)-SUMIF(%1,\"<>*%3*\",%2)")
                                  .arg(headings, amounts, kIncomeKeyword);
      check(worksheet_write_formula_num(sheet, lxw_row_t(next), 0, formula.toUtf8().constData(),
                                        sumFormat, net));
      fit(0, WidthOf(Grouped(net)) + 2);
      text(next, 1, report.summaryLabel, labelFormat);
    } else if (report.summary == XlsxReport::Summary::ColumnSums) {
      int labelColumn = 0;
      while (labelColumn < columns && isAmount(labelColumn)) ++labelColumn;
      text(next, labelColumn, report.summaryLabel, labelFormat);
      for (int c = 0; c < columns; ++c) {
        if (!isAmount(c)) continue;
        const QString formula = QStringLiteral("=SUM(%1)").arg(DataRange(c, n));
        check(worksheet_write_formula_num(sheet, lxw_row_t(next), lxw_col_t(c),
                                          formula.toUtf8().constData(), sumFormat,
                                          sums[size_t(c)]));
        fit(c, WidthOf(Grouped(sums[size_t(c)])) + 2);
      }
    }
    ++next;
  }
  if (!report.notes.isEmpty()) {
    ++next;
    for (const QString &note : report.notes) text(next++, 0, note, textFormat);
  }
  if (!report.totalsTitles.isEmpty()) {
    ++next;
    for (int c = 0; c < report.totalsTitles.size(); ++c) {
      text(next, c, report.totalsTitles[c], titleFormat);
      const QString value = report.totalsValues.value(c);
      double number = 0;
      if (XlsxAmountValue(value, number))
        check(
            worksheet_write_number(sheet, lxw_row_t(next + 1), lxw_col_t(c), number, wholeFormat));
      else if (!value.isEmpty())
        text(next + 1, c, value, textFormat);
    }
  }

  for (int c = 0; c < columns; ++c)
    check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                               std::min(60.0, widths[size_t(c)] * 1.1), nullptr));
  worksheet_freeze_panes(sheet, 1, 0);
  const lxw_error closed = workbook_close(book);
  if (!ok || closed != LXW_NO_ERROR) return false;

  QFile file(made);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  if (bytes.size() != file.size() || bytes.isEmpty()) return false;
  return WriteOutputFile(path, bytes);
}
