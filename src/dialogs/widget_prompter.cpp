#include "dialogs/widget_prompter.h"

#include "dialogs/file_filter.h"
#include "dialogs/tfm_question.h"
#include "ui/control_styles.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kOk = QStringLiteral("تایید");

void ShowBox(QWidget *parent, const char *name, QMessageBox::Icon icon, const QString &title,
             const QString &text) {
  QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
  box.setObjectName(QString::fromLatin1(name));
  box.setLayoutDirection(Qt::RightToLeft);
  box.setFont(UiFont(13));
  QPushButton *ok = box.addButton(kOk, QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}
}  // namespace

WidgetPrompter::WidgetPrompter(QWidget *parent, Tfm_question *question)
    : parent_(parent), question_(question) {}

void WidgetPrompter::showMessage(const QString &text) {
  // Messages break lines with carriage returns, which a label does not.
  QString shown = text;
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  ShowBox(parent_, "messageBox", QMessageBox::NoIcon, ProgramName(), shown);
}

void WidgetPrompter::showError(const QString &text) {
  ShowBox(parent_, "errorBox", QMessageBox::Critical, QStringLiteral("خطا"), text);
}

int WidgetPrompter::askQuestion(int kind, int defaultButton, bool showCancel) {
  if (!question_) return 0;
  return question_->AskQuestion(kind, defaultButton, showCancel);
}

int WidgetPrompter::choose(const QString &text, const QStringList &buttons, int defaultIndex) {
  QMessageBox box(QMessageBox::Question, ProgramName(), text, QMessageBox::NoButton, parent_);
  box.setObjectName(QStringLiteral("chooseBox"));
  box.setLayoutDirection(Qt::RightToLeft);
  box.setFont(UiFont(13));
  QList<QAbstractButton *> made;
  for (const QString &caption : buttons) made << box.addButton(caption, QMessageBox::ActionRole);
  if (defaultIndex >= 0 && defaultIndex < made.size())
    box.setDefaultButton(static_cast<QPushButton *>(made[defaultIndex]));
  box.exec();
  return int(made.indexOf(box.clickedButton()));
}

int WidgetPrompter::chooseFromList(const QString &text, const QStringList &items,
                                   int defaultIndex) {
  QDialog box(parent_);
  box.setObjectName(QStringLiteral("listBox"));
  box.setWindowTitle(ProgramName());
  box.setLayoutDirection(Qt::RightToLeft);
  box.setFont(UiFont(13));
  auto *layout = new QVBoxLayout(&box);
  auto *label = new QLabel(text, &box);
  label->setWordWrap(true);
  layout->addWidget(label);
  auto *list = new QListWidget(&box);
  list->setObjectName(QStringLiteral("listItems"));
  list->addItems(items);
  if (defaultIndex >= 0 && defaultIndex < items.size()) list->setCurrentRow(defaultIndex);
  layout->addWidget(list);
  auto *buttons = new QDialogButtonBox(&box);
  QPushButton *ok = buttons->addButton(kOk, QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("انصراف"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &box, &QDialog::accept);
  box.resize(560, 360);
  if (box.exec() != QDialog::Accepted) return -1;
  return list->currentRow();
}

QString WidgetPrompter::pickFolder(const QString &startFolder) {
  return QFileDialog::getExistingDirectory(parent_, QStringLiteral("انتخاب پوشه"), startFolder);
}

QString WidgetPrompter::pickOpenFile(const QString &startFolder, const QString &filter) {
  return QFileDialog::getOpenFileName(parent_, QString(), startFolder, QtFileFilter(filter));
}

QString WidgetPrompter::pickSaveFile(const QString &startFile, const QString &filter) {
  return QFileDialog::getSaveFileName(
      QApplication::activeWindow() ? QApplication::activeWindow() : parent_.data(), QString(),
      startFile, QtFileFilter(filter));
}
