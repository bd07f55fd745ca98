/*
 * Runs the statement window: the selectors, word box and ticks become a StatementFilter,
 * Button1Click hands it to BuildStatement, and ShowResult puts the outcome into the grid and the
 * total line. shownResult_ and shownFilter_ keep what is on view, and the exports and the chart
 * read these two rather than the controls. A real activation of the window empties the listing
 * through FormActivate. So that closing one of the window's own boxes, or coming back from another
 * program, does not do the same, ownBoxes_, returningFromOwnBox_ and leftTheProgram_ record why
 * the window lost the focus, and event() decides by them.
 */
#include "reports/tfm_goz.h"
#include "ui/window_placement.h"

#include "app/app_state.h"
#include "app/prompter.h"
#include "reports/chart_data.h"
#include "reports/report_grid.h"
#include "reports/report_sheet.h"
#include "reports/tfm_chart.h"
#include "text/bidi_text.h"
#include "text/conversion_error.h"
#include "ui/control_styles.h"
#include "ui/fonts.h"
#include "ui/grid_export_actions.h"
#include "ui/main/persian_keyboard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

namespace {
const QString kNoChart = QStringLiteral("نمودار فقط برای گزارشی که کامل تهیه شده است ساخته می شود");
constexpr int kClientWidth = 1006;
constexpr int kClientHeight = 657;

QFrame *MakePanel(QWidget *parent, const char *name, const QRect &geometry, const QString &caption,
                  int captionWidth) {
  auto *panel = new QFrame(parent);
  panel->setObjectName(QLatin1String(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setGeometry(geometry);
  if (!caption.isEmpty()) {
    auto *label = new QLabel(caption, panel);
    label->setObjectName(QLatin1String(name) + QStringLiteral("_caption"));
    label->setFont(UiFont(15));
    label->setGeometry(geometry.width() - captionWidth - 6, 0, captionWidth, geometry.height());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  return panel;
}

QComboBox *MakeSelector(QWidget *parent, const char *name, const QStringList &items,
                        const QRect &geometry) {
  auto *box = new QComboBox(parent);
  box->setObjectName(QLatin1String(name));
  box->addItems(items);
  box->setFont(UiFont(17));
  SetDropDownLines(box, 12);
  box->setGeometry(geometry);
  return box;
}

// A text that is not in the list selects the first item, so a box that has items ends up with a
// choice.
void SelectItem(QComboBox *box, const QString &text) {
  const int i = box->findText(text, Qt::MatchExactly);
  box->setCurrentIndex(i >= 0 ? i : 0);
}

// Counts the boxes the window shows, so that their closing is told apart
// from a real activation.
class CountingPrompter : public Prompter {
 public:
  // Refers to the inner prompter without owning it, so the inner one must outlive this object.
  // Each call below is counted and then passed on, with its result unchanged.
  explicit CountingPrompter(Prompter &inner) : inner_(inner) {}
  int shown = 0;
  void showMessage(const QString &text) override {
    ++shown;
    inner_.showMessage(text);
  }
  void showError(const QString &text) override {
    ++shown;
    inner_.showError(text);
  }
  int askQuestion(int kind, int defaultButton, bool showCancel) override {
    ++shown;
    return inner_.askQuestion(kind, defaultButton, showCancel);
  }
  int choose(const QString &text, const QStringList &buttons, int defaultIndex) override {
    ++shown;
    return inner_.choose(text, buttons, defaultIndex);
  }
  QString pickFolder(const QString &start) override {
    ++shown;
    return inner_.pickFolder(start);
  }
  QString pickOpenFile(const QString &start, const QString &filter) override {
    ++shown;
    return inner_.pickOpenFile(start, filter);
  }
  QString pickSaveFile(const QString &start, const QString &filter) override {
    ++shown;
    return inner_.pickSaveFile(start, filter);
  }

 private:
  Prompter &inner_;
};
}  // namespace

Tfm_goz::Tfm_goz(AppState &state, Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      state_(state),
      prompter_(prompter) {
  setObjectName(QStringLiteral("fm_goz"));
  setWindowTitle(BlankWindowTitle());
  setLayoutDirection(Qt::RightToLeft);
  setFont(UiFont(13));
  // The frame can be resized; the controls keep their places.
  resize(kClientWidth, kClientHeight);
  setAutoFillBackground(true);

  // Absolute places: the filter column on the right, the grid on the left.
  const int x = 610, w = PersianKeyboard::kWidth;
  const QStringList months = MonthNames();
  const QStringList years = YearSelectorItems(state_.today);

  label11 = MakePanel(this, "label11", QRect(x, 8, w, 48), QStringLiteral(" از تاریخ : "), 100);
  cm_mah1 = MakeSelector(label11, "cm_mah1", months, QRect(120, 9, 165, 30));
  cm_sal1 = MakeSelector(label11, "cm_sal1", years, QRect(8, 9, 104, 30));

  Panel1 = MakePanel(this, "Panel1", QRect(x, 60, w, 48), QStringLiteral(" تا تاریخ : "), 100);
  cm_mah2 = MakeSelector(Panel1, "cm_mah2", months, QRect(120, 9, 165, 30));
  cm_sal2 = MakeSelector(Panel1, "cm_sal2", years, QRect(8, 9, 104, 30));

  Panel2 =
      MakePanel(this, "Panel2", QRect(x, 112, w, 48), QStringLiteral(" با کلمه در شرح : "), 130);
  ed_ch = new QLineEdit(Panel2);
  ed_ch->setObjectName(QStringLiteral("ed_ch"));
  ed_ch->setFont(UiFont(17));
  ed_ch->setGeometry(8, 9, 243, 30);

  Panel3 = MakePanel(this, "Panel3", QRect(x, 164, w, 318), QString(), 0);
  const QStringList &captions = StatementCategoryCaptions();
  // The loop index ties box, caption and filter flag together: Filter() reads c[i] into
  // categories[i]. The last box ends at 6 + 9 * 26 + 24 = 264, above the buttons at 276; an
  // eleventh would run into them.
  for (int i = 0; i < 10; ++i) {
    auto *box = new QCheckBox(captions[i], Panel3);
    box->setObjectName(QStringLiteral("c%1").arg(i + 1));
    box->setFont(UiFont(15));
    box->setGeometry(8, 6 + i * 26, w - 16, 24);
    c[size_t(i)] = box;
  }
  Button2 = new QPushButton(QStringLiteral("تیک تمامی موارد"), Panel3);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(w / 2 + 2, 276, w / 2 - 10, 32);
  Button3 = new QPushButton(QStringLiteral("حذف تمامی موارد"), Panel3);
  Button3->setObjectName(QStringLiteral("Button3"));
  Button3->setGeometry(8, 276, w / 2 - 10, 32);

  Button1 = new QPushButton(QStringLiteral("گزارش تهیه شود"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(x, 490, w, 44);
  for (QPushButton *b : {Button1, Button2, Button3}) {
    b->setFont(UiFont(13));
    // In a dialog, Enter presses an auto-default button as well. With the word box already running
    // Button1Click on Enter, one key would otherwise start two actions.
    b->setAutoDefault(false);
  }

  pl_key = new PersianKeyboard(this);
  pl_key->move(x, 542);

  sg_goz = new ReportGrid({100, 200, 150, 100}, this);
  sg_goz->setObjectName(QStringLiteral("sg_goz"));
  sg_goz->setGeometry(8, 8, 594, 598);
  sg_goz->installEventFilter(this);

  GridExportSource source;
  source.fileStem = QStringLiteral("صورتحساب");
  source.records = [this] {
    // What the grid and the total line show, as kazhvan-tool writes it.
    return StatementRecords(shownResult_);
  };
  source.sheet = [this] { return StatementSheet(shownFilter_, shownResult_, state_.today); };
  source.incomplete = [this] {
    return shownResult_.stop == StatementResult::Stop::ListingFailure
               ? IncompleteReportMessage(shownResult_.failedText)
               : QString();
  };
  source.workbook = [this] {
    return StatementXlsx(StatementSheet(shownFilter_, shownResult_, state_.today));
  };
  exportActions = new GridExportActions(sg_goz, prompter_, source, this);
  // Any key in the grid sends the focus to Button1: Ctrl+C and Ctrl+P must
  // still reach the listing from there.
  exportActions->setShortcutContext(Qt::WindowShortcut);
  chartAction = new QAction(QStringLiteral("نمودار"), this);
  chartAction->setObjectName(QStringLiteral("gridChart"));
  connect(chartAction, &QAction::triggered, this, &Tfm_goz::chartRequested);
  exportActions->installContextMenu([this](QMenu &menu) {
    menu.addSeparator();
    menu.addAction(chartAction);
  });
  exportActions->setDialogGuard([this](const std::function<void()> &work) {
    // Coming back from a file picker or the preview is no new activation.
    ++ownBoxes_;
    // During work() the count is above zero, so event() keeps the listing. When the window is not
    // yet active afterwards, its activation is still to come, and the flag set below covers that
    // one.
    work();
    --ownBoxes_;
    if (!isActiveWindow()) returningFromOwnBox_ = true;
  });

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFont(UiFont(13));
  Label1->setGeometry(8, 614, 594, 35);
  Label1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  Label1->setAutoFillBackground(true);
  QPalette white = Label1->palette();
  white.setColor(QPalette::Window, Qt::white);
  Label1->setPalette(white);
  Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);

  connect(Button1, &QPushButton::clicked, this, &Tfm_goz::Button1Click);
  // Enter in the word box runs the statement, as its button does.
  connect(ed_ch, &QLineEdit::returnPressed, this, &Tfm_goz::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &Tfm_goz::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &Tfm_goz::Button3Click);
  connect(pl_key, &PersianKeyboard::letterClicked, this, &Tfm_goz::TypeLetterIntoWordBox);

  // FormCreate sets the selectors before FormActivate reads them into shownFilter_.
  FormCreate();
  FormActivate();

  connect(this, &Tfm_goz::chartRequested, this, &Tfm_goz::FormChartRequested);
  CentreOnScreen(this);
}

void Tfm_goz::FormCreate() {
  const QString year = QString::number(state_.today.year);
  const QString month = MonthName(state_.today.month);
  SelectItem(cm_mah1, month);
  SelectItem(cm_mah2, month);
  SelectItem(cm_sal1, year);
  SelectItem(cm_sal2, year);
}

StatementFilter Tfm_goz::Filter() const {
  StatementFilter f;
  f.fromKey = PeriodKeyOf(cm_mah1->currentText() + QLatin1Char(' ') + cm_sal1->currentText());
  f.toKey = PeriodKeyOf(cm_mah2->currentText() + QLatin1Char(' ') + cm_sal2->currentText());
  f.word = ed_ch->text();
  for (size_t i = 0; i < c.size(); ++i) f.categories[i] = c[i]->isChecked();
  return f;
}

// Clears the grid, the total line and the stored result together, so that an export or a chart
// cannot bring back rows that are gone from view.
void Tfm_goz::FormActivate() {
  sg_goz->cutBackToTitles(StatementTitles());
  Label1->clear();
  shownResult_ = StatementResult();
  shownFilter_ = Filter();
}

// Runs the statement for the present controls. The box count is raised for the whole run, since a
// message box takes the activation away and gives it back on closing.
void Tfm_goz::Button1Click() {
  CountingPrompter boxes(prompter_);
  ++ownBoxes_;
  RunGuarded(boxes, [&] {
    // A selector without a chosen item stops here, before anything changes.
    if (cm_mah1->currentIndex() < 0 || cm_sal1->currentIndex() < 0 || cm_mah2->currentIndex() < 0 ||
        cm_sal2->currentIndex() < 0)
      return;
    const StatementFilter filter = Filter();
    const StatementResult result = BuildStatement(state_.table, filter);
    // A missing tick or a reversed range only shows its sentence; the listing, the stored result
    // and its filter stay as they were.
    if (!result.isConversionFailure() && !result.message.isEmpty()) {
      boxes.showMessage(result.message);
      return;
    }
    // Result and filter are replaced as a pair. A scan failure skips this, so the exports keep
    // matching the older rows still in the grid.
    if (result.replacesView()) {
      shownResult_ = result;
      shownFilter_ = filter;
    }
    ShowResult(result);
    // Thrown after ShowResult, so the rows up to a failing amount are already in the grid.
    if (result.isConversionFailure()) throw ConversionError(result.failedText);
  });
  --ownBoxes_;
  // Set only if a box was shown and the window has not regained activation. Without a box no such
  // activation is due, and the flag would swallow the next real one.
  if (boxes.shown > 0 && !isActiveWindow()) returningFromOwnBox_ = true;
}

// The cells of a row follow the order of StatementTitles: amount, description, heading, date. A
// result that does not replace the view leaves everything untouched.
void Tfm_goz::ShowResult(const StatementResult &result) {
  if (!result.replacesView()) return;
  Label1->clear();
  sg_goz->cutBackToTitles(StatementTitles());
  std::vector<QStringList> rows;
  rows.reserve(size_t(result.rows.size()));
  for (const LedgerEntry &e : result.rows)
    rows.push_back({e.amount, e.description, e.heading, e.date});
  sg_goz->appendRows(std::move(rows));
  sg_goz->followLastRow();
  // A loss reads with its sign before the digits in the right-to-left line.
  Label1->setText(IsolateSignedNumbers(result.totalLine));
}

// ownBoxes_ is raised once for this call and once more while the chart is open, as open() does not
// wait. From 0 it goes to 1 here, to 2 after open(), back to 1 at the end and to 0 when the chart
// sends finished.
void Tfm_goz::FormChartRequested() {
  CountingPrompter boxes(prompter_);
  ++ownBoxes_;
  const bool ok = RunGuarded(boxes, [&] {
    if (!HasStatementChart(shownResult_)) {
      boxes.showMessage(kNoChart);
      return;
    }
    // The finished handler is connected together with the creation, once; connecting it at each
    // opening would lower the count several times for one closing.
    if (!fm_chart_) {
      fm_chart_ = new Tfm_chart(prompter_, this);
      // Coming back from the chart is not a new activation: the statement
      // stays.
      connect(fm_chart_, &QDialog::finished, this, [this] {
        --ownBoxes_;
        if (!isActiveWindow()) returningFromOwnBox_ = true;
      });
    }
    fm_chart_->ShowStatement(shownResult_, shownFilter_);
    fm_chart_->open();
    ++ownBoxes_;  // until the chart window closes
  });
  --ownBoxes_;
  if (!ok || (boxes.shown > 0 && !isActiveWindow())) returningFromOwnBox_ = true;
}

void Tfm_goz::Button2Click() {
  for (QCheckBox *box : c) box->setChecked(true);
}

void Tfm_goz::Button3Click() {
  for (QCheckBox *box : c) box->setChecked(false);
}

// Adds the letter at the end of the text, wherever the cursor stood, then gives the word box the
// focus so that Enter runs the statement from there.
void Tfm_goz::TypeLetterIntoWordBox(const QString &letter) {
  ed_ch->setText(ed_ch->text() + letter);
  ed_ch->setFocus(Qt::OtherFocusReason);
  ed_ch->setCursorPosition(int(ed_ch->text().size()));
}

// When a message box closes, ownBoxes_ or returningFromOwnBox_ is set and the listing stays. When
// the user returns from another program, leftTheProgram_ is set and it stays too. When the user
// returns from another window of this program, none of them is set and FormActivate empties it.
bool Tfm_goz::event(QEvent *e) {
  if (e->type() == QEvent::WindowDeactivate) {
    // No active window of this program left: the focus went to another one.
    leftTheProgram_ = QApplication::activeWindow() == nullptr;
  } else if (e->type() == QEvent::WindowActivate) {
    // Both flags are used up by one activation; the count is not, as it falls only when the box or
    // chart it stands for is done.
    if (ownBoxes_ > 0 || returningFromOwnBox_ || leftTheProgram_)
      returningFromOwnBox_ = false;
    else
      FormActivate();
    leftTheProgram_ = false;
  }
  return QDialog::event(e);
}

void Tfm_goz::showEvent(QShowEvent *e) {
  // Each opening is an activation, also where the platform does not
  // activate the window by itself.
  returningFromOwnBox_ = false;
  // Flags left from an earlier closing would otherwise carry over to the new opening. If the
  // platform activates the window afterwards, FormActivate may run a second time, on a listing
  // that is already empty.
  leftTheProgram_ = false;
  FormActivate();
  QDialog::showEvent(e);
}

bool Tfm_goz::eventFilter(QObject *watched, QEvent *e) {
  // The listing cannot be typed into: any key sends the focus to Button1 and
  // is dropped.
  if (watched == sg_goz && e->type() == QEvent::KeyPress) {
    // A modifier alone types nothing; it must leave the grid its focus, or
    // Ctrl+C and Ctrl+P could never reach the grid's copy and print.
    switch (static_cast<QKeyEvent *>(e)->key()) {
      case Qt::Key_Control:
      case Qt::Key_Shift:
      case Qt::Key_Alt:
      case Qt::Key_AltGr:
      case Qt::Key_Meta:
      case Qt::Key_Menu:
        return true;
      default:
        break;
    }
    // The key is not passed on to Button1: a space pressed in the grid moves the focus and does
    // not start the report.
    Button1->setFocus(Qt::OtherFocusReason);
    return true;
  }
  return QDialog::eventFilter(watched, e);
}
