/*
 * Shows a frameless modal page of fixed size: a painted frame with text labels laid over it. Every
 * showing that the program starts draws one entry of the saying table into Label5 and centres the
 * window. Key presses are caught in event(), clicks on labels in the event filter and clicks
 * elsewhere in mousePressEvent; all three routes end in accept().
 */
#include "dialogs/tfm_splash.h"
#include "ui/window_placement.h"

#include "ui/fonts.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include <chrono>
#include <random>

namespace {
// The position in this list is the entry number less one, so inserting or reordering sayings
// changes what each drawn number means.
QStringList BuildSayings() {
  QStringList s = {
      QStringLiteral("قطره قطره جمع گردد وانگهی دریا شود"),
      QStringLiteral("هر که بامش بیش برفش بیشتر"),
      QStringLiteral("کار نیکو کردن از پر کردن است"),
      QStringLiteral("دوست آن باشد که گیرد دست دوست"),
      QStringLiteral("از تو حرکت از خدا برکت"),
      QStringLiteral("صبر تلخ است ولیکن بر شیرین دارد"),
      QStringLiteral("جوینده یابنده است"),
      QStringLiteral("دخل و خرج باید با هم بخواند"),
      QStringLiteral("پا را به اندازه گلیمت دراز کن"),
      QStringLiteral("کم گوی و گزیده گوی چون در"),
      QStringLiteral("هر چه کنی به خود کنی"),
      QStringLiteral("ماهی را هر وقت از آب بگیری تازه است"),
      QStringLiteral("سحرخیز باش تا کامروا باشی"),
      QStringLiteral("نابرده رنج گنج میسر نمی شود"),
      QStringLiteral("توانا بود هر که دانا بود"),
      QStringLiteral("با یک گل بهار نمی شود"),
      QStringLiteral("آب که یک جا بماند می گندد"),
      QStringLiteral("اندک اندک خیلی شود"),
      QStringLiteral("کار امروز را به فردا مسپار"),
      QStringLiteral("هر که طاووس خواهد جور هندوستان کشد"),
      QStringLiteral("تا تنور گرم است نان را بچسبان"),
      QStringLiteral("مرغ همسایه غاز است"),
      QStringLiteral("هر کسی را بهر کاری ساختند"),
      QStringLiteral("گر صبر کنی ز غوره حلوا سازی"),
      QStringLiteral("دست بالای دست بسیار است"),
      QStringLiteral("خواستن توانستن است"),
      QStringLiteral("از ماست که بر ماست"),
      QStringLiteral("قناعت توانگر کند مرد را"),
      QStringLiteral("یک دست صدا ندارد"),
      QStringLiteral("شنیدن کی بود مانند دیدن"),
      QStringLiteral("رهرو آن است که آهسته و پیوسته رود"),
      QStringLiteral("حساب حساب است کاکا برادر"),
  };
  // The literal above holds 32 entries and this makes 33, the upper bound of the draw in
  // PickSaying. The repeated saying therefore comes up in 2 of 33 draws on average.
  s << s[27];  // entry 33 repeats entry 28
  return s;
}

// A Nastaliq line centred on its ink rather than on the face's line box, and
// made smaller when it would not fit: the Nastaliq faces that stand in for
// IranNastaliq are taller and wider, and would be clipped at the designed size.
class NastaliqLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  // Replaces QLabel's painting altogether, so the alignment and word wrap set in MakeLabel have no
  // effect on these labels.
  void paintEvent(QPaintEvent *) override {
    const QString t = text();
    if (t.isEmpty()) return;
    // A copy is shrunk, never the label's own font: after a long saying, a shorter one starts
    // again from the designed size.
    QFont f = font();
    QRect ink = QFontMetrics(f).tightBoundingRect(t);
    const int room = width() - 4;
    // Goes down two pixels at a time and stops at 8 even if the text still does not fit. A font
    // set in points has pixelSize() -1 and would not be shrunk at all.
    while ((ink.width() > room || ink.height() > height()) && f.pixelSize() > 8) {
      f.setPixelSize(f.pixelSize() - 2);
      ink = QFontMetrics(f).tightBoundingRect(t);
    }
    QPainter p(this);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    // The ink rectangle is measured from the baseline origin, so its offset is taken off again. In
    // a label 129 high, ink with y = -60 and height 89 gives a baseline at 20 + 60 = 80; the ink
    // then runs from 20 to 109, with 20 pixels free on both sides.
    p.drawText(
        QPoint((width() - ink.width()) / 2 - ink.x(), (height() - ink.height()) / 2 - ink.y()), t);
  }
};

// The stand-in Nastaliq face matches its bold style first, whose joins come
// out broken; the regular style shapes correctly.
QFont SplashNastaliq(int pixelSize) {
  QFont f = NastaliqFont(pixelSize);
  if (!HasIranNastaliq()) f.setStyleName(QStringLiteral("Regular"));
  return f;
}

