#include "ui/main/tfm_main.h"
#include "ui/window_placement.h"

#include "access/restore.h"
#include "access/start_recovery.h"
#include "app/app_state.h"
#include "app/book_saver.h"
#include "app/platform.h"
#include "app/prompter.h"
#include "app/settings_store.h"
#include "calendar/solar_calendar.h"
#include "dialogs/tfm_help.h"
#include "import/import_plan.h"
#include "import/tfm_import.h"
#include "ledger/budget_file.h"
#include "ledger/ledger_file.h"
#include "ledger/safe_file.h"
#include "reports/report_sheet.h"
#include "text/bidi_text.h"
#include "ui/control_styles.h"
#include "ui/fonts.h"
#include "ui/grid_export_actions.h"
#include "ui/grid_line_sizer.h"
#include "ui/main/ledger_grid_model.h"
#include "ui/main/main_budget.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/persian_keyboard.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Texts of this window that go beyond the fixed captions.
const QString kDamagedKept = QString::fromUtf16(
    u"از فایل آسیب دیده یک نسخه در این مسیر نگهداری شد تا با ذخیره بعدی از بین نرود:");
const QString kDamagedNotKept = QString::fromUtf16(
    u"از فایل آسیب دیده نسخه ای ساخته نشد. پیش از خروج از برنامه از این فایل نسخه ای بردارید:");
const QString kNotOpened = QString::fromUtf16(u"فایل باز نشد: %1");
const QString kSaveAgain = QString::fromUtf16(u"ذخیره دوباره");
const QString kSaveNow = QString::fromUtf16(u"&4- ذخیره اکنون");
const QString kSaveCopy = QString::fromUtf16(u"ذخیره یک نسخه کنار دفتر");
const QString kSaveCopyItem = QString::fromUtf16(u"&5- ذخیره یک نسخه کنار دفتر");
const QString kNotReplaced = QString::fromUtf16(
    u"برنامه این فایل را خودکار ذخیره نمی کند و پیش از آنکه چیزی روی آن بنویسد، از شما می پرسد.");

const QString kHistoryForgot = QString::fromUtf16(
    u"حافظه برگرداندن تغییرات پر شد: قدیمی‌ترین تغییرات "
    u"این "
    u"نوبت "
    u"دیگر "
    u"با "
    u"Ctrl+Z "
    u"برنمی‌گردند. "
    u"تغییرات تازه‌تر همچنان برگرداندنی هستند.");

const char *IconOf(int category) {
  switch (category) {
    case 1:
      return ":/icons/home.svg";
    case 2:
      return ":/icons/food.svg";
    case 3:
      return ":/icons/clothing.svg";
    case 4:
      return ":/icons/children.svg";
    case 5:
      return ":/icons/gifts.svg";
    case 6:
      return ":/icons/travel.svg";
    case 7:
      return ":/icons/utilities.svg";
    case 8:
      return ":/icons/telephone.svg";
    case 10:
      return ":/icons/income.svg";
    default:
      return nullptr;
  }
}

// Position of each category control in Panel1, by category id.
struct Place {
  int category;
  int x, y, w, h;
};
const Place kButtonPlaces[] = {
    {1, 2, 2, 100, 99},   {10, 105, 2, 100, 99},   {2, 2, 123, 100, 99}, {6, 105, 122, 100, 99},
    {3, 2, 244, 100, 99}, {7, 105, 244, 100, 99},  {4, 2, 365, 100, 99}, {8, 105, 365, 100, 99},
    {5, 2, 486, 100, 99}, {9, 105, 485, 100, 100},
};
// Label number, position.
const Place kLabelPlaces[] = {
    {1, 2, 104, 100, 20},   {2, 105, 104, 100, 20},  {3, 105, 222, 100, 20}, {4, 2, 222, 100, 20},
    {5, 105, 345, 100, 20}, {6, 2, 345, 100, 20},    {7, 105, 466, 100, 20}, {8, 2, 466, 100, 20},
    {9, 2, 585, 100, 20},   {10, 105, 585, 100, 20},
};

// The window's own size; it may grow (the grid takes the room) and shrink
// below it (the client area then scrolls, so nothing is ever cut off).
constexpr int kClientWidth = 1018;
constexpr int kClientHeight = 669;
// Down to this much shorter (a task bar at a large text scale), the grid and
// the pictures give up height, a fifth of it each row, so that everything
// stays in sight; shorter still, the client area scrolls.
constexpr int kClientSqueeze = 100;
// A fractional scale rounds the window a pixel or two narrower than asked:
// the grid gives them up rather than the client area scrolling sideways.
constexpr int kClientSqueezeWidth = 8;
constexpr int kGridFull = 590;
constexpr int kGridWithKeyboard = 477;

// The character a key types, or a null character for keys that type none.
QChar TypedCharacter(const QKeyEvent *event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return QChar(13);
    case Qt::Key_Escape:
      return QChar(27);
    case Qt::Key_Backspace:
      return QChar(8);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return {};
    default:
      break;
  }
  // Alt or Ctrl with a key is a command (a menu's access key), not typing;
  // both together may be AltGr, which types.
  const Qt::KeyboardModifiers commandKeys =
      event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  if (commandKeys == Qt::ControlModifier || commandKeys == Qt::AltModifier) return {};
  const QString text = event->text();
  if (text.isEmpty()) return {};
  const QChar c = text.at(0);
  if (c.unicode() < 32 || c.unicode() == 127) return {};
  return c;
}

QFrame *MakeRectangle(QWidget *parent, const char *name, const QRect &geometry, int grey) {
  auto *frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setGeometry(geometry);
  frame->setStyleSheet(
      QStringLiteral("QFrame#%1 { background: white; border: 1px solid rgb(%2,%2,%2); }")
          .arg(QString::fromLatin1(name))
          .arg(grey));
  return frame;
}

}  // namespace

// The pictures live in a static library: their resource must be pulled in.
static void InitPictures() {
  Q_INIT_RESOURCE(kazhvan);
}

// Follows the table's cursor so that the view shows it.
class Tfm_main::TableFollower : public LedgerTable::Listener {
 public:
  explicit TableFollower(Tfm_main &window) : window_(window) {
    window_.state_.table.addListener(this);
  }
  ~TableFollower() override { window_.state_.table.removeListener(this); }
  void currentChanged(int, int) override {
    window_.syncViewCurrent();
    window_.showColumnHint();
  }

 private:
  Tfm_main &window_;
};

// ---------------------------------------------------------------------------

GridDelegate::GridDelegate(Tfm_main &window, QObject *parent)
    : FitTextDelegate(parent), window_(window) {}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const {
  QWidget *w = FitTextDelegate::createEditor(parent, option, index);
  if (auto *edit = qobject_cast<QLineEdit *>(w)) {
    edit->setFont(UiFont(15));
    edit->setReadOnly(index.column() == LedgerTable::Amount);
    // Digits alone have no direction of their own: without this an amount
    // being typed would jump to the far side of its right-to-left cell.
    edit->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
  }
  editor_ = w;
  index_ = index;
  return w;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
  QStyledItemDelegate::setEditorData(editor, index);
  if (auto *edit = qobject_cast<QLineEdit *>(editor)) edit->end(false);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                const QModelIndex &index) const {
  // The amount is written by the amount buffer alone.
  if (index.column() == LedgerTable::Amount) return;
  QStyledItemDelegate::setModelData(editor, model, index);
}

void GridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const {
  if (editor == editor_) editor_ = nullptr;
  QStyledItemDelegate::destroyEditor(editor, index);
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                        const QModelIndex &) const {
  // Right to left, the line between two cells is the first pixel of the
  // right-hand cell's rectangle: an editor there would hide the line and
  // read as one cell with its neighbour. It takes the free pixel at the
  // other end instead.
  QRect r = option.rect;
  auto *view = qobject_cast<const QTableView *>(option.widget);
  if (option.direction == Qt::RightToLeft && view && view->showGrid()) r.translate(1, 0);
  editor->setGeometry(r);
}

bool GridDelegate::editPending() const {
  auto *edit = qobject_cast<QLineEdit *>(editor_.data());
  if (!edit || !index_.isValid() || index_.column() != LedgerTable::Description) return false;
  return edit->text() != index_.data(Qt::EditRole).toString();
}

void GridDelegate::commitKeepingOpen() {
  if (editPending()) emit commitData(editor_);
}

void GridDelegate::commitAndClose() {
  if (!editor_) return;
  QWidget *editor = editor_;
  emit commitData(editor);
  emit closeEditor(editor, QAbstractItemDelegate::NoHint);
  editor_ = nullptr;
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event) {
  if (window_.gridKeyEvent(object, event, true)) return true;
  // The menu bar only borrows the keyboard and gives it back to the editor:
  // closing it now would leave the focus nowhere when the menu is done.
  if (event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent *>(event)->reason() == Qt::MenuBarFocusReason)
    return false;
  return QStyledItemDelegate::eventFilter(object, event);
}

// ---------------------------------------------------------------------------

Tfm_main::Tfm_main(AppState &state, SettingsStore &store, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent), state_(state), store_(store), prompter_(prompter) {
  InitPictures();
  setObjectName(QStringLiteral("fm_main"));
  hooks_.languageSupported = [] { return MiddleEastLanguageSupported(); };
  hooks_.programFolder = [] { return QCoreApplication::applicationDirPath(); };
  saver_ = std::make_unique<BookSaver>(state_, prompter_);
  FormCreate();
  saver_->setEditorHooks([this] { return delegate_ && delegate_->editPending(); },
                         [this] {
                           if (delegate_) delegate_->commitKeepingOpen();
                         });
  connect(saver_.get(), &BookSaver::savingStateChanged, this, &Tfm_main::savingStateChanged);
}

Tfm_main::~Tfm_main() {
  // The widgets' own destruction moves the focus; this window's part is gone
  // by then and must hear nothing of it.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  state_.history.setChangeHandler(nullptr);
  state_.history.setForgetHandler(nullptr);
  // The view must let go of the model before the model goes.
  if (sg1) sg1->setModel(nullptr);
  saver_.reset();
  follower_.reset();
  editor_.reset();
}

void Tfm_main::setStartupHooks(const StartupHooks &hooks) {
  if (hooks.languageSupported) hooks_.languageSupported = hooks.languageSupported;
  if (hooks.showSplash) hooks_.showSplash = hooks.showSplash;
  if (hooks.showFindPath) hooks_.showFindPath = hooks.showFindPath;
  if (hooks.showPassword) hooks_.showPassword = hooks.showPassword;
  if (hooks.programFolder) hooks_.programFolder = hooks.programFolder;
  if (hooks.ownDataFolder) hooks_.ownDataFolder = hooks.ownDataFolder;
  if (hooks.isMountPoint) hooks_.isMountPoint = hooks.isMountPoint;
}

void Tfm_main::setCommands(const Commands &commands) {
  commands_ = commands;
}

void Tfm_main::FormCreate() {
  if (state_.today.year == 0) state_.today = SolarToday();
  LedgerTable &table = state_.table;
  for (int c = 0; c < LedgerTable::kColumns; ++c) table.resetColumn(c);

  setWindowTitle(MainTexts::kCaption);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinMaxButtonsHint | Qt::CustomizeWindowHint);
  setLayoutDirection(Qt::RightToLeft);
  setFont(UiFont(13));

  model_ = std::make_unique<LedgerGridModel>(table);
  buildClient();
  buildMenus();
  buildGridContextMenu();
  GridHost &host = *this;
  editor_ = std::make_unique<LedgerEditor>(table, prompter_, host, &state_.history);
  state_.history.setChangeHandler([this] { historyChanged(); });
  // Said once, after the step that made room: never in the middle of it.
  state_.history.setForgetHandler(
      [this] { QTimer::singleShot(0, this, [this] { prompter_.showMessage(kHistoryForgot); }); });
  historyChanged();
  follower_ = std::make_unique<TableFollower>(*this);
  budget_ = new MainBudget(*this, state_, *saver_);
  budget_->setPictureMenu({NBudget, NBudgetReport});

  // Selectors: today's year and month when listed, else the first item.
  cm_sal->addItems(YearSelectorItems(state_.today));
  cm_mah->addItems(MonthNames());
  const int year = cm_sal->findText(QString::number(state_.today.year), Qt::MatchExactly);
  if (year >= 0) cm_sal->setCurrentIndex(year);
  const int month = cm_mah->findText(MonthName(state_.today.month), Qt::MatchExactly);
  if (month >= 0) cm_mah->setCurrentIndex(month);
  editor_->setSelectedYear(cm_sal->currentText());
  editor_->setSelectedMonth(cm_mah->currentText());
  connect(cm_sal, &QComboBox::currentTextChanged, this,
          [this](const QString &text) { editor_->setSelectedYear(text); });
  connect(cm_mah, &QComboBox::currentTextChanged, this, [this] { cm_mahChange(); });

  connect(model_.get(), &LedgerGridModel::tableChangeApplied, this, [this] {
    sg1->horizontalHeader()->setVisible(model_->headerFixed());
    syncViewCurrent();
  });
  connect(sg1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current) { viewCurrentChanged(current); });
  connect(sg1, &QTableView::clicked, this, [this] { guarded([this] { editor_->sg1Click(); }); });
  syncViewCurrent();
  totalsChanged();

  GridExportSource exported;
  exported.fileStem = QStringLiteral("ثبت درآمدها و هزینه ها");
  exported.records = [this] { return LedgerRecords(state_.table); };
  exported.sheet = [this] {
    // The entries the totals count, with the totals as the panel shows them.
    std::array<QString, 10> totals;
    for (int i = 0; i < 10; ++i) totals[size_t(i)] = editor_->totalLabel(i + 1);
    return LedgerSheet(state_.table, editor_->scopeAll(), totals, state_.today);
  };
  exported.workbook = [exported] { return LedgerXlsx(exported.sheet()); };
  exportActions = new GridExportActions(sg1, prompter_, exported, this);
  // One context menu for the grid: its own items, then the export items.
  pm_sg1->addSeparator();
  exportActions->addTo(pm_sg1);

  // The line under the grid: what the keys of the amount column do, and
  // the notes of the keys it refused.
  amountHint_ = new QLabel(this);
  amountHint_->setObjectName(QStringLiteral("amountHint"));
  amountHint_->setFont(UiFont(12));
  statusBar()->setObjectName(QStringLiteral("statusLine"));
  statusBar()->setFont(UiFont(12));
  statusBar()->setSizeGripEnabled(false);
  statusBar()->addWidget(amountHint_, 1);
  showColumnHint();

  // Its own size to begin with; it may give up height once on the screen.
  client_->setMinimumSize(kClientWidth, kClientHeight);
  client_->installEventFilter(this);
  layoutClient();
  buildSavingLine();
  resize(kClientWidth,
         kClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
}

