#include "dialogs/tfm_question.h"
#include "ui/window_placement.h"

#include "ui/fonts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <memory>
#include <utility>
#include <vector>

namespace {
// "بلي" and "خير" are written with the Arabic Yeh, as the program always had them.
const QString kYes = QStringLiteral("\u0628\u0644\u064A");
const QString kNo = QStringLiteral("\u062E\u064A\u0631");
const QString kCancel = QStringLiteral("انصراف");
const QString kTitle = QStringLiteral("سوال؟");

}  // namespace

// While the question is open, keys meant for any other window come to it:
// typed ahead of the box (a fast typist, keys still on their way), they must
// neither reach the entry behind it nor be lost. Keys that come after the
// answer, before the asking operation has done its work, wait for it: they
// are meant for what the answer brings (the new line's amount).
class Tfm_question::KeysToQuestion : public QObject {
 public:
  explicit KeysToQuestion(Tfm_question &dialog) : dialog_(dialog) {
    qApp->installEventFilter(this);
  }
  ~KeysToQuestion() override {
    qApp->removeEventFilter(this);
    // Delivered once the operation that asked has run to its end.
    for (auto &[target, key] : waiting_)
      if (target) QCoreApplication::postEvent(target, key.release());
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
      return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget == &dialog_ || dialog_.isAncestorOf(widget)) return false;
    if (type == QEvent::ShortcutOverride) return true;  // no shortcut of the window behind
    const auto *key = static_cast<QKeyEvent *>(event);
    auto copy = std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->text(),
                                            key->isAutoRepeat(), ushort(key->count()));
    if (!dialog_.isVisible()) {
      waiting_.emplace_back(QPointer<QWidget>(widget), std::move(copy));
      return true;
    }
    QWidget *target = dialog_.focusWidget() ? dialog_.focusWidget() : &dialog_;
    QCoreApplication::sendEvent(target, copy.get());
    return true;
  }

 private:
  Tfm_question &dialog_;
  std::vector<std::pair<QPointer<QWidget>, std::unique_ptr<QKeyEvent>>> waiting_;
};

Tfm_question::Tfm_question(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("fm_question"));
  setLayoutDirection(Qt::RightToLeft);
  setFont(UiFont(13));
  setFixedSize(543, 102);
  setModal(true);

  lb_ques = new QLabel(this);
  lb_ques->setObjectName(QStringLiteral("lb_ques"));
  lb_ques->setGeometry(11, 8, 526, 33);
  lb_ques->setAlignment(Qt::AlignCenter);

  auto makeButton = [this](const char *name, int x, int width) {
    auto *b = new QPushButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, 56, width, 33);
    // A key press goes to the focused button first, so without the filter the button would handle
    // Enter or Space before FormKeyDown saw it.
    b->installEventFilter(this);
    return b;
  };
  // Created in tab order: no, cancel, yes.
  btn_no = makeButton("btn_no", 8, 113);
  Btn_esc = makeButton("Btn_esc", 224, 113);
  btn_yes = makeButton("btn_yes", 432, 105);
  setTabOrder(btn_no, Btn_esc);
  setTabOrder(Btn_esc, btn_yes);

  // The numbers are the values AskQuestion returns and the ones its defaultButton takes: 1 yes, 2
  // cancel, 3 no.
  connect(btn_yes, &QPushButton::clicked, this, [this] { Answer(1); });
  connect(Btn_esc, &QPushButton::clicked, this, [this] { Answer(2); });
  connect(btn_no, &QPushButton::clicked, this, [this] { Answer(3); });
}

QString Tfm_question::QuestionText(int kind) {
  switch (kind) {
    case 1:
      return QStringLiteral("کلیه عملیات حذف شود مطمئن هستید؟");
    case 2:
      return QStringLiteral("خطی که مکان نما روی آن قرار دارد پاک شود؟");
    case 3:
      return QStringLiteral("اطلاعات از مسیر تعیین شده برگردانده شود؟");
    case 4:
      return QStringLiteral("سرفصل ثبت تغییر داده شود؟");
    case 5:
      return QStringLiteral("تاریخ ثبت تغییر داده شود؟");
    default:
      return QString();
  }
}

int Tfm_question::AskQuestion(int kind, int defaultButton, bool showCancel) {
  QuestionKind = kind;
  QuestionDefault = defaultButton;
  QuestionShowCancel = showCancel;
  QuestionAnswer = 0;
  KeysToQuestion keys(*this);
  exec();
  return QuestionAnswer;
}

void Tfm_question::showEvent(QShowEvent *event) {
  // Spontaneous show events come from the window system, for example on restoring a minimised
  // window; they must not move the focus back to the default button.
  if (!event->spontaneous()) {
    FormShow();
    CentreOnScreen(this);
  }
  QDialog::showEvent(event);
}

void Tfm_question::FormShow() {
  setLayoutDirection(Qt::RightToLeft);
  setWindowTitle(kTitle);
  btn_yes->setText(kYes);
  btn_no->setText(kNo);
  Btn_esc->setText(kCancel);

  lb_ques->setText(QuestionText(QuestionKind));
  // Set the colour on every showing, so that the red of the first question
  // never stays on the next one.
  QPalette pal = palette();
  if (QuestionKind == 1) pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
  lb_ques->setPalette(pal);

  Btn_esc->setVisible(QuestionShowCancel);

  QPushButton *first = nullptr;
  if (QuestionDefault == 1)
    first = btn_yes;
  else if (QuestionDefault == 2)
    first = Btn_esc;
  else if (QuestionDefault == 3)
    first = btn_no;
  for (QPushButton *b : {btn_yes, Btn_esc, btn_no}) b->setDefault(b == first);
  if (first && first->isVisibleTo(this)) first->setFocus(Qt::OtherFocusReason);
  // The keyboard comes here at once, not when the window manager gets to it.
  activateWindow();
}

void Tfm_question::Answer(int answer) {
  QuestionAnswer = answer;
  // Cancel and no also end in accept(), so the result of exec() cannot tell the answers apart;
  // only QuestionAnswer does.
  accept();
}

bool Tfm_question::FormKeyDown(QKeyEvent *event) {
  switch (event->key()) {
    case Qt::Key_Escape: {
      const Qt::KeyboardModifiers mods =
          event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
      // Plain Esc and Ctrl+Shift+Esc both give false here and click cancel; Shift+Esc alone gives
      // true and is swallowed without an answer.
      const bool exactlyOne =
          mods == Qt::ShiftModifier || mods == Qt::AltModifier || mods == Qt::ControlModifier;
      // Esc answers cancel even while that button is hidden.
      if (!exactlyOne) Btn_esc->click();
      // Taken in either case, so that QDialog's own Esc handling does not reject the dialog and
      // leave the answer at 0.
      return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter presses the button that has the focus, not the default one, and does nothing when no
      // visible button has it.
      if (auto *b = qobject_cast<QPushButton *>(focusWidget()); b && b->isVisible()) b->click();
      return true;
    default:
      return false;
  }
}

bool Tfm_question::eventFilter(QObject *watched, QEvent *event) {
  // Keys reach the dialog before its buttons.
  if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent *>(event)))
    return true;
  return QDialog::eventFilter(watched, event);
}

void Tfm_question::keyPressEvent(QKeyEvent *event) {
  if (FormKeyDown(event)) return;
  QDialog::keyPressEvent(event);
}
