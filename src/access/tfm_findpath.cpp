#include "access/tfm_findpath.h"
#include "ui/window_placement.h"

#include "app/app_state.h"
#include "app/prompter.h"
#include "app/settings_store.h"
#include "ledger/budget_file.h"
#include "ledger/ledger_file.h"
#include "ledger/safe_file.h"
#include "ui/fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace {
const QString kHintStartUp = QStringLiteral(
    "لطفا مسیر نگهداری اطلاعات را مشخض نمایید اگر مسیر پیشنهادی را قبول دارید فقط کلید ثبت را "
    "فشار دهید ");
const QString kHintMove = QStringLiteral("بعد از تعیین مسیر کلید ثبت مسیر را بزنید");
const QString kHintCopy = QStringLiteral("بعد از تعیین مسیر کلید ثبت اطلاعات را بزنید");
const QString kNoFolder = QStringLiteral("فولدر انتخاب شده وجود ندارد");
const QString kSaved = QStringLiteral("اطلاعات در مسیر تعیین شده ثبت شد");
const QString kNotRegistered = QStringLiteral(
    "مسیر در تنظیمات برنامه ثبت نشد و برنامه در شروع بعدی آن را نمی‌شناسد؛ تا بسته شدن "
    "برنامه "
    "همین مسیر به کار می‌رود.");

// An empty text would name the working folder; it names nothing here.
bool IsExistingFolder(const QString &path) {
  // A path that names a file fails here too, not just one that names nothing.
  return !path.isEmpty() && QFileInfo(path).isDir();
}
}  // namespace

Tfm_findpath::Tfm_findpath(AppState &state, SettingsStore &store, Prompter &prompter,
                           QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      state_(state),
      store_(store),
      prompter_(prompter) {
  setObjectName(QStringLiteral("fm_findpath"));
  setWindowTitle(QStringLiteral("تعیین مسیر نگهداری اطلاعات "));
  setLayoutDirection(Qt::RightToLeft);
  setFont(UiFont(13));
  setFixedSize(766, 170);
  setModal(true);

  label11 = new QLabel(kHintStartUp, this);
  label11->setObjectName(QStringLiteral("label11"));
  label11->setGeometry(8, 8, 753, 81);
  label11->setAlignment(Qt::AlignCenter);
  label11->setWordWrap(true);
  label11->setFont(UiFont(17));
  // A label does not paint its own background by default, so without this the Window colour set
  // below would not show.
  label11->setAutoFillBackground(true);
  QPalette pal = label11->palette();
  pal.setColor(QPalette::Window, QColor(0, 128, 128));
  pal.setColor(QPalette::WindowText, QColor(255, 255, 0));
  label11->setPalette(pal);

  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(8, 95, 753, 27);
  // A path reads left to right whatever the window's direction.
  Edit1->setLayoutDirection(Qt::LeftToRight);
  Edit1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QFont serif;
  serif.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                     QStringLiteral("DejaVu Serif")});
  serif.setPixelSize(17);
  Edit1->setFont(serif);

  auto makeButton = [this](const char *name, int x, int y, const QString &text) {
    auto *b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, 113, 33);
    return b;
  };
  bt_sabt = makeButton("bt_sabt", 8, 128, QStringLiteral("ثبت مسیر "));
  bt_save = makeButton("bt_save", 428, 129, QStringLiteral("ثبت اطلاعات"));
  Button2 = makeButton("Button2", 648, 129, QStringLiteral("تغییر مسیر"));
  connect(bt_sabt, &QPushButton::clicked, this, [this] { bt_sabtClick(); });
  // Saving can throw, for one when the book's last amount does not read, and an exception must not
  // escape into Qt's event loop.
  connect(bt_save, &QPushButton::clicked, this,
          [this] { RunGuarded(prompter_, [this] { bt_saveClick(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void Tfm_findpath::showEvent(QShowEvent *event) {
  // The window system sends spontaneous show events too, as when a minimized window comes back;
  // running FormShow then would wipe a typed path.
  if (!event->spontaneous()) {
    FormShow();
    CentreOnScreen(this);
  }
  QDialog::showEvent(event);
}

void Tfm_findpath::FormShow() {
  registered_ = false;
  const int mode = state_.passwordMode;
  // At start-up the proposed folder may not exist yet: it is made when it
  // is taken.
  proposal_ = mode == 0 ? state_.dataFolder : QString();
  label11->setText(mode == 1 ? kHintMove : mode == 2 ? kHintCopy : kHintStartUp);
  Edit1->setText(state_.dataFolder);
  const bool copy = mode == 2;
  bt_sabt->setVisible(!copy);
  bt_save->setVisible(copy);
  Button2->setVisible(true);
  (copy ? bt_save : bt_sabt)->setDefault(true);
}

void Tfm_findpath::Button2Click() {
  // The picker starts at the data folder, not at what the field holds.
  const QString picked = prompter_.pickFolder(state_.dataFolder);
  if (picked.isEmpty()) return;
  // Outside mode 2 the pick takes effect at once, even if the window is then closed without
  // bt_sabt: going from folder A to B leaves dataFolder at B with registered() false. In mode 2
  // the book stays in its folder and just the field changes.
  if (state_.passwordMode != 2) state_.dataFolder = picked;
  Edit1->setText(picked);
}

void Tfm_findpath::bt_sabtClick() {
  const QString folder = Edit1->text();
  if (!folder.isEmpty() && folder == proposal_ && !IsExistingFolder(folder)) {
    // The user's own, as every folder the program makes.
    FileFailure failure;
    MakePrivateFolder(QDir::cleanPath(folder), failure);
  }
  if (!IsExistingFolder(folder)) return;
  // As it is stored: a relative folder made absolute, so that this run and
  // the next start mean the same folder.
  state_.dataFolder = StoredDataFolder(folder);
  // A setting that cannot be written (a full disk) is said, with the reason:
  // the next start would otherwise look for the book in the old folder. The
  // folder holds for this run.
  if (!WriteDataFolder(store_, state_.dataFolder)) {
    const QString why = store_.lastWriteError();
    prompter_.showMessage(why.isEmpty() ? kNotRegistered
                                        : kNotRegistered + QLatin1Char('\n') + why);
  }
  registered_ = true;
  close();
}

void Tfm_findpath::bt_saveClick() {
  const QString folder = Edit1->text();
  if (!IsExistingFolder(folder)) {
    prompter_.showMessage(kNoFolder);
    return;
  }
  // Another program's open book is not written over; the window stays open.
  if (mayWriteIn_ && !mayWriteIn_(folder)) return;
  const BackupPlan plan{state_.ledgerPath, state_.dataFolder,
                        backupDay_ ? backupDay_() : DateKey(state_.today)};
  // The plan goes with the book, beside the copy.
  const SaveResult result = SaveBookAndPlan(LedgerFileIn(folder), state_.table,
                                            state_.storedPassword, CarriedPlan(state_), plan);
  if (!result.ok) {
    // The copy is not there: say so, and leave the window open for another folder.
    prompter_.showMessage(result.error);
    return;
  }
  if (written_) written_(LedgerFileIn(folder), result);
  prompter_.showMessage(kSaved);
  close();
}