void Tfm_main::buildSavingLine() {
  // Below the client area, so that nothing in it moves: the window grows by
  // the line's height while it is shown.
  pn_saving = new QWidget(centralWidget());
  pn_saving->setObjectName(QStringLiteral("pn_saving"));
  pn_saving->setAutoFillBackground(true);
  pn_saving->setStyleSheet(
      QStringLiteral("QWidget#pn_saving { background: rgb(255,235,160); "
                     "border-top: 1px solid rgb(180,140,0); }"));
  auto *row = new QHBoxLayout(pn_saving);
  row->setContentsMargins(8, 3, 8, 3);
  lb_saving = new QLabel(pn_saving);
  lb_saving->setObjectName(QStringLiteral("lb_saving"));
  lb_saving->setFont(UiFont(13));
  lb_saving->setStyleSheet(QStringLiteral("color: rgb(128,0,0);"));
  row->addWidget(lb_saving, 1);
  bt_saveAgain = new QPushButton(kSaveAgain, pn_saving);
  bt_saveAgain->setObjectName(QStringLiteral("bt_saveAgain"));
  bt_saveAgain->setFocusPolicy(Qt::NoFocus);
  row->addWidget(bt_saveAgain);
  bt_saveCopy = new QPushButton(kSaveCopy, pn_saving);
  bt_saveCopy->setObjectName(QStringLiteral("bt_saveCopy"));
  bt_saveCopy->setFocusPolicy(Qt::NoFocus);
  row->addWidget(bt_saveCopy);
  connect(bt_saveAgain, &QPushButton::clicked, this, [this] { NSaveAgainClick(); });
  connect(bt_saveCopy, &QPushButton::clicked, this, [this] { NSaveCopyClick(); });
  pn_saving->hide();
  centralWidget()->layout()->addWidget(pn_saving);
}

void Tfm_main::savingStateChanged() {
  const QString text = saver_->savingOffText();
  lb_saving->setText(text);
  const bool show = !text.isEmpty();
  if (show == pn_saving->isVisible()) return;
  const int line = pn_saving->sizeHint().height();
  // The client area keeps its place and size; the line goes below it.
  pn_saving->setVisible(show);
  if (!isMaximized() && !isFullScreen()) resize(width(), height() + (show ? line : -line));
  if (show) pn_saving->raise();
}

void Tfm_main::NSaveAgainClick() {
  if (!started_ || concealed_ || state_.ledgerPath.isEmpty()) return;
  guarded([this] { saver_->saveAgain(); });
}

void Tfm_main::NSaveCopyClick() {
  if (!started_ || concealed_ || state_.ledgerPath.isEmpty()) return;
  guarded([this] { saver_->saveCopyBeside(); });
}

void Tfm_main::buildClient() {
  // A screen too small for the window (a large text scale, a task bar)
  // scrolls the client area instead of cutting its bottom off.
  clientScroll_ = new QScrollArea(this);
  clientScroll_->setObjectName(QStringLiteral("clientScroll"));
  clientScroll_->setFrameShape(QFrame::NoFrame);
  clientScroll_->setWidgetResizable(true);
  client_ = new QWidget;
  client_->setObjectName(QStringLiteral("client"));
  clientScroll_->setWidget(client_);
  // The client area, and under it the line that says saving has stopped.
  auto *central = new QWidget(this);
  central->setObjectName(QStringLiteral("central"));
  auto *column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(clientScroll_, 1);
  setCentralWidget(central);

  // Rectangles first, so that the controls lie above them. Positions count
  // from the left edge of the client area.
  Shape1 = MakeRectangle(client_, "Shape1", QRect(8, 5, 787, 53), 109);
  Shape2 = MakeRectangle(client_, "Shape2", QRect(8, 61, 787, 600), 126);

  cm_sal = new QComboBox(client_);
  cm_sal->setObjectName(QStringLiteral("cm_sal"));
  cm_sal->setFont(UiFont(17));
  SetDropDownLines(cm_sal, 12);
  cm_sal->setGeometry(15, 18, 127, cm_sal->sizeHint().height());
  cm_mah = new QComboBox(client_);
  cm_mah->setObjectName(QStringLiteral("cm_mah"));
  cm_mah->setFont(UiFont(17));
  SetDropDownLines(cm_mah, 12);
  cm_mah->setGeometry(152, 18, 145, cm_mah->sizeHint().height());
  // Both selectors sit centred in the band whatever their font's height.
  const int comboTop = 5 + (53 - cm_mah->height()) / 2;
  cm_sal->move(15, comboTop);
  cm_mah->move(152, comboTop);

  label11 = new QLabel(MainTexts::kInstruction, client_);
  label11->setObjectName(QStringLiteral("label11"));
  label11->setFont(UiFont(17));
  label11->setStyleSheet(QStringLiteral("color: black;"));
  label11->setAlignment(Qt::AlignCenter);
  label11->setGeometry(303, 8, 482, 47);

  sg1 = new QTableView(client_);
  sg1->setObjectName(QStringLiteral("sg1"));
  sg1->setFont(UiFont(15));
  sg1->setModel(model_.get());
  delegate_ = new GridDelegate(*this, sg1);
  sg1->setItemDelegate(delegate_);
  sg1->setGeometry(12, 65, 778, kGridFull);
  sg1->verticalHeader()->hide();
  sg1->verticalHeader()->setMinimumSectionSize(4);
  sg1->verticalHeader()->setDefaultSectionSize(30);
  sg1->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  QHeaderView *header = sg1->horizontalHeader();
  header->setFont(UiFont(15));
  header->setFixedHeight(30);
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setHighlightSections(false);
  // The header is the grid's fixed row: a click on it selects nothing and
  // leaves the cursor where it is.
  header->setSectionsClickable(false);
  for (int c = 0; c < LedgerTable::kColumns; ++c)
    sg1->setColumnWidth(c, LedgerTable::ColumnWidth(c));
  sg1->setShowGrid(true);
  sg1->setWordWrap(false);
  sg1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  sg1->setSelectionBehavior(QAbstractItemView::SelectItems);
  sg1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
  // Tab leaves the grid for the next control.
  sg1->setTabKeyNavigation(false);
  sg1->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, &Tfm_main::menuBarFocusChanged);
  // Rows and columns can be sized on their lines, with or without a header.
  new GridLineSizer(sg1);
  // The mouse's context menu event reaches the viewport, the Menu key's the grid.
  sg1->viewport()->installEventFilter(this);

  pl_key = new PersianKeyboard(client_);
  pl_key->move(15, 548);
  pl_key->hide();
  connect(pl_key, &PersianKeyboard::letterClicked, this, &Tfm_main::KeyboardLetterClick);

  buildPanel();
}

