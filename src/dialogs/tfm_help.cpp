/*
 * Builds the guide window once in its constructor: a single borderless text browser that fills the
 * dialog and loads a page from the program's resources.
 */
#include "dialogs/tfm_help.h"

#include "ui/fonts.h"

#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

// Stands outside any namespace because Q_INIT_RESOURCE declares a function of the global one.
static void InitGuide() {
  Q_INIT_RESOURCE(kazhvan);
}

Tfm_help::Tfm_help(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinMaxButtonsHint) {
  // Comes before setSource, which can load the qrc page only once the resources are registered.
  InitGuide();
  setObjectName(QStringLiteral("fm_help"));
  setWindowTitle(Title());
  setLayoutDirection(Qt::RightToLeft);
  setFont(UiFont(13));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  browser = new QTextBrowser(this);
  browser->setObjectName(QStringLiteral("guide"));
  browser->setLayoutDirection(Qt::RightToLeft);
  browser->setOpenExternalLinks(false);
  browser->setFont(UiFont(15));
  browser->setSource(QUrl(QStringLiteral("qrc:/help/guide.html")));
  layout->addWidget(browser);
  resize(780, 640);
}

QString Tfm_help::Title() {
  return QStringLiteral("راهنمای کاژوان");
}
