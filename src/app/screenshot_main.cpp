// Renders the main window with a small book into a PNG, for the project's
// documentation: kazhvan-screenshot <file.png>
// With "menu" after the file, the grid's context menu is open over a few
// selected entries and the picture is taken from the screen, frame and menu
// included: run it on a real display with a window manager. With "hold" the
// window stays on the screen for a few seconds, to be photographed from
// outside (the whole desktop, task bar and all).

#include "app/application.h"
#include "app/settings_store.h"
#include "dialogs/tfm_help.h"
#include "ledger/categories.h"
#include "ledger/ledger_file.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  const QString out = QString::fromLocal8Bit(argv[1]);
  const bool withMenu = argc > 2 && QByteArray(argv[2]) == "menu";
  const bool hold = argc > 2 && QByteArray(argv[2]) == "hold";
  const bool guide = argc > 2 && QByteArray(argv[2]) == "guide";
  QApplication::setLayoutDirection(Qt::RightToLeft);
  QApplication::setFont(UiFont(13));

  QTemporaryDir root;
  const QString data = root.filePath(QStringLiteral("data"));
  QDir().mkpath(data);
  const QString ini = root.filePath(QStringLiteral("registry.ini"));
  WriteDataFolder(*CreateIniSettingsStore(ini), data);

  const SolarDate today{1403, 4, 12};
  const QString tir = MonthName(4) + QStringLiteral(" 1403");
  struct Row {
    const char16_t *amount, *text;
    int category;
  };
  const Row rows[] = {
      {u"45,000,000", u"حقوق تیر ماه", 10},
      {u"12,000,000", u"اجاره خانه", 1},
      {u"2,350,000", u"خرید هفتگی میوه و نان", 2},
      {u"1,800,000", u"کفش مدرسه", 3},
      {u"950,000", u"کتاب و دفتر", 4},
      {u"1,200,000", u"قبض برق و گاز", 7},
      {u"480,000", u"شارژ موبایل", 8},
      {u"3,500,000", u"سفر آخر هفته", 6},
      {u"700,000", u"هدیه تولد", 5},
      {u"650,000", u"تعمیر دوچرخه", 9},
  };
  LedgerTable table;
  table.setRowCount(int(std::size(rows)) + 1);
  int r = 1;
  for (const Row &row : rows) {
    table.setCell(0, r, QString::fromUtf16(row.amount));
    table.setCell(1, r, QString::fromUtf16(row.text));
    table.setCell(2, r, NewEntryHeading(row.category));
    table.setCell(3, r, tir);
    ++r;
  }
  SaveLedger(LedgerFileIn(data), table, 0, BackupPlan{});

  Application::Options options;
  options.settingsPath = ini;
  options.today = today;
  options.hooks.showSplash = [] {};
  Application program(options);
  Tfm_main &window = program.fm_main();
  window.show();
  QObject::connect(&window, &Tfm_main::startupFinished, [&] {
    if (guide) {
      window.NHelpClick();
      QTimer::singleShot(1500, [&] {
        window.fm_help()->grab().save(out);
        window.hide();
        QApplication::quit();
      });
      return;
    }
    if (hold) {
      const int seconds = argc > 3 ? QByteArray(argv[3]).toInt() : 6;
      QTimer::singleShot(1000 * seconds, [&] {
        window.hide();
        QApplication::quit();
      });
      return;
    }
    if (!withMenu) {
      QTimer::singleShot(500, [&] {
        window.grab().save(out);
        window.hide();  // leave without saving the sample
        QApplication::quit();
      });
      return;
    }
    QTimer::singleShot(500, [&] {
      // A corrected description, so that there is something to undo; then
      // the month's rent, bills and phone, about to be repeated.
      LedgerTable &book = window.editor().table();
      book.setCell(LedgerTable::Description, 10, QStringLiteral("تعمیر دوچرخه بچه ها"));
      book.setCurrentRow(2);
      window.selectRows({2, 6, 7});
      const QRect cell = window.sg1->visualRect(window.sg1->currentIndex());
      window.pm_sg1->popup(window.sg1->viewport()->mapToGlobal(cell.center()));
      QTimer::singleShot(700, [&] {
        const QRect area = window.frameGeometry().united(window.pm_sg1->geometry());
        window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(out);
        window.pm_sg1->close();
        window.hide();
        QApplication::quit();
      });
    });
  });
  return app.exec();
}