void Tfm_main::buildPanel() {
  Panel1 = new QFrame(client_);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setGeometry(1018 - 213, 5, 213, 656);

  for (const Place &p : kButtonPlaces) {
    const MainTexts::CategoryControl &c = MainTexts::kCategoryControls[p.category - 1];
    QAbstractButton *button = nullptr;
    if (p.category == 9) {
      Button9 = new QPushButton(MainTexts::kButton9, Panel1);
      button = Button9;
    } else {
      auto *picture = new QToolButton(Panel1);
      picture->setAutoRaise(true);
      picture->setFocusPolicy(Qt::NoFocus);
      picture->setToolTip(QString::fromUtf16(c.hint));
      picture->setIcon(QIcon(QString::fromLatin1(IconOf(p.category))));
      picture->setIconSize(QSize(p.w - 4, p.h - 4));
      picture->setToolButtonStyle(Qt::ToolButtonIconOnly);
      button = picture;
    }
    button->setObjectName(QString::fromLatin1(c.button));
    button->setGeometry(p.x, p.y, p.w, p.h);
    const int category = p.category;
    connect(button, &QAbstractButton::clicked, this, [this, category] { ButtonClick(category); });
    buttons_[size_t(category - 1)] = button;
  }

  for (const Place &p : kLabelPlaces) {
    auto *label = new QLabel(Panel1);
    label->setObjectName(QStringLiteral("Label%1").arg(p.category));
    label->setGeometry(p.x, p.y, p.w, p.h);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(UiFont(13));
    label->setStyleSheet(QStringLiteral("background-color: rgb(0,128,128); color: white;"));
    labels_[size_t(p.category - 1)] = label;
  }

  rg1 = new QGroupBox(MainTexts::kRg1Caption, Panel1);
  rg1->setObjectName(QStringLiteral("rg1"));
  rg1->setGeometry(5, 603, 202, 41);
  auto *row = new QHBoxLayout(rg1);
  row->setContentsMargins(6, 0, 6, 0);
  rg1Group_ = new QButtonGroup(rg1);
  const QString items[] = {MainTexts::kRg1Month, MainTexts::kRg1All};
  for (int i = 0; i < 2; ++i) {
    auto *radio = new QRadioButton(items[i], rg1);
    radio->setObjectName(QStringLiteral("rg1_%1").arg(i));
    row->addWidget(radio, 1);
    rg1Group_->addButton(radio, i);
  }
  rg1Group_->button(0)->setChecked(true);
  connect(rg1Group_, &QButtonGroup::idClicked, this, &Tfm_main::rg1Click);
}

