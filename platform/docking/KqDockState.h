// The dock state of a main window as a layout file carries it: whether it is
// in the form the window's saveState() writes, before the window reads it.
// The toolkit reads the dock areas of a state without looking at their
// numbers: a state that names an area the window has not (or is otherwise
// not of that form) would have it write outside its own memory.
#pragma once

#include <QByteArray>

namespace dockstate {

// Whether xState is a whole state as QMainWindow::saveState(iVersion)
// writes it: the version, the dock areas (each of the four at most once,
// their splits and tab groups), the floating tab groups and the tool bar
// lines, and nothing after them.
bool fSoundF(const QByteArray& xState, int iVersion);

}  // namespace dockstate
