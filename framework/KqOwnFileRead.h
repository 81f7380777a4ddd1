// How the program reads its own files (projects, automatic saves, recovery
// copies, settings, layouts): through the one opening, so that only a
// regular file is read, up to the size it had when opened, and a FIFO or a
// device in its place is refused at once instead of holding the window.
#pragma once

#include <QByteArray>
#include <QString>

struct TKqOwnFileRead {
  // Nothing of that name is there.
  bool fAbsent = false;
  QByteArray xData;
  // Why it could not be read, translated; empty when it was (or is absent).
  QString sWhy;
  bool fReadF() const { return !fAbsent && sWhy.isEmpty(); }
};

TKqOwnFileRead xOwnFileReadF(const QString& sFn);