QLabel *MakeLabel(QWidget *parent, const char *name, int top, int height, const QFont &font,
                  const QColor &colour, const QString &text, bool nastaliq = false) {
  QLabel *label = nastaliq ? new NastaliqLabel(text, parent) : new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  // All labels share one column: 3 + 1019 = 1022, which keeps them between the frame's 3-pixel
  // side borders. Only top and height differ.
  label->setGeometry(3, top, 1019, height);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(false);
  label->setFont(font);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour);
  label->setPalette(pal);
  return label;
}
}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const QStringList &Tfm_splash::SayingTable() {
  static const QStringList table = BuildSayings();
  return table;
}

Tfm_splash::Tfm_splash(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("fm_splash"));
  setLayoutDirection(Qt::RightToLeft);
  setFont(UiFont(13));
  setFixedSize(1024, 700);
  setModal(true);

  // The frame only paints: a click on it counts as a click on the page.
  Shape1 = new QFrame(this);
  // The frame is created before the labels because later siblings are stacked on top; created
  // after them, its white background would cover the text.
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Shape1->setGeometry(0, 0, 1025, 697);
  Shape1->setStyleSheet(
      QStringLiteral("#Shape1 { background: white; border: 3px solid rgb(255, 0, 0); }"));
  Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);

  const QColor blue(0, 0, 255), pink(255, 128, 192), navy(0, 0, 128), red(255, 0, 0),
      teal(0, 128, 128);
  Label1 = MakeLabel(this, "Label1", 5, 129, SplashNastaliq(80), blue,
                     QStringLiteral("کاژوان ویژه مخارج خانواده "), true);
  Label2 =
      MakeLabel(this, "Label2", 118, 109, SplashNastaliq(50), pink,
                QStringLiteral("تقدیم به هم وطنان عزیزم که می توانند بهترین و برترین باشند"), true);
  Label6 = MakeLabel(this, "Label6", 264, 53, UiFont(17), navy,
                     QStringLiteral("تقدیم از گروه توسعه کاژوان به همه خانواده های ایرانی"));
  Label9 = MakeLabel(this, "Label9", 310, 53, UiFont(17), navy,
                     QStringLiteral("گروه توسعه کاژوان، سازنده نرم افزارهای خانگی از سال ۱۳۸۲"));
  // Starts empty, which the label paints as nothing; PickSaying fills it before the page appears.
  Label5 = MakeLabel(this, "Label5", 362, 129, SplashNastaliq(60), red, QString(), true);
  Label10 = MakeLabel(this, "Label10", 486, 53, UiFont(17), teal,
                      QStringLiteral("اگر نوشته های این صفحه را به صورت خط نستعلیق مشاهده نمی کنید "
                                     "از آدرس زیر فونت نستعلیق را برداشت کرده و نصب نمایید"));
  Label8 = MakeLabel(
      this, "Label8", 524, 53, UiFont(17), teal,
      QStringLiteral("آخرین نسخه این نرم افزار را از پایگاه اینترنتی گروه توسعه کاژوان بگیرید"));
  Label7 = MakeLabel(this, "Label7", 561, 53, UiFont(17), teal,
                     QStringLiteral("این نرم افزار رایگان است و خدمات پشتیبانی ندارد؛ پیشنهادها و "
                                    "انتقادهای خود را به نشانی پست الکترونیکی گروه بفرستید"));
  Label4 = MakeLabel(this, "Label4", 613, 50, UiFont(17), teal,
                     QStringLiteral("طراحی و برنامه نویسی: گروه توسعه کاژوان، تاریخ تولید: ۱۴۰۵"));

  // A new label has to be added to this list for its clicks to be caught by the filter. Shape1 is
  // left out because it lets mouse presses through to the dialog.
  for (QLabel *l : {Label1, Label2, Label4, Label5, Label6, Label7, Label8, Label9, Label10})
    l->installEventFilter(this);
}

void Tfm_splash::PickSaying() {
  // A fresh seed from a fine clock, so that two showings in quick succession
  // still draw apart.
  std::mt19937 gen(static_cast<std::mt19937::result_type>(
                       std::chrono::high_resolution_clock::now().time_since_epoch().count()) ^
                   static_cast<std::mt19937::result_type>(
                       std::chrono::system_clock::now().time_since_epoch().count()));
  // Both bounds are included and must match the table's size. Draws are independent, so the same
  // saying can follow itself.
  std::uniform_int_distribution<int> draw(1, 33);
  lastDraw_ = draw(gen);
  // Draw 1 reads index 0 and draw 33 reads index 32.
  Label5->setText(SayingTable().at(lastDraw_ - 1));
}

void Tfm_splash::showEvent(QShowEvent *event) {
  // Restoring the window from the system side keeps the saying and the position it had.
  if (!event->spontaneous()) {
    PickSaying();
    CentreOnScreen(this);
  }
  QDialog::showEvent(event);
}

bool Tfm_splash::event(QEvent *event) {
  // Any key closes the page, Tab and Esc included, before focus handling or
  // the dialog's own keys see it.
  if (event->type() == QEvent::KeyPress) {
    accept();
    return true;
  }
  return QDialog::event(event);
}

bool Tfm_splash::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonPress) {
    accept();
    // Stops the press here; passed on, it would travel from the label up to the dialog and call
    // accept() a second time.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Receives presses on the bare page, including those that fall through Shape1.
void Tfm_splash::mousePressEvent(QMouseEvent *) {
  accept();
}
