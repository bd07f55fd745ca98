#include <QApplication>
#include <QMainWindow>

// Placeholder until the main window lands.
int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setLayoutDirection(Qt::RightToLeft);
  window.resize(1018, 669);
  window.show();
  return app.exec();
}
