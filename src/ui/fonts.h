#pragma once

#include <QFont>

// The program's faces: Tahoma where the system has it, otherwise a
// Persian-capable face that the set-up installs; IranNastaliq for the
// splash, otherwise a Nastaliq face that Debian ships.
QFont UiFont(int pixelSize);
QFont NastaliqFont(int pixelSize);
// Whether the real IranNastaliq face is installed.
bool HasIranNastaliq();
