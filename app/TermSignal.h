// SIGTERM (and SIGINT) as a request to close: the signal handler only writes
// to a pipe; the GUI thread reads it and runs the given close.
#pragma once

#include <functional>

// Installs the handlers once; later calls replace the close.
void TermSignalCloseP(std::function<void()> xOnTerm);
