// The program is asked to end (SIGTERM, SIGINT): the signal handler marks it
// here, the window's thread closes once its event loop runs again. Work that
// may hold the window's thread long (a project's lists read one by one) asks
// between its items and stops there, leaving the rest as it was, so that the
// close comes at once.
#pragma once

namespace termrequest {

// Async-signal-safe: only marks the request.
void SetP() noexcept;
// The close asked for has been handled (or refused by the user).
void ClearP() noexcept;
bool fRequestedF() noexcept;

}  // namespace termrequest
