#pragma once
// Placing a window, frame included, at the centre of the screen it is on.

class QWidget;

void Centre_On_Screen(QWidget& Window);
