// Looking for an executable file below a few folders: breadth first down to
// a depth, never through a folder symlink, never into another file system.
// Safe on any thread.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>

// The full name of the first executable regular file called sName found
// below the roots (the roots themselves are depth 0); empty when there is
// none or when fCancel turns true.
QString sExeFindInTreesF(const QStringList& asRoots, const QString& sName, int iDepthMax,
                         const std::atomic<bool>& fCancel);
