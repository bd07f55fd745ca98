#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

// A drop-down list that opens below its box with `lines` lines and a scroll
// bar, under every style: some styles (Fusion among them) would otherwise
// open a menu of all the items over the box.
void SetDropDownLines(QComboBox *box, int lines);

// A password field that shows every character as "*", not the style's dot.
void ShowPasswordAsStars(QLineEdit *edit);

// The program's name, the title of its message boxes.
QString ProgramName();

// The title of a window that shows none. An empty title would let the
// platform put the binary's name into the title bar.
QString BlankWindowTitle();
