// The Qt application of a platform test program: the window layer's own, made at first use
// (its style, pinned fonts, input filter and built-in classes).
#pragma once

#include <QApplication>

#include "platform/Win.h"

inline QApplication* TestApp() {
  InitCommonControls();
  return qobject_cast<QApplication*>(QApplication::instance());
}
