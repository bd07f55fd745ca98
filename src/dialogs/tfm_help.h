#pragma once

#include <QDialog>

class QTextBrowser;

// The program's guide, in Persian, from the pages compiled into the
// program: a window of its own beside the main window (F1).
class Tfm_help : public QDialog {
  Q_OBJECT

 public:
  explicit Tfm_help(QWidget *parent = nullptr);

  static QString Title();
  QTextBrowser *browser = nullptr;
};
