#include "access/tfm_pass.h"
#include "ui/window_placement.h"

#include "app/app_state.h"
#include "app/platform.h"
#include "app/prompter.h"
#include "text/amount_text.h"
#include "ui/control_styles.h"
#include "ui/fonts.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {
const QString kTooShort = QStringLiteral("رمز عبور باید حداقل عدد چهار رقمی باشد");
const QString kWrong = QStringLiteral("رمز عبور صحیح وارد نشده است");
const QString kDiffer = QStringLiteral("رمز ها یکسان وارد نشده اند");
const QString kSet = QStringLiteral("رمز عبور تعیین شد");
// Zeros only would read as "no password" while the window said one was set.
const QString kZeros = QStringLiteral("رمز عبور نمی تواند فقط از صفر تشکیل شود");
constexpr double kMaximum = 99999999;

bool OnlyZeros(const QString &text) {
  for (QChar c : text)
    if (c != QLatin1Char('0')) return false;
  return !text.isEmpty();
}
}  // namespace

Tfm_pass::Tfm_pass(AppState &state, Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      state_(state),
      prompter_(prompter) {
  setObjectName(QStringLiteral("fm_pass"));
  setWindowTitle(QStringLiteral("رمز عبور"));
  setLayoutDirection(Qt::RightToLeft);
  setFont(UiFont(13));
  setFixedSize(537, 223);
  setModal(true);

  auto makeLabel = [this](const char *name, int y, const QString &text) {
    auto *l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(176, y, 329, 47);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setFont(UiFont(15));
    return l;
  };
  auto makeEdit = [this](const char *name, int y) {
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(32, y, 121, 24);
    ShowPasswordAsStars(e);
    e->installEventFilter(this);
    connect(e, &QLineEdit::textChanged, this, [this, e] { EditChange(e); });
    return e;
  };
  Label1 = makeLabel("Label1", 10,
                     QStringLiteral("لطفا رمز عبور را وارد نمایید و کلید enter را فشار دهید "));
  Edit1 = makeEdit("Edit1", 19);
  Label2 = makeLabel(
      "Label2", 72,
      QStringLiteral("لطفا رمز عبور جدید را به صورت عددی وارد نمایید و کلید enter را فشار دهید "));
  Edit2 = makeEdit("Edit2", 81);
  Label3 = makeLabel(
      "Label3", 126,
      QStringLiteral("لطفا رمز عبور جدید را دوباره وارد نمایید و کلید enter را فشار دهید "));
  Edit3 = makeEdit("Edit3", 135);
  Button1 = new QPushButton(QStringLiteral("رمز عبور حذف شود "), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(120, 179, 313, 38);
  // Enter belongs to the fields; it must never press this button.
  Button1->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

  setTabOrder(Edit1, Edit2);
  setTabOrder(Edit2, Edit3);
  setTabOrder(Edit3, Button1);
}

void Tfm_pass::showEvent(QShowEvent *event) {
  if (!event->spontaneous()) {
    FormShow();
    CentreOnScreen(this);
  }
  QDialog::showEvent(event);
}

void Tfm_pass::FormShow() {
  accepted_ = false;
  Edit1->clear();
  Edit2->clear();
  Edit3->clear();

  const bool menu = state_.passwordMode == 1;
  const bool change = menu && state_.storedPassword > 0;
  const bool first = menu && !change;

  Label1->setVisible(!first);
  Edit1->setVisible(!first);
  Edit1->setEnabled(!first);

  Label2->setVisible(menu);
  Edit2->setVisible(menu);
  Edit2->setEnabled(first);
  Label3->setVisible(menu);
  Edit3->setVisible(menu);
  Edit3->setEnabled(first);

  Button1->setVisible(change);
  Button1->setEnabled(false);

  (first ? Edit2 : Edit1)->setFocus(Qt::OtherFocusReason);
}

void Tfm_pass::EditChange(QLineEdit *edit) {
  // A letter in an empty field cannot be filtered: the error box shows it and
  // the field keeps what was typed.
  RunGuarded(prompter_, [&] {
    const QString text = edit->text();
    const QString filtered = FilterNumericEntry(LatinDigits(text), kMaximum);
    if (filtered != text) edit->setText(filtered);
  });
}

void Tfm_pass::Refuse(QLineEdit *edit, const QString &message) {
  prompter_.showMessage(message);
  edit->clear();
}

void Tfm_pass::Edit1KeyDown() {
  if (Edit1->text().size() < 4) {
    Refuse(Edit1, kTooShort);
    return;
  }
  if (state_.passwordMode == 0) {
    close();
    return;
  }
  if (state_.passwordMode == kRestoreMode) {
    if (DigitsToInt(Edit1->text()) != restoredPassword_) {
      Refuse(Edit1, kWrong);
      return;
    }
    accepted_ = true;
    close();
    return;
  }
  if (state_.passwordMode == 1 && state_.storedPassword > 0) {
    if (DigitsToInt(Edit1->text()) == state_.storedPassword) {
      Edit2->setEnabled(true);
      Edit3->setEnabled(true);
      Button1->setEnabled(true);
      Edit2->setFocus(Qt::OtherFocusReason);
    } else {
      Refuse(Edit1, kWrong);
    }
  }
}

void Tfm_pass::Edit2KeyDown() {
  if (Edit2->text().size() < 4) {
    Refuse(Edit2, kTooShort);
    return;
  }
  Edit3->setFocus(Qt::OtherFocusReason);
}

void Tfm_pass::Edit3KeyDown() {
  if (Edit3->text().size() < 4) {
    Refuse(Edit3, kTooShort);
    return;
  }
  if (Edit2->text() != Edit3->text()) {
    Refuse(Edit3, kDiffer);
    return;
  }
  if (OnlyZeros(Edit3->text())) {
    Refuse(Edit3, kZeros);
    return;
  }
  state_.storedPassword = DigitsToInt(Edit3->text());
  // A change of password is no step of the history, and undo never reaches
  // back past it.
  state_.history.clear();
  prompter_.showMessage(kSet);
  close();
}

void Tfm_pass::Button1Click() {
  state_.passwordMode = 2;
  state_.storedPassword = 0;
  state_.history.clear();
  close();
}

bool Tfm_pass::FormCloseQuery() {
  // A hidden window asks nothing: closing all windows must not end the program.
  if (!isVisible() || state_.passwordMode != 0) return true;
  if (Edit1->text().size() < 4) {
    // Leaving at start-up without a password ends the program unsaved. When a
    // test's handler returns instead, the window stays shut to the book.
    EndProcess(0);
    return false;
  }
  if (DigitsToInt(Edit1->text()) != state_.storedPassword) {
    Refuse(Edit1, kWrong);
    return false;
  }
  accepted_ = true;
  return true;
}

bool Tfm_pass::AskRestoredPassword(qint32 password) {
  // The mode tells the other windows how they were opened; this showing
  // must not change what they read afterwards.
  const int mode = state_.passwordMode;
  state_.passwordMode = kRestoreMode;
  restoredPassword_ = password;
  exec();
  state_.passwordMode = mode;
  return accepted_;
}

void Tfm_pass::closeEvent(QCloseEvent *event) {
  bool allowed = false;
  // A field that kept letters reads as 0, never as a failure.
  RunGuarded(prompter_, [&] { allowed = FormCloseQuery(); });
  if (!allowed) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void Tfm_pass::keyPressEvent(QKeyEvent *event) {
  // Esc is no way out of this window; only the close box and Enter are.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool Tfm_pass::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (watched == Edit1)
        RunGuarded(prompter_, [this] { Edit1KeyDown(); });
      else if (watched == Edit2)
        RunGuarded(prompter_, [this] { Edit2KeyDown(); });
      else if (watched == Edit3)
        RunGuarded(prompter_, [this] { Edit3KeyDown(); });
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
