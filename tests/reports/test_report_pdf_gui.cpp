#include "reports/report_print.h"
#include "reports/report_sheet.h"
#include "reports/statement.h"
#include "support/ledger_books.h"
#include "support/poppler.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// pdftotext gives Arabic letters in their presentation forms, with bidi
// marks, and sometimes a blank between two glyphs: compare letters only.
QString Letters(const QString &text) {
  QString out;
  for (QChar c : text.normalized(QString::NormalizationForm_KC)) {
    const ushort u = c.unicode();
    if (c.isSpace() || (u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) ||
        (u >= 0x2066 && u <= 0x2069))
      continue;
    out += c;
  }
  return out;
}

QString Marker(int i) {
  return QStringLiteral("row%1x").arg(i, 4, 10, QLatin1Char('0'));
}

// 1,000 entries over three months across the new year; every seventh one
// has a description long enough to take several lines.
LedgerTable ThousandEntries() {
  const QStringList months = {"اسفند 1403", "فروردین 1404", "اردیبهشت 1404"};
  QList<LedgerEntry> entries;
  for (int i = 0; i < 1000; ++i) {
    QString description = Marker(i) + QStringLiteral(" نان و شیر");
    if (i % 7 == 3)
      description += QStringLiteral(" برای مهمانی آخر هفته در خانه مادربزرگ").repeated(4);
    entries << LedgerEntry{QString::number(1000 + i), description,
                           i % 5 ? QStringLiteral("هزینه مواد غذایی") : QStringLiteral("درآمد"),
                           months[i * 3 / 1000]};
  }
  LedgerTable t = Book(entries);
  return t;
}

StatementFilter WholeRange() {
  StatementFilter f;
  f.fromKey = 140312;
  f.toKey = 140402;
  f.categories.fill(true);
  return f;
}

// The pages as the PDF writer lays them out, without writing a file.
int LaidOutPages(const ReportSheet &sheet, QList<QList<int>> *rows = nullptr) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(300);
  SetSheetPageLayout(sheet, writer);
  const QRect paint = writer.pageLayout().paintRectPixels(writer.resolution());
  const SheetPages pages(sheet, writer, QRectF(QPointF(0, 0), QSizeF(paint.size())));
  if (rows)
    for (int p = 0; p < pages.pageCount(); ++p) *rows << pages.rowsOn(p);
  return pages.pageCount();
}
}  // namespace

