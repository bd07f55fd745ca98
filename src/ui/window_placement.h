#pragma once

class QWidget;

// Every window of the program opens centred on the desktop.
void CentreOnScreen(QWidget *window);

// The main window: no larger than the screen's free area (task bars
// excluded) with its frame, then centred there.
void FitOnScreen(QWidget *window);
