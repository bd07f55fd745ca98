#include "ui/control_styles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

// The style the application runs with, with one or two hints of our own.
// Each control gets its own, owned by the control.
class ControlStyle : public QProxyStyle {
 public:
  enum Hint { ListPopup, StarPassword };

  ControlStyle(Hint hint, QWidget *owner)
      : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), hint_(hint) {
    setParent(owner);
  }

  int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                QStyleHintReturn *returnData) const override {
    if (hint == SH_ComboBox_Popup && hint_ == ListPopup) return 0;
    if (hint == SH_LineEdit_PasswordCharacter && hint_ == StarPassword) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }

 private:
  Hint hint_;
};

}  // namespace

void SetDropDownLines(QComboBox *box, int lines) {
  box->setStyle(new ControlStyle(ControlStyle::ListPopup, box));
  box->setMaxVisibleItems(lines);
  // The list was made under the menu-like popup, which scrolls without a bar.
  box->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void ShowPasswordAsStars(QLineEdit *edit) {
  edit->setStyle(new ControlStyle(ControlStyle::StarPassword, edit));
  edit->setEchoMode(QLineEdit::Password);
}

QString ProgramName() {
  return QStringLiteral("کاژوان");
}

QString BlankWindowTitle() {
  return QStringLiteral(" ");
}