class TestReportPdf : public QObject {
  Q_OBJECT
  QTemporaryDir dir;

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    if (!poppler::Available()) QSKIP("poppler-utils (pdfinfo, pdftotext, pdffonts) not installed");
  }

  void statementOfAThousandRows() {
    const LedgerTable t = ThousandEntries();
    const StatementFilter f = WholeRange();
    const StatementResult r = BuildStatement(t, f);
    QCOMPARE(int(r.stop), int(StatementResult::Stop::None));
    QCOMPARE(r.rows.size(), 1000);
    const ReportSheet sheet = StatementSheet(f, r, SolarDate{1404, 2, 15});
    const QString pdf = dir.filePath("statement.pdf");
    QVERIFY(WriteSheetPdf(sheet, pdf));

    QList<QList<int>> rowsOnPage;
    const int expected = LaidOutPages(sheet, &rowsOnPage);
    // Some 30 to 45 single-line rows fit on an A4 page; the long rows take more.
    QVERIFY2(expected > 1000 / 45 && expected < 1000 / 15, qPrintable(QString::number(expected)));
    QCOMPARE(poppler::Pages(pdf), expected);
    QCOMPARE(poppler::PageSize(pdf), QStringLiteral("595 x 842"));  // A4 upright

    QList<int> all;
    for (int p = 1; p <= expected; ++p) {
      const QString page = Letters(poppler::Text(pdf, p));
      QVERIFY2(page.contains(Letters(QStringLiteral("صفحه %1 از %2").arg(p).arg(expected))),
               qPrintable(QString::number(p)));
      // The title row on top of every page.
      for (const QString &title : StatementTitles()) QVERIFY(page.contains(Letters(title)));
      // Every row whole on one page: its marker and its amount here and on
      // no other page.
      for (int row : rowsOnPage[p - 1]) {
        QVERIFY2(page.contains(Marker(row)), qPrintable(Marker(row)));
        all << row;
      }
      for (int row = 0; row < 1000; ++row)
        if (!rowsOnPage[p - 1].contains(row))
          QVERIFY2(!page.contains(Marker(row)), qPrintable(Marker(row) + " on another page"));
    }
    QCOMPARE(all.size(), 1000);
    for (int i = 0; i < 1000; ++i) QCOMPARE(all[i], i);

    const QString first = Letters(poppler::Text(pdf, 1));
    // (The extraction puts the kasra of the name before its letter.)
    QVERIFY(first.contains(Letters(QStringLiteral("کاژوان"))));
    QVERIFY(first.contains(Letters(QStringLiteral("مخارج خانواده"))));
    QVERIFY(first.contains(Letters(QStringLiteral("گزارش صورتحساب"))));
    QVERIFY(first.contains(Letters(QStringLiteral("اسفند 1403 تا اردیبهشت 1404"))));
    // The extraction may put the colon after the day.
    QVERIFY(first.contains(Letters(QStringLiteral("تاریخ چاپ: 15 اردیبهشت 1404"))) ||
            first.contains(Letters(QStringLiteral("تاریخ چاپ 15: اردیبهشت 1404"))));
    const QString last = Letters(poppler::Text(pdf, expected));
    QVERIFY(!r.totalLine.isEmpty());
    // "جمع -900,500": the sign is drawn before the digits, and the
    // extraction gives it there (it once read "جمع900,500,-", a loss that
    // reads as savings).
    const QString number = r.totalLine.mid(4);
    QVERIFY(number.startsWith(QLatin1Char('-')) && number[1].isDigit());
    QVERIFY2(last.contains(Letters(QStringLiteral("جمع")) + number) ||
                 last.contains(number + Letters(QStringLiteral("جمع"))),
             qPrintable(last.right(200)));

    const auto fonts = poppler::Fonts(pdf);
    QVERIFY(!fonts.isEmpty());
    for (const auto &font : fonts) QVERIFY2(font.second == "yes", qPrintable(font.first));
  }

  void comparisonPrintsInLandscape() {
    const LedgerTable t = Book({{"2,000", "", QStringLiteral("درآمد"), "اسفند 1389"},
                                {"500", "", QStringLiteral("هزینه مواد غذایی"), "فروردین 1390"}});
    const ReportSheet sheet = ComparisonSheet(BuildComparisonTable(t), SolarDate{1390, 2, 1});
    const QString pdf = dir.filePath("comparison.pdf");
    QVERIFY(WriteSheetPdf(sheet, pdf));
    QCOMPARE(poppler::Pages(pdf), 1);
    QCOMPARE(poppler::PageSize(pdf), QStringLiteral("842 x 595"));
    const QString text = Letters(poppler::Text(pdf));
    QVERIFY(text.contains(Letters(QStringLiteral("جمع پس انداز 1,500"))));
    QVERIFY(text.contains(Letters(QStringLiteral("صفحه 1 از 1"))));
    QVERIFY(text.contains(Letters(QStringLiteral("تلفن،موبایل"))));
  }

  // Amounts of ten digits and the savings of a bad month are single words
  // wider than their columns: they shrink to fit instead of breaking across
  // two lines, so a row never grows taller for them.
  void longAmountsStayOnOneLine() {
    QList<LedgerEntry> entries;
    for (int m = 0; m < 60; ++m)
      entries << LedgerEntry{"1,000", "", QStringLiteral("درآمد"),
                             PeriodText(PeriodKey((1390 + m / 12) * 100 + m % 12 + 1))};
    const ReportSheet sheet = ComparisonSheet(BuildComparisonTable(Book(entries)), {1396, 1, 1});
    ReportSheet wide = sheet;
    for (QStringList &row : wide.rows) {
      row[1] = QStringLiteral("1,225,010,000");
      row[11] = QStringLiteral("-,453,521,000");
    }
    QList<QList<int>> narrowRows, wideRows;
    QCOMPARE(LaidOutPages(wide, &wideRows), LaidOutPages(sheet, &narrowRows));
    QCOMPARE(wideRows, narrowRows);
    const QString pdf = dir.filePath("wide.pdf");
    QVERIFY(WriteSheetPdf(wide, pdf));
    const QString text = poppler::Text(pdf, 1);
    QVERIFY2(text.contains(QLatin1String("1,225,010,000")), qPrintable(text.left(400)));
    QVERIFY2(text.contains(QLatin1String("453,521,000")), qPrintable(text.left(400)));
  }

  // A heading too long for one line wraps, and every one of its lines ends
  // at the right edge, the lines broken at a blank as well as the last.
  void wrappedLinesEndAtTheRightEdge() {
    ReportSheet sheet;
    sheet.headingLines << QStringLiteral("نان ").repeated(45).trimmed();
    QImage page(794, 1123, QImage::Format_RGB32);
    page.fill(Qt::white);
    const SheetPages pages(sheet, page, QRectF(40, 40, 714, 1043));
    {
      QPainter painter(&page);
      pages.paint(painter, 0);
    }
    // The lines of ink in the upper half (the footer is at the foot), and
    // the rightmost ink of each.
    QList<int> rights;
    bool inLine = false;
    for (int y = 0; y < page.height() / 2; ++y) {
      int right = -1;
      for (int x = 0; x < page.width(); ++x)
        if (qGray(page.pixel(x, y)) < 128) right = x;
      if (right < 0) {
        inLine = false;
        continue;
      }
      if (!inLine) rights << right;
      inLine = true;
      rights.last() = std::max(rights.last(), right);
    }
    QVERIFY2(rights.size() >= 2, qPrintable(QString::number(rights.size())));
    for (int right : rights)
      QVERIFY2(std::abs(right - rights.last()) <= 1,
               qPrintable(QStringLiteral("%1 against %2").arg(right).arg(rights.last())));
  }

  void unwritableFileIsReported() {
    const ReportSheet sheet =
        StatementSheet(WholeRange(), StatementResult(), SolarDate{1404, 1, 1});
    QVERIFY(!WriteSheetPdf(sheet, dir.filePath("no/such/folder/x.pdf")));
  }

  // The text of a PDF copies and searches as it was typed: the letters, not
  // their joined presentation forms (a search for "بنزین" once found
  // nothing). Counted over the descriptions' words; what Qt's writer leaves
  // no way to carry (the zero-width non-joiner, which it draws as no glyph)
  // is counted apart.
  void pdfTextReadsAsTyped() {
    if (!poppler::Available()) QSKIP("poppler-utils not installed");
    const QStringList plain = {
        QStringLiteral("بنزین"),  QStringLiteral("نان"),   QStringLiteral("شیر"),
        QStringLiteral("میوه"),   QStringLiteral("گوشت"),  QStringLiteral("کلاس"),
        QStringLiteral("زبان"),   QStringLiteral("قبض"),   QStringLiteral("برق"),
        QStringLiteral("هدیه"),   QStringLiteral("تولد"),  QStringLiteral("پوشاک"),
        QStringLiteral("لاستیک"), QStringLiteral("سلام"),  QStringLiteral("بیمه"),
        QStringLiteral("کتاب"),   QStringLiteral("چای"),   QStringLiteral("ژاکت"),
        QStringLiteral("گاز"),    QStringLiteral("تعمیر"), QStringLiteral("آب")};
    // Lam with alef is one glyph for two letters. The PDF says "لا" for it;
    // pdftotext turns the pair round with the rest of a right-to-left line
    // ("کالس"), a fault of the reader's that the file cannot mend.
    const QString lamAlef = QStringLiteral("لا");
    const QStringList withJoiner = {QStringLiteral("بچه\u200Cها"), QStringLiteral("نان\u200Cهای"),
                                    QStringLiteral("هزینه\u200Cها")};
    QList<LedgerEntry> entries;
    for (int i = 0; i < plain.size(); ++i)
      entries << LedgerEntry{"1,000", plain[i] + QLatin1Char(' ') + withJoiner[i % 3],
                             QStringLiteral("هزینه مواد غذایی"), QStringLiteral("اسفند 1403")};
    const StatementFilter f = WholeRange();
    const ReportSheet sheet = StatementSheet(f, BuildStatement(Book(entries), f), {1404, 2, 15});
    const QString pdf = dir.filePath("typed.pdf");
    QVERIFY(WriteSheetPdf(sheet, pdf));
    QCOMPARE(poppler::Pages(pdf), 1);
    const QString text = poppler::Text(pdf);
    // No presentation form is left for a reader to normalise.
    for (QChar c : text) {
      const ushort u = c.unicode();
      QVERIFY2(!((u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF)),
               qPrintable(QString::number(u, 16)));
    }
    int found = 0, ligatures = 0;
    for (const QString &word : plain) {
      const bool here = text.contains(word);
      found += here;
      if (word.contains(lamAlef)) {
        ++ligatures;
        QVERIFY2(here || text.contains(QString(word).replace(lamAlef, QStringLiteral("ال"))),
                 qPrintable(word));
      } else {
        QVERIFY2(here, qPrintable(word));
      }
    }
    // Words with a zero-width non-joiner come out without it: found once
    // the joiner is left out of the search.
    int joined = 0;
    for (const QString &word : withJoiner) {
      joined += text.contains(word);
      QVERIFY(text.contains(QString(word).remove(QChar(0x200C))));
    }
    qInfo(
        "descriptions' words found as typed: %d of %d (%d with lam-alef); with a zero-width "
        "non-joiner: %d of %d",
        found, int(plain.size()), ligatures, joined, int(withJoiner.size()));
  }

  // A description taller than a page goes on over the next pages under
  // their title rows and never runs over the foot: every word of it is on
  // exactly one page, and every page has its heading and its foot.
  void rowTallerThanAPageGoesOn() {
    if (!poppler::Available()) QSKIP("poppler-utils not installed");
    QStringList words;
    for (int i = 0; i < 400; ++i) words << QStringLiteral("w%1x").arg(i, 4, 10, QLatin1Char('0'));
    const QList<LedgerEntry> entries = {
        {"1,000", QStringLiteral("نان"), QStringLiteral("هزینه مواد غذایی"), "اسفند 1403"},
        {"2,000", words.join(QStringLiteral(" نان و شیر ")), QStringLiteral("هزینه مواد غذایی"),
         "اسفند 1403"},
        {"3,000", QStringLiteral("شیر"), QStringLiteral("هزینه مواد غذایی"), "اسفند 1403"}};
    const StatementFilter f = WholeRange();
    const ReportSheet sheet = StatementSheet(f, BuildStatement(Book(entries), f), {1404, 2, 15});
    QList<QList<int>> rows;
    const int pages = LaidOutPages(sheet, &rows);
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    // The row is on every page but the last, which holds the rest of it and
    // the row after it.
    for (int p = 0; p < pages - 1; ++p) QVERIFY(rows[p].contains(1));
    const QString pdf = dir.filePath("tall.pdf");
    QVERIFY(WriteSheetPdf(sheet, pdf));
    QCOMPARE(poppler::Pages(pdf), pages);
    QStringList text;
    for (int p = 1; p <= pages; ++p) text << poppler::Text(pdf, p);
    for (const QString &word : words) {
      int on = 0;
      for (const QString &page : text) on += page.count(word);
      QVERIFY2(on == 1, qPrintable(word + " " + QString::number(on)));
    }
    for (int p = 1; p <= pages; ++p) {
      const QString page = Letters(text[p - 1]);
      QVERIFY2(page.contains(Letters(QStringLiteral("صفحه %1 از %2").arg(p).arg(pages))),
               qPrintable(page.right(300)));
      QVERIFY(page.contains(Letters(QStringLiteral("گزارش صورتحساب"))));
      QVERIFY(page.contains(Letters(QStringLiteral("تاریخ چاپ: 15 اردیبهشت 1404"))) ||
              page.contains(Letters(QStringLiteral("تاریخ چاپ 15: اردیبهشت 1404"))));
      for (const QString &title : StatementTitles()) QVERIFY(page.contains(Letters(title)));
    }
  }
};

QTEST_MAIN(TestReportPdf)
#include "test_report_pdf_gui.moc"