void Tfm_main::buildMenus() {
  QMenuBar *bar = menuBar();
  bar->setFont(UiFont(13));
  auto item = [this](QMenu *menu, const char *name, const QString &caption) {
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  auto separator = [](QMenu *menu, const char *name) {
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
  };
  auto command = [this](std::function<void()> Commands::*member) {
    return [this, member] {
      if (commands_.*member) {
        finishEditing();
        guarded(commands_.*member);
      }
    };
  };

  QMenu *N1 = bar->addMenu(MainTexts::kMenuFile);
  N1->menuAction()->setObjectName(QStringLiteral("N1"));
  connect(item(N1, "N15", MainTexts::kN15), &QAction::triggered, this,
          command(&Commands::N15Click));
  separator(N1, "N16");
  connect(item(N1, "N20", MainTexts::kN20), &QAction::triggered, this,
          command(&Commands::N20Click));
  separator(N1, "N26");
  connect(item(N1, "N27", MainTexts::kN27), &QAction::triggered, this,
          command(&Commands::N27Click));
  // Saving by hand, at the end of the menu: also what brings saving back
  // once it was off.
  separator(N1, "NSaveLine");
  QAction *NSaveNow = item(N1, "NSaveNow", kSaveNow);
  NSaveNow->setShortcut(QKeySequence::Save);
  NSaveNow->setShortcutContext(Qt::WindowShortcut);
  addAction(NSaveNow);
  connect(NSaveNow, &QAction::triggered, this, [this] { NSaveAgainClick(); });
  connect(item(N1, "NSaveCopy", kSaveCopyItem), &QAction::triggered, this,
          [this] { NSaveCopyClick(); });
  separator(N1, "NImportLine");
  connect(item(N1, "NImport", MainTexts::kNImport), &QAction::triggered, this,
          [this] { NImportClick(); });

  QMenu *N2 = bar->addMenu(MainTexts::kMenuEdit);
  N2->menuAction()->setObjectName(QStringLiteral("N2"));
  // N3, N4, N5, N6, N7, N8, N9, N14, N10, N11, by category id.
  for (int category : {10, 1, 2, 6, 3, 4, 5, 8, 7, 9}) {
    const MainTexts::CategoryControl &c = MainTexts::kCategoryControls[category - 1];
    QAction *a = item(N2, c.menuItem, QString::fromUtf16(c.menuCaption));
    if (const char *icon = IconOf(category)) a->setIcon(QIcon(QString::fromLatin1(icon)));
    // The menu item repeats its control: a click of it, without moving the focus.
    connect(a, &QAction::triggered, this,
            [this, category] { buttons_[size_t(category - 1)]->click(); });
  }
  N2->addSeparator();
  connect(item(N2, "N18", MainTexts::kN18), &QAction::triggered, this,
          command(&Commands::N18Click));
  connect(item(N2, "N31", MainTexts::kN31), &QAction::triggered, this,
          command(&Commands::N31Click));
  separator(N2, "N12");
  QAction *N13 = item(N2, "N13", MainTexts::kN13);
  N13->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  N13->setShortcutContext(Qt::WindowShortcut);
  addAction(N13);
  connect(N13, &QAction::triggered, this, [this] { N13Click(); });
  separator(N2, "N22");
  connect(item(N2, "N23", MainTexts::kN23), &QAction::triggered, this, [this] { N23Click(); });
  separator(N2, "NRepeatLine");
  NRepeat = item(N2, "NRepeat", MainTexts::kNRepeat);
  connect(NRepeat, &QAction::triggered, this, [this] { NRepeatClick(); });
  NRepeatPrevious = item(N2, "NRepeatPrevious", MainTexts::kNRepeatPrevious);
  connect(NRepeatPrevious, &QAction::triggered, this, [this] { NRepeatPreviousClick(); });
  separator(N2, "NUndoLine");
  NUndo = item(N2, "NUndo", MainTexts::kNUndo);
  NUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  connect(NUndo, &QAction::triggered, this, [this] { NUndoClick(); });
  NRedo = item(N2, "NRedo", MainTexts::kNRedo);
  NRedo->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  connect(NRedo, &QAction::triggered, this, [this] { NRedoClick(); });
  // Short keys for the two repeat commands: R for repeat, Shift for the
  // month before.
  NRepeat->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  NRepeatPrevious->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  for (QAction *a : {NRepeat, NRepeatPrevious}) {
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }
  for (QAction *a : {NUndo, NRedo}) {
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }
  // The monthly plan, at the end of the menu.
  separator(N2, "NBudgetLine");
  NBudget = item(N2, "NBudget", MainTexts::kNBudget);
  connect(NBudget, &QAction::triggered, this, command(&Commands::NBudgetClick));
  NBudgetReport = item(N2, "NBudgetReport", MainTexts::kNBudgetReport);
  connect(NBudgetReport, &QAction::triggered, this, command(&Commands::NBudgetReportClick));

  QMenu *N24 = bar->addMenu(MainTexts::kMenuOther);
  N24->menuAction()->setObjectName(QStringLiteral("N24"));
  N25 = item(N24, "N25", MainTexts::kN25Start);
  connect(N25, &QAction::triggered, this, [this] { N25Click(); });
  connect(item(N24, "N30", MainTexts::kN30), &QAction::triggered, this,
          command(&Commands::N30Click));
  connect(item(N24, "N28", MainTexts::kN28), &QAction::triggered, this,
          command(&Commands::N28Click));
  // The guide, last in the menu; F1 from anywhere in the window.
  QAction *NHelp = item(N24, "NHelp", MainTexts::kNHelp);
  NHelp->setShortcut(QKeySequence(Qt::Key_F1));
  NHelp->setShortcutContext(Qt::WindowShortcut);
  addAction(NHelp);
  connect(NHelp, &QAction::triggered, this, [this] { NHelpClick(); });

  QAction *N21 = bar->addAction(MainTexts::kMenuExit);
  N21->setObjectName(QStringLiteral("N21"));
  connect(N21, &QAction::triggered, this, [this] { close(); });
}

QAbstractButton *Tfm_main::categoryButton(int category) const {
  return category >= 1 && category <= 10 ? buttons_[size_t(category - 1)] : nullptr;
}

QLabel *Tfm_main::totalLabel(int label) const {
  return label >= 1 && label <= 10 ? labels_[size_t(label - 1)] : nullptr;
}

QAction *Tfm_main::menuItem(const QString &name) const {
  return findChild<QAction *>(name);
}

// --- handlers --------------------------------------------------------------

void Tfm_main::guarded(const std::function<void()> &handler) {
  RunGuarded(prompter_, handler);
}

void Tfm_main::finishEditing() {
  if (delegate_) delegate_->commitAndClose();
}

void Tfm_main::ButtonClick(int category) {
  finishEditing();
  guarded([&] { editor_->AddEntry(category); });
}

void Tfm_main::rg1Click(int item) {
  guarded([&] { editor_->setScopeAll(item == 1); });
}

void Tfm_main::cm_mahChange() {
  const QString text = cm_mah->currentText();
  editor_->setSelectedMonth(cm_mah->findText(text, Qt::MatchExactly) >= 0 ? text : QString());
  guarded([this] { editor_->cm_mahChange(); });
}

void Tfm_main::N25Click() {
  finishEditing();
  if (!keyboardShown_) {
    N25->setText(MainTexts::kN25Hide);
    keyboardShown_ = true;
    layoutClient();
    pl_key->show();
    pl_key->raise();
  } else {
    N25->setText(MainTexts::kN25Show);
    keyboardShown_ = false;
    layoutClient();
    pl_key->hide();
  }
  guarded([this] { state_.table.setCurrentColumn(LedgerTable::Description); });
}

void Tfm_main::NHelpClick() {
  if (!fm_help_) fm_help_ = new Tfm_help(this);
  fm_help_->show();
  fm_help_->raise();
  fm_help_->activateWindow();
}

void Tfm_main::N13Click() {
  finishEditing();
  guarded([this] { editor_->N13Click(); });
}

void Tfm_main::N23Click() {
  finishEditing();
  guarded([this] { editor_->N23Click(); });
}

void Tfm_main::KeyboardLetterClick(const QString &letter) {
  finishEditing();
  guarded([&] { editor_->TypeLetterIntoGrid(letter); });
}

void Tfm_main::sg1Exit() {
  guarded([this] { editor_->sg1Exit(); });
}

void Tfm_main::leaveGrid(QWidget *next, bool byMouse) {
  // Moving into the grid's own cell editor, or back, is not leaving it.
  if (!next || next == sg1 || sg1->isAncestorOf(next) || next->window() != window()) return;
  // A button pressed with the mouse gets the focus before the press
  // reaches it; a message box opened now would swallow the release and
  // with it the click. The check waits for the button's release and so
  // still comes before the click's own work.
  auto *button = qobject_cast<QAbstractButton *>(next);
  if (button && byMouse) {
    QObject::disconnect(pendingExit_);
    pendingExit_ = connect(button, &QAbstractButton::released, this, [this] {
      QObject::disconnect(pendingExit_);
      sg1Exit();
    });
    return;
  }
  sg1Exit();
}

void Tfm_main::menuBarFocusChanged(QWidget *old, QWidget *now) {
  if (!focusLentToMenu_ || old != menuBar() || !now || now->window() != window()) return;
  // The menu bar gives the focus on to another control, not back to the
  // grid: that is leaving the grid after all.
  focusLentToMenu_ = false;
  leaveGrid(now, QApplication::mouseButtons() != Qt::NoButton);
}

void Tfm_main::NRepeatClick() {
  finishEditing();
  const std::vector<int> rows = selectedRows();
  guarded([&] { editor_->RepeatIntoMonth(rows); });
}

void Tfm_main::NRepeatPreviousClick() {
  finishEditing();
  const std::vector<int> rows = editor_->EntriesOfMonthBefore();
  if (rows.empty()) {
    guarded([this] { editor_->reportNothingInMonthBefore(); });
    return;
  }
  guarded([&] { state_.table.setCurrentRow(rows.front()); });
  selectRows(rows);
  focusGrid();
}

void Tfm_main::NUndoClick() {
  finishEditing();
  guarded([this] { editor_->Undo(); });
}

void Tfm_main::NRedoClick() {
  finishEditing();
  guarded([this] { editor_->Redo(); });
}

void Tfm_main::NImportClick() {
  finishEditing();
  guarded([this] {
    QString filter = QStringLiteral("فایل های حساب|*.csv;*.txt;*.qif");
    if (XlsxImportAvailable()) filter = QStringLiteral("فایل های حساب|*.csv;*.txt;*.xlsx;*.qif");
    const QString path = prompter_.pickOpenFile(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), filter);
    if (path.isEmpty()) return;
    const ImportSheet sheet = ReadImportFile(path);
    if (!sheet.ok()) {
      prompter_.showMessage(sheet.error);
      return;
    }
    if (!fm_import_) fm_import_ = std::make_unique<Tfm_import>(prompter_, this);
    fm_import_->setSource(
        QFileInfo(path).fileName(), sheet, state_.table,
        ImportMappingStore(importMapsPath_.isEmpty() ? ImportMappingStore::DefaultPath()
                                                     : importMapsPath_));
    if (fm_import_->exec() != QDialog::Accepted) return;
    // One step of the history; the totals follow and the save at the next
    // pause keeps it.
    ApplyImport(state_.table, &state_.history, fm_import_->plan(), fm_import_->withDuplicates());
    editor_->RecomputeTotals();
    focusGrid();
  });
}

void Tfm_main::historyChanged() {
  if (NUndo) NUndo->setEnabled(state_.history.canUndo());
  if (NRedo) NRedo->setEnabled(state_.history.canRedo());
}

std::vector<int> Tfm_main::selectedRows() const {
  std::vector<int> rows;
  for (const QItemSelectionRange &range : sg1->selectionModel()->selection())
    for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(model_->tableRow(r));
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (rows.empty()) rows.push_back(state_.table.currentRow());
  return rows;
}

