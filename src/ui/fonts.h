#pragma once

#include <QFont>

// The program's faces: Tahoma where the system has it with Persian letters,
// otherwise a Persian-capable face that the set-up installs or that travels
// with the program (a "fonts" folder beside the program file, added to the
// font database at the first call); IranNastaliq for the splash, otherwise a
// Nastaliq face that Debian ships.
QFont UiFont(int pixelSize);
QFont NastaliqFont(int pixelSize);
// Whether the real IranNastaliq face is installed.
bool HasIranNastaliq();
