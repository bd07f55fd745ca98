// The workbook, written with libxlsxwriter.
#include "app/output_file.h"
#include "ledger/safe_file.h"
#include "reports/report_xlsx.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <xlsxwriter.h>

// Turns a filled XlsxReport into a workbook file. WriteXlsxReport builds the workbook in memory
// with Format's cell styles, closing it writes the archive into a temporary folder, and the
// finished bytes are read back and handed to WriteOutputFile. One zero-based row counter runs down
// the sheet through table, summary rows, notes and totals, while the widths the columns need are
// gathered for the end. The first library error is kept until the workbook is closed, and then
// decides the result.
bool XlsxExportAvailable() {
  return true;
}

QString XlsxExportMissingMessage() {
  return QStringLiteral("این نسخه برنامه فایل Excel نمی سازد");
}

namespace {

// The face the windows use; a spreadsheet program without it takes its own.
const char kFont[] = "Tahoma";

// The workbook owns the returned format, so it is valid only until workbook_close. A null
// numberFormat leaves the general format, as used for text cells.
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
  // Counts UTF-16 units, an estimate that ignores the real glyph widths.
  return double(text.size());
}

// Serves only to measure a number as it will be shown. The sign is set aside while commas are
// placed, so -150000 gives "-150,000"; a fraction is measured with two digits, 2500.5 as
// "2,500.50".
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

bool WriteXlsxReport(const XlsxReport &report, const QString &path, QString *why) {
  auto failed = [why](const QString &reason) {
    if (why) *why = reason;
    return false;
  };
  // The workbook's own writer names its failure in English only.
  auto writerFailed = [&failed](lxw_error error) {
    return failed(FileErrorText(0, QString::fromUtf8(lxw_strerror(error))));
  };
  // libxlsxwriter writes the archive in place: it is made in a folder of our
  // own and only then put where it belongs.
  QTemporaryDir temp;
  if (!temp.isValid()) return failed(FileErrorText(LastFileErrorCode(), temp.errorString()));
  // libxlsxwriter takes UTF-8 paths on every system.
  const QByteArray tempFolder = temp.path().toUtf8();
  const QString made = temp.filePath(QStringLiteral("report.xlsx"));
  lxw_workbook_options options{};
  // Cells stay in memory until the workbook is closed.
  options.constant_memory = LXW_FALSE;
  options.tmpdir = const_cast<char *>(tempFolder.constData());
  options.use_zip64 = LXW_TRUE;
  lxw_workbook *book = workbook_new_opt(made.toUtf8().constData(), &options);
  if (!book) return writerFailed(LXW_ERROR_MEMORY_MALLOC_FAILED);
  // Excel allows 31 characters in a sheet name and forbids these signs. Each is replaced by one
  // space, so the cut made before still holds.
  const QByteArray sheetName =
      (report.sheetName.isEmpty() ? QStringLiteral("Sheet1") : report.sheetName)
          .left(31)
          .replace(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")), QStringLiteral(" "))
          .toUtf8();
  lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName.constData());
  if (!sheet) {
    // Closing is also what frees the workbook, so it is needed on this path too.
    workbook_close(book);
    return writerFailed(LXW_ERROR_MEMORY_MALLOC_FAILED);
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
  lxw_format *shareFormat = Format(book, true, "0.0%");

  // Later calls may fail as a consequence of the first, so only the first error is kept.
  lxw_error firstError = LXW_NO_ERROR;
  auto check = [&firstError](lxw_error e) {
    if (firstError == LXW_NO_ERROR) firstError = e;
  };
  auto text = [&](int row, int column, const QString &value, lxw_format *format) {
    // Excel holds at most 32767 characters in a cell; a longer text would be refused and fail the
    // whole export.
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
  for (int r = 0; r < n && firstError == LXW_NO_ERROR; ++r) {
    const QStringList &cells = report.rows[r];
    // Cells beyond the last title are dropped, and a short row leaves its remaining columns blank.
    for (int c = 0; c < std::min<int>(columns, int(cells.size())); ++c) {
      const QString &cell = cells[c];
      if (cell.isEmpty()) continue;
      double value = 0;
      // An amount that does not parse still goes out, as text. "250,0.5" loses its comma, becomes
      // 2500.5 and takes the fraction format.
      if (isAmount(c) && XlsxAmountValue(cell, value)) {
        check(worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), value,
                                     value == std::floor(value) ? wholeFormat : fractionFormat));
        fit(c, WidthOf(Grouped(value)) + 2);
      } else {
        text(r + 1, c, cell, textFormat);
        fit(c, WidthOf(cell) + 2);
      }
    }
  }

  // The summary must start directly under the table, one row each: the formulas were built for
  // those places. With 40 rows this is zero-based row 41, sheet row 42, the same as n + 2 in
  // report_xlsx.cpp. A blank row here would make the formulas point at wrong cells.
  int next = n + 1;
  for (const XlsxReport::SummaryRow &row : report.summaryRows) {
    for (int c = 0; c < std::min<int>(columns, int(row.texts.size())); ++c) {
      const QString &cell = row.texts[c];
      const QString formula = row.formulas.value(c);
      double value = 0;
      // A share is stored as a fraction: "12.5%" is kept as 0.125, which the format shows as 12.5%
      // again.
      if (!formula.isEmpty() && cell.endsWith(QLatin1Char('%')) &&
          XlsxAmountValue(cell.chopped(1), value)) {
        check(worksheet_write_formula_num(sheet, lxw_row_t(next), lxw_col_t(c),
                                          formula.toUtf8().constData(), shareFormat, value / 100));
      } else if (!formula.isEmpty() && XlsxAmountValue(cell, value)) {
        check(worksheet_write_formula_num(sheet, lxw_row_t(next), lxw_col_t(c),
                                          formula.toUtf8().constData(), sumFormat, value));
        fit(c, WidthOf(Grouped(value)) + 2);
      } else if (!cell.isEmpty()) {
        // Also takes a cell whose formula has no readable value beside it; the formula is then
        // left out.
        text(next, c, cell, labelFormat);
        fit(c, WidthOf(cell) + 2);
      }
    }
    ++next;
  }
  if (!report.notes.isEmpty()) {
    ++next;
    // Notes do not count towards the width, or one long filter line would stretch the first
    // column.
    for (const QString &note : report.notes) text(next++, 0, note, textFormat);
  }
  if (!report.totalsTitles.isEmpty()) {
    ++next;
    // Totals may run past the table's last column; those columns keep the default width.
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

  // Done after all rows have been measured. A widest text of 10 units gives 12 with its margin and
  // 13.2 here; 60 is the ceiling.
  for (int c = 0; c < columns; ++c)
    check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                               std::min(60.0, widths[size_t(c)] * 1.1), nullptr));
  worksheet_freeze_panes(sheet, 1, 0);
  // Writes the archive and frees the book, sheet and formats, so it comes before the error checks
  // and nothing may use them afterwards.
  const lxw_error closed = workbook_close(book);
  if (firstError != LXW_NO_ERROR) return writerFailed(firstError);
  if (closed != LXW_NO_ERROR) return writerFailed(closed);

  QFile file(made);
  if (!file.open(QIODevice::ReadOnly))
    return failed(FileErrorText(LastFileErrorCode(), file.errorString()));
  const QByteArray bytes = file.readAll();
  // A short or empty read counts as an input/output error, before the destination is touched.
  if (bytes.size() != file.size() || bytes.isEmpty())
    return failed(FileErrorText(EIO, file.errorString()));
  QString reason;
  if (!WriteOutputFile(path, bytes, &reason)) return failed(reason);
  return true;
}