void Tfm_main::selectRows(const std::vector<int> &rows) {
  QItemSelection selection;
  // One range per run of neighbouring rows.
  for (size_t i = 0; i < rows.size();) {
    size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    const QModelIndex first = model_->indexOfCell(0, rows[i]);
    const QModelIndex last = model_->indexOfCell(LedgerTable::kColumns - 1, rows[j]);
    if (first.isValid() && last.isValid()) selection.select(first, last);
    i = j + 1;
  }
  sg1->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// --- the grid's context menu -----------------------------------------------

// The items the grid offers at the pointer; the same actions as in N2.
void Tfm_main::buildGridContextMenu() {
  pm_sg1 = new QMenu(this);
  pm_sg1->setObjectName(QStringLiteral("pm_sg1"));
  pm_sg1->setLayoutDirection(Qt::RightToLeft);
  pm_sg1->setFont(UiFont(13));
  pm_sg1->addAction(NRepeat);
  pm_sg1->addAction(NRepeatPrevious);
  pm_sg1->addSeparator();
  pm_sg1->addAction(NUndo);
  pm_sg1->addAction(NRedo);
}

void Tfm_main::sg1ContextPopup(const QContextMenuEvent *event) {
  finishEditing();
  QPoint at = event->globalPos();
  if (event->reason() != QContextMenuEvent::Mouse) {
    // From the keyboard: at the current cell, not wherever the pointer is.
    const QRect cell = sg1->visualRect(sg1->currentIndex());
    at = sg1->viewport()->mapToGlobal(cell.isValid() ? cell.center() : QPoint(0, 0));
  }
  pm_sg1->popup(at);
}

// --- GridHost --------------------------------------------------------------

void Tfm_main::focusGrid() {
  sg1->setFocus(Qt::OtherFocusReason);
}

void Tfm_main::openCellEditor() {
  const LedgerTable &t = state_.table;
  const QModelIndex index = model_->indexOfCell(t.currentColumn(), t.currentRow());
  if (!index.isValid()) return;
  syncViewCurrent();
  QWidget *open = delegate_->openEditor();
  if (open && delegate_->openIndex() == index) {
    delegate_->setEditorData(open, index);
  } else {
    if (open) delegate_->commitAndClose();
    sg1->edit(index);
  }
  if (auto *edit = qobject_cast<QLineEdit *>(delegate_->openEditor())) {
    edit->deselect();
    edit->end(false);
  }
}

void Tfm_main::totalsChanged() {
  if (!editor_) return;
  for (int i = 1; i <= 10; ++i)
    ShowFittedNumber(labels_[size_t(i - 1)], concealed_ ? QString() : editor_->totalLabel(i), 13);
  if (budget_) budget_->refresh();
}

void Tfm_main::showNote(const QString &text) {
  statusBar()->showMessage(text, 6000);
}

void Tfm_main::showColumnHint() {
  if (!amountHint_) return;
  const bool amount = state_.table.currentColumn() == LedgerTable::Amount;
  amountHint_->setText(amount ? LedgerEditor::AmountKeysHint() : QString());
}

void Tfm_main::concealBook(bool concealed) {
  concealed_ = concealed;
  if (concealed) finishEditing();
  editor_->setBookHidden(concealed);
  model_->setConcealed(concealed);
  client_->setVisible(!concealed);
  menuBar()->setEnabled(!concealed);
  totalsChanged();
}

// --- the grid's cursor -----------------------------------------------------

void Tfm_main::syncViewCurrent() {
  if (!sg1) return;
  const LedgerTable &t = state_.table;
  const QModelIndex index = model_->indexOfCell(t.currentColumn(), t.currentRow());
  if (!index.isValid() || sg1->currentIndex() == index) return;
  syncing_ = true;
  sg1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  syncing_ = false;
  sg1->scrollTo(index);
}

void Tfm_main::viewCurrentChanged(const QModelIndex &current) {
  if (syncing_ || model_->applyingTableChange() || !current.isValid()) return;
  guarded([&] { state_.table.setCurrent(current.column(), model_->tableRow(current.row())); });
  // The table may refuse the cell (the fixed header row).
  syncViewCurrent();
}

// --- keys and focus --------------------------------------------------------

bool Tfm_main::shortcutWanted(const QKeyEvent *event, QObject *target) const {
  const QKeySequence keys(event->keyCombination());
  if (keys == QKeySequence(Qt::CTRL | Qt::Key_Delete)) return true;
  // Undo and redo are the book's, unless the description being typed has
  // typing of its own to take back.
  const auto *edit = qobject_cast<const QLineEdit *>(target);
  if (NUndo && NUndo->shortcuts().contains(keys)) return !(edit && edit->isUndoAvailable());
  if (NRedo && NRedo->shortcuts().contains(keys)) return !(edit && edit->isRedoAvailable());
  return false;
}

void Tfm_main::layoutClient() {
  // At the window's own size every control stands where it always has;
  // more room goes to the band's instruction, the grid and its frame, while
  // the pictures keep to the right-hand edge.
  const int grow = client_->width() - kClientWidth;
  const int tall = client_->height() - kClientHeight;
  Shape1->setGeometry(8, 5, 787 + grow, 53);
  label11->setGeometry(303, 8, 482 + grow, 47);
  Shape2->setGeometry(8, 61, 787 + grow, 600 + tall);
  sg1->setGeometry(12, 65, 778 + grow, (keyboardShown_ ? kGridWithKeyboard : kGridFull) + tall);
  pl_key->move(15, 548 + tall);
  Panel1->move(client_->width() - 213, 5);
  layoutPanel(std::min(std::max(-tall, 0), kClientSqueeze));
}

void Tfm_main::layoutPanel(int squeeze) {
  // Row k of the pictures starts squeeze * k / 5 higher and is
  // squeeze / 5 shorter; its totals stay under it.
  auto above = [squeeze](int row) { return squeeze * row / 5; };
  Panel1->resize(213, 656 - squeeze);
  for (size_t i = 0; i < std::size(kButtonPlaces); ++i) {
    const Place &p = kButtonPlaces[i];
    const int row = int(i / 2);
    const int h = p.h - (above(row + 1) - above(row));
    QAbstractButton *button = buttons_[size_t(p.category - 1)];
    button->setGeometry(p.x, p.y - above(row), p.w, h);
    if (button != Button9) button->setIconSize(QSize(p.w - 4, h - 4));
  }
  for (size_t i = 0; i < std::size(kLabelPlaces); ++i) {
    const Place &p = kLabelPlaces[i];
    labels_[size_t(p.category - 1)]->setGeometry(p.x, p.y - above(int(i / 2) + 1), p.w, p.h);
  }
  rg1->move(5, 603 - squeeze);
}

bool Tfm_main::eventFilter(QObject *object, QEvent *event) {
  if (object == client_ && event->type() == QEvent::Resize) {
    layoutClient();
    return false;
  }
  if (event->type() == QEvent::ContextMenu && sg1 && (object == sg1 || object == sg1->viewport())) {
    sg1ContextPopup(static_cast<QContextMenuEvent *>(event));
    return true;
  }
  if (object == sg1 && gridKeyEvent(object, event, false)) return true;
  return QMainWindow::eventFilter(object, event);
}

bool Tfm_main::gridKeyEvent(QObject *target, QEvent *event, bool inEditor) {
  if (forwarding_) return false;
  switch (event->type()) {
    case QEvent::ShortcutOverride: {
      // The line editor would take Ctrl+Delete for itself; the menu wants it.
      auto *key = static_cast<QKeyEvent *>(event);
      if (inEditor && shortcutWanted(key, target)) {
        key->ignore();
        return true;
      }
      return false;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto *key = static_cast<QKeyEvent *>(event);
      bool done = false;
      if (event->type() == QEvent::KeyPress) {
        done = gridKeyPress(key, inEditor);
      } else if (!key->isAutoRepeat()) {
        guarded([this] { editor_->sg1KeyUp(); });
      }
      if (!done) {
        QObject *receiver = target;
        // Tab leaves the grid from its cell editor too: the editor's own Tab
        // would walk on to the next cell instead.
        if (inEditor && event->type() == QEvent::KeyPress &&
            (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
          finishEditing();
          receiver = sg1;
        }
        // Deliver it once, past these rules: the editor, the view or the
        // parents it propagates to must not run them a second time.
        forwarding_ = true;
        QCoreApplication::sendEvent(receiver, event);
        forwarding_ = false;
      }
      event->accept();
      return true;
    }
    case QEvent::FocusOut: {
      const auto reason = static_cast<QFocusEvent *>(event)->reason();
      if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return false;
      QWidget *next = QApplication::focusWidget();
      // The menu used from the keyboard (Alt, an access key, Esc out of a
      // menu) borrows the focus and gives it back: the grid is not left.
      // Where the focus goes from the menu bar decides (menuBarFocusChanged).
      if (reason == Qt::MenuBarFocusReason || (next && next == menuBar())) {
        focusLentToMenu_ = true;
        return false;
      }
      leaveGrid(next, reason == Qt::MouseFocusReason);
      return false;
    }
    case QEvent::FocusIn:
      // Back in the grid before the button came up: that leave is over.
      QObject::disconnect(pendingExit_);
      focusLentToMenu_ = false;
      return false;
    default:
      return false;
  }
}

bool Tfm_main::gridKeyPress(QKeyEvent *event, bool /*inEditor*/) {
  auto keyVerdict = LedgerEditor::KeyVerdict::Default;
  if (!RunGuarded(prompter_,
                  [&] { keyVerdict = editor_->sg1KeyDown(event->key(), event->modifiers()); }))
    return true;
  if (keyVerdict == LedgerEditor::KeyVerdict::Refuse) return true;
  const QChar character = TypedCharacter(event);
  if (character.isNull()) return keyVerdict == LedgerEditor::KeyVerdict::Handled;

  auto charVerdict = LedgerEditor::CharVerdict::Refuse;
  if (!RunGuarded(prompter_, [&] { charVerdict = editor_->sg1KeyPress(character); })) return true;
  switch (charVerdict) {
    case LedgerEditor::CharVerdict::Refuse:
    case LedgerEditor::CharVerdict::AmountShown:  // the rules opened the editor
      return true;
    case LedgerEditor::CharVerdict::ToCellEditor:
      if (keyVerdict == LedgerEditor::KeyVerdict::Handled) {
        // Enter arriving in the description: the grid opens or closes the
        // cell editor, as its own Enter does.
        const LedgerTable &t = state_.table;
        const QModelIndex index = model_->indexOfCell(t.currentColumn(), t.currentRow());
        if (delegate_->openEditor() && delegate_->openIndex() == index)
          delegate_->commitAndClose();
        else
          openCellEditor();
        return true;
      }
      return false;
  }
  return true;
}

// --- start-up and shutdown -------------------------------------------------

void Tfm_main::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  if (startupQueued_) return;
  startupQueued_ = true;
  // The menu bar and the status line take their heights from the style and
  // the fonts the platform gives them when polished (Windows' are taller):
  // the window grows by whatever its client area lacks of its own size.
  if (!isMaximized() && !isFullScreen()) {
    const QSize lack =
        (client_->minimumSize() - clientScroll_->maximumViewportSize()).expandedTo(QSize(0, 0));
    if (!lack.isNull()) resize(size() + lack);
  }
  const int ownHeight = height();
  client_->setMinimumSize(kClientWidth - kClientSqueezeWidth, kClientHeight - kClientSqueeze);
  FitOnScreen(this);
  if (height() < ownHeight - kClientSqueeze) {
    // Cut shorter than the client area can give, it scrolls up and down:
    // room for its scroll bar, so that it need not scroll sideways as well.
    resize(width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, clientScroll_) + 2,
           height());
    FitOnScreen(this);
  }
  // After the window is on the screen: the start-up opens modal windows.
  QTimer::singleShot(0, this, [this] { FormShow(); });
}

