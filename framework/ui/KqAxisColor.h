// The colours x, y and z are written in wherever coordinates are listed (the
// pick list, the file information): red, green and blue dark enough to read on
// a light background (at least 4.5:1 against white).
#pragma once

#include <QColor>

inline QColor xAxisTextColorF(int iAxis) {
  static const QColor ax[3] = {QColor(192, 0, 0), QColor(0, 128, 0), QColor(32, 32, 224)};
  return ax[iAxis < 0 || iAxis > 2 ? 0 : iAxis];
}
