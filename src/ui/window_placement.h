#pragma once

class QWidget;

// Every window of the program opens centred on the desktop.
void CentreOnScreen(QWidget *window);