void Tfm_main::FormShow() {
  if (started_) return;
  started_ = true;
  guarded([this] { runStartup(); });
  emit startupFinished();
}

QString Tfm_main::ProposedDataFolder(const QString &programFolder, const QString &ownFolder) {
  auto withSeparator = [](QString folder) {
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
    return folder;
  };
  if (!programFolder.isEmpty() && QFileInfo(programFolder).isDir() &&
      ProgramFolderMayHoldTheBook(programFolder)) {
    QTemporaryFile probe(QDir(programFolder).filePath(QStringLiteral("write-probe-XXXXXX")));
    if (probe.open()) return withSeparator(programFolder);
  }
  // An installed program's folder cannot be written, and a build folder goes
  // with the next clean build: the user's own folder keeps the book.
  const QString own = ownFolder.isEmpty()
                          ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                          : ownFolder;
  // Made only once the user has taken it (MakeProposedFolder): choosing
  // another folder leaves nothing behind.
  return withSeparator(own);
}

bool Tfm_main::MakeProposedFolder(const QString &folder) {
  if (folder.isEmpty() || QFileInfo(folder).isDir()) return !folder.isEmpty();
  // The family's finances: a folder the program makes is the user's alone.
  FileFailure failure;
  return MakePrivateFolder(QDir::cleanPath(folder), failure);
}

QString Tfm_main::KeepDamagedLedger(const QString &ledgerPath, const QDateTime &now) {
  const QString target = FreeTimedNameBeside(ledgerPath, QStringLiteral("damaged"), now);
  // Never through a link at either name, never over a file, and as private
  // as any copy of the book.
  WholeWriteOptions options;
  options.mustBeNew = true;
  FileFailure failure;
  return CopyFileWhole(ledgerPath, target, failure, options) ? target : QString();
}

