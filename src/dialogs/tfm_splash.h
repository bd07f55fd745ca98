#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QFrame;

// The splash and about page: the product's name, a dedication, the maker's
// lines and one saying drawn anew on every showing. Any key or click closes it.
class Tfm_splash : public QDialog {
  Q_OBJECT

 public:
  explicit Tfm_splash(QWidget *parent = nullptr);

  // Entries 1 to 33 at indexes 0 to 32; entry 33 repeats entry 28.
  static const QStringList &SayingTable();

  // The entry (1 to 33) drawn for the latest showing; 0 before the first.
  int lastDraw() const { return lastDraw_; }

  // Draws a saying into Label5; run on every showing.
  void PickSaying();

  QFrame *Shape1 = nullptr;
  QLabel *Label1 = nullptr;
  QLabel *Label2 = nullptr;
  QLabel *Label4 = nullptr;
  QLabel *Label5 = nullptr;
  QLabel *Label6 = nullptr;
  QLabel *Label7 = nullptr;
  QLabel *Label8 = nullptr;
  QLabel *Label9 = nullptr;
  QLabel *Label10 = nullptr;

 protected:
  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

 private:
  int lastDraw_ = 0;
};
