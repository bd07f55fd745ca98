#pragma once

#include "ledger/budget_file.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

struct AppState;
class BookSaver;
class QLabel;
class QMenu;
class QTimer;
class Tfm_main;

// The name of a category's picture, as its tooltip says it (Button9 by its
// caption).
QString PictureName(int category);
// The total label (1..10) under a category's picture.
int TotalLabelOf(int category);

// The thin bar along the lower edge of a picture: how much of the month's
// budget is spent, green, amber or red. It takes no clicks and no room: it
// lies inside the picture.
class BudgetBar : public QWidget {
  Q_OBJECT
 public:
  explicit BudgetBar(QWidget *picture);
  void setStanding(qint64 planned, qint64 spent);
  BudgetLevel level() const { return level_; }
  // The bar's colour for a level.
  static QColor ColourOf(BudgetLevel level);

 protected:
  void paintEvent(QPaintEvent *) override;
  // Follows its picture's size (a window short of room shrinks the pictures).
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  qint64 planned_ = 0;
  qint64 spent_ = 0;
  BudgetLevel level_ = BudgetLevel::None;
};

// The budget as the main window shows it: the bars and tooltips of the
// pictures while the totals show one month, the short note when an entry
// takes a category past its budget, and the plan's changes as steps of the
// window's history.
class MainBudget : public QObject {
  Q_OBJECT
 public:
  MainBudget(Tfm_main &window, AppState &state, BookSaver &saver);
  ~MainBudget() override;

  // The pictures' context menu: the plan's items of the menu.
  void setPictureMenu(const QList<QAction *> &items);
  // After every recomputation of the totals.
  void refresh();
  // The plan becomes `plan`: one step of the history, saved at the pause.
  void change(const BudgetPlan &plan);
  // The month the totals show now, or 0 (all months, no entry, hidden book).
  PeriodKey shownMonth() const;

  BudgetBar *bar(int category) const;
  // The note over the grid; hidden but for a few seconds after a category
  // went past its budget.
  QLabel *note() const { return note_; }
  // The pictures' context menu.
  QMenu *pictureMenu() const { return menu_; }

 protected:
  // The note follows the window as it moves or is resized, and goes when the
  // window is hidden, minimised or gives way to another window.
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void showNote(int category, qint64 planned, qint64 spent);
  void placeNote();

  Tfm_main &window_;
  AppState &state_;
  BookSaver &saver_;
  std::array<BudgetBar *, 9> bars_{};
  std::array<QString, 10> hints_;
  QLabel *note_ = nullptr;
  QMenu *menu_ = nullptr;
  QTimer *noteTimer_ = nullptr;
  // What the last refresh showed, to tell when a category goes past its budget.
  PeriodKey lastMonth_ = 0;
  std::array<qint64, 10> lastPlanned_{};
  std::array<bool, 10> lastOver_{};
};