void Tfm_main::runStartup() {
  // 1. Language check.
  if (hooks_.languageSupported && !hooks_.languageSupported()) {
    prompter_.showMessage(MainTexts::kLanguage1 + QStringLiteral("\r\r") + MainTexts::kLanguage2);
    EndProcess(0);
    return;
  }
  // 2. Splash.
  if (hooks_.showSplash) hooks_.showSplash();
  // 3. The 64-bit probe.
  state_.wow64Detected = false;
  state_.wow64Detected = ProbeWow64(store_);
  // 4. The data folder from the settings.
  // (A relative folder counts as unset: it would be read from wherever the
  // program was started.)
  state_.dataFolder = ReadDataFolder(store_, state_.wow64Detected);
  // 5. Ask for it until it names an existing, absolute folder.
  auto usable = [this] {
    return !state_.dataFolder.isEmpty() && QDir::isAbsolutePath(state_.dataFolder) &&
           QFileInfo(state_.dataFolder).isDir();
  };
  if (!usable()) {
    while (!usable()) {
      state_.dataFolder =
          ProposedDataFolder(hooks_.programFolder ? hooks_.programFolder() : QString(),
                             hooks_.ownDataFolder ? hooks_.ownDataFolder() : QString());
      state_.passwordMode = 0;
      const QString proposal = state_.dataFolder;
      if (hooks_.showFindPath) hooks_.showFindPath();
      // The proposal kept (accepted, or the window closed on it): made now.
      if (state_.dataFolder == proposal && !usable()) MakeProposedFolder(proposal);
    }
    WriteDataFolder(store_, state_.dataFolder);
  }
  // 6. Load the book, once no other program has it open. Leaving here
  // leaves the path unset, so nothing is saved either. It is out of sight
  // while it is read: only then is it known whether it holds a password, and
  // the load's own recomputation could show an error box.
  LedgerTable &table = state_.table;
  focusGrid();
  // Where no lock can be made, the user may choose another folder, as at
  // the first start.
  auto chooseFolder = [&] {
    const QString before = state_.dataFolder;
    state_.passwordMode = 0;
    if (hooks_.showFindPath) hooks_.showFindPath();
    if (!usable()) {
      state_.dataFolder = before;
      return false;
    }
    WriteDataFolder(store_, state_.dataFolder);
    return true;
  };
  // A folder without its book that is an empty disk (perhaps not the one
  // meant) or holds only copies of the book is told so, with the copies
  // offered, before an empty book is begun there. Looked at before the lock
  // is made: a lock held open on a disk keeps it from being taken out.
  QString restoreFrom;
  for (;;) {
    const QString folder = state_.dataFolder;
    const FolderFinding finding =
        InspectDataFolder(folder, hooks_.isMountPoint ? hooks_.isMountPoint : IsMountPoint);
    const FolderDecision decision = AskAboutDataFolder(prompter_, folder, finding);
    if (decision.kind == FolderDecision::TryAgain) continue;
    if (decision.kind == FolderDecision::OtherFolder) {
      chooseFolder();
      continue;
    }
    if (decision.kind == FolderDecision::Leave || !saver_->lockBook(chooseFolder)) {
      EndProcess(0);
      return;
    }
    // Another folder chosen where no lock could be made: looked at afresh.
    if (state_.dataFolder != folder) continue;
    restoreFrom = decision.backup;
    break;
  }
  concealBook(true);
  state_.ledgerPath = LedgerFileIn(state_.dataFolder);
  bool mayReplace = true;
  LoadStatus status = LoadStatus::Missing;
  // What the reading took of the file: its fingerprint, taken on the way.
  LedgerFileInfo read;
  if (IsSymbolicLink(state_.ledgerPath)) {
    // A link in the book's place (planted in a shared folder, or dangling)
    // is neither read, nor kept aside as damage, nor written over.
    mayReplace = false;
  } else {
    status = LoadLedger(state_.ledgerPath, table, state_.storedPassword, &read);
  }
  if (state_.storedPassword == 0) concealBook(false);
  focusGrid();
  if (!mayReplace) prompter_.showMessage(LinkedBookMessage(state_.ledgerPath));
  if (status == LoadStatus::Damaged) {
    prompter_.showMessage(UnreadableLedgerMessage());
    const QString kept = KeepDamagedLedger(state_.ledgerPath, QDateTime::currentDateTime());
    if (!kept.isEmpty()) {
      prompter_.showMessage(kDamagedKept + QLatin1Char('\n') +
                            LeftToRightIsolate(QDir::toNativeSeparators(kept)));
    } else {
      // Nothing of it is safe elsewhere: it is not replaced unasked.
      mayReplace = false;
      QString text = kDamagedNotKept + QLatin1Char('\n') +
                     LeftToRightIsolate(QDir::toNativeSeparators(state_.ledgerPath));
      QFile file(state_.ledgerPath);
      if (!file.open(QIODevice::ReadOnly))
        text += QLatin1Char('\n') +
                kNotOpened.arg(FileErrorText(LastFileErrorCode(), file.errorString()));
      prompter_.showMessage(text + QLatin1Char('\n') + kNotReplaced);
    }
    // The copies of the book that do read whole, to take its place.
    restoreFrom = OfferBackupsForDamagedBook(prompter_, state_.dataFolder);
  }
  // The plan beside the book; like the book, it stays out of sight while a
  // password is awaited. Read before a copy replaces the book, so that the
  // copy's own plan, when it has one, comes with it.
  const QString planMessage = LoadPlanBesideBook(state_.ledgerPath, state_.budget,
                                                 state_.budgetHeld, QDateTime::currentDateTime());
  if (!planMessage.isEmpty()) prompter_.showMessage(planMessage);
  // A copy chosen above replaces the book as a restore does: what was there
  // goes into back/ first, so that the restore can be undone.
  bool restored = false;
  if (!restoreFrom.isEmpty()) {
    RestoreOutcome outcome;
    guarded([&] { outcome = RestoreLedgerFrom(state_, restoreFrom); });
    restored = outcome.replaced;
    if (!outcome.safetyCopy.ok && !outcome.safetyCopy.error.isEmpty())
      prompter_.showMessage(outcome.safetyCopy.error);
    else if (!restored)
      prompter_.showMessage(UnreadableLedgerMessage());
    // The copy may hold a password the book did not.
    if (state_.storedPassword != 0) concealBook(true);
    focusGrid();
  }
  // 7. Password. A book that holds one stays out of sight until it has been
  // typed: the window asks for it before the totals and the row walk, whose
  // messages and error box could show an amount of the book.
  state_.passwordMode = 0;
  if (state_.storedPassword != 0) {
    if (!hooks_.showPassword || !hooks_.showPassword()) return;
    concealBook(false);
    focusGrid();
  }
  // An amount that cannot be read stops the totals and the row walk with
  // the error box.
  guarded([&] {
    editor_->RecomputeTotals();
    // 8. Row walk, stopping at the first row without an amount. The cursor
    // moves row by row; the totals are recomputed once, when the walk ends.
    // Rows known to hold an amount pass the check without a word: the walk
    // goes straight past them.
    {
      LedgerTable::BulkUpdate bulk(table);
      for (int row = editor_->NextRowToCheck(1); row < table.rowCount();
           row = editor_->NextRowToCheck(row + 1)) {
        table.setCurrentRow(row);
        if (!editor_->CheckAmount()) break;
      }
    }
    // 9. The last row becomes current, and every total of its month shows,
    // the rent one too.
    table.setCurrentRow(table.rowCount() - 1);
    editor_->RecomputeTotals();
  });
  // From here on every change of the table is saved at the next pause.
  // A book restored from a copy at start-up was not the file just read.
  saver_->bookLoaded(mayReplace, restored ? nullptr : &read);
  // A restored copy is not in the book's file yet.
  if (restored) saver_->markUnsaved();
}

void Tfm_main::closeEvent(QCloseEvent *event) {
  finishEditing();
  // Start-up never set the book's path, or its password was never typed:
  // nothing to save.
  if (state_.ledgerPath.isEmpty() || concealed_) {
    event->accept();
    return;
  }
  // The same save as at a pause; a failure, a book not read whole or one
  // changed elsewhere lets the user stay or leave.
  BookSaver::Outcome outcome = BookSaver::Outcome::NotSaved;
  const bool converted =
      RunGuarded(prompter_, [&] { outcome = saver_->save(BookSaver::Occasion::Exit); });
  if (!converted || outcome == BookSaver::Outcome::Stay) {
    event->ignore();
    return;
  }
  event->accept();
}
