#pragma once
// Places a top-level window in the middle of the primary screen's available
// area (frame included). Does nothing without a screen. UI thread only.
class QWidget;

void CentreOnScreen(QWidget* window);
