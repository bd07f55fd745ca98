#include "ui/app_icon.h"

#include <QString>

// The icon lives in a static library: its resource must be pulled in.
static void InitAppIcon() {
  Q_INIT_RESOURCE(app_icon);
}

QList<int> ApplicationIconSizes() {
  return {16, 22, 24, 32, 48, 64, 128, 256};
}

QIcon ApplicationIcon() {
  InitAppIcon();
  // Ready-made renderings, not the drawing: they need no SVG plugin and stay
  // crisp at the small sizes of title bars and task bars.
  QIcon icon;
  for (int size : ApplicationIconSizes())
    icon.addFile(QStringLiteral(":/app/kazhvan-%1.png").arg(size), QSize(size, size));
  return icon;
}
