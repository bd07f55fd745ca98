#pragma once

#include <QIcon>

// The program's own icon, from its resources: the icon of every window.
QIcon ApplicationIcon();

// The sizes in pixels at which the icon is drawn ready-made.
QList<int> ApplicationIconSizes();
