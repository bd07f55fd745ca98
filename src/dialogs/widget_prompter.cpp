/*
 * Puts up modal dialogs for a caller that knows only the Prompter interface, and hands back the
 * answer as a plain value: an index, a path or a number. Messages and errors share one box
 * builder, and the three file pickers share one runner that also corrects how paths are painted.
 * Each call blocks until its dialog closes. A cancelled picker gives an empty string and a
 * cancelled list gives -1, so callers must test for these before using the result.
 */
#include "dialogs/widget_prompter.h"

#include "dialogs/file_filter.h"
#include "dialogs/tfm_question.h"
#include "ui/control_styles.h"
#include "ui/fonts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kOk = QStringLiteral("تایید");

// The box is made with NoButton and gets its one button by hand, so that the caption is the
// Persian kOk and not a standard text of Qt's. That button also answers Esc, and nothing is
// returned since there is only one way out.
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
// Paints a combo box's text as a left-to-right line: a path. The painter
// takes the program's right-to-left direction whatever the widget's, which
// would read "/work/wt/w23" as "work/wt/w23/".
class PathComboStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                   const QWidget *widget) const override {
    // Only the text of the closed combo box is changed; all other elements are drawn as the base
    // style draws them.
    if (element != CE_ComboBoxLabel)
      return QProxyStyle::drawControl(element, option, painter, widget);
    // The painter goes on to draw other things, so the direction must be put back afterwards.
    painter->save();
    painter->setLayoutDirection(Qt::LeftToRight);
    QProxyStyle::drawControl(element, option, painter, widget);
    painter->restore();
  }
};

// The chosen path, or empty when cancelled. Qt's own dialog (where the
// system gives none) shows the folder it is in, and its parents, as paths:
// they are set left to right, as paths read, in the right-to-left dialog.
QString Picked(QFileDialog &dialog) {
  // Once the dialog is up: Qt makes its widgets as it shows them.
  QMetaObject::invokeMethod(
      &dialog,
      [&dialog] {
        auto *folders = dialog.findChild<QComboBox *>(QStringLiteral("lookInCombo"));
        // A dialog drawn by the system has no such combo box, and then there is nothing to set.
        if (!folders) return;
        auto *style = new PathComboStyle;
        // setStyle does not take ownership; with the combo box as parent the style is deleted
        // along with it.
        style->setParent(folders);
        folders->setStyle(style);
        // The drop-down list is a widget of its own and does not pass through the CE_ComboBoxLabel
        // branch.
        folders->view()->setLayoutDirection(Qt::LeftToRight);
      },
      Qt::QueuedConnection);
  if (dialog.exec() != QDialog::Accepted) return {};
  // value(0) gives an empty string for an empty list, so this reads like a cancel too.
  return dialog.selectedFiles().value(0);
}
}  // namespace

WidgetPrompter::WidgetPrompter(QWidget *parent, Tfm_question *question)
    : parent_(parent), question_(question) {}

void WidgetPrompter::showMessage(const QString &text) {
  // Messages break lines with carriage returns, which a label does not.
  QString shown = text;
  // The pair goes first: replacing single "\r" first would turn "a\r\nb" into "a\n\nb", with a
  // blank line between.
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  ShowBox(parent_, "messageBox", QMessageBox::NoIcon, ProgramName(), shown);
}

void WidgetPrompter::showError(const QString &text) {
  ShowBox(parent_, "errorBox", QMessageBox::Critical, QStringLiteral("خطا"), text);
}

int WidgetPrompter::askQuestion(int kind, int defaultButton, bool showCancel) {
  // 0 is the question dialog's own "not answered", so callers need no separate case for a missing
  // dialog.
  if (!question_) return 0;
  return question_->AskQuestion(kind, defaultButton, showCancel);
}

int WidgetPrompter::choose(const QString &text, const QStringList &buttons, int defaultIndex) {
  QMessageBox box(QMessageBox::Question, ProgramName(), text, QMessageBox::NoButton, parent_);
  box.setObjectName(QStringLiteral("chooseBox"));
  box.setLayoutDirection(Qt::RightToLeft);
  box.setFont(UiFont(13));
  // Holds the buttons in the order of the captions, so a position here is the index to return.
  // With two captions, a click on the second returns 1; if no button was clicked, indexOf finds
  // nothing and gives -1.
  QList<QAbstractButton *> made;
  for (const QString &caption : buttons) made << box.addButton(caption, QMessageBox::ActionRole);
  // An index outside the list, such as -1, leaves the choice of default button to Qt.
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
  // Still -1 when the dialog was accepted with no row selected, the same answer as a cancel.
  return list->currentRow();
}

QString WidgetPrompter::pickFolder(const QString &startFolder) {
  QFileDialog dialog(parent_, QStringLiteral("انتخاب پوشه"), startFolder);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  return Picked(dialog);
}

QString WidgetPrompter::pickOpenFile(const QString &startFolder, const QString &filter) {
  // The caller's filter is in the "caption|*.a;*.b" form and must be converted before Qt sees it.
  QFileDialog dialog(parent_, QString(), startFolder, QtFileFilter(filter));
  dialog.setFileMode(QFileDialog::ExistingFile);
  return Picked(dialog);
}

QString WidgetPrompter::pickSaveFile(const QString &startFile, const QString &filter) {
  // The active window may be another dialog above the main one; as its child, the file dialog
  // opens over it and not behind. startFile may end in a file name, which is then offered in the
  // name field.
  QFileDialog dialog(QApplication::activeWindow() ? QApplication::activeWindow() : parent_.data(),
                     QString(), startFile, QtFileFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  return Picked(dialog);
}
