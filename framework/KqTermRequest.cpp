#include "KqTermRequest.h"

#include <atomic>

namespace termrequest {

namespace {
// lock-free: a signal handler may store to it
std::atomic<bool> fRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
}  // namespace

void SetP() noexcept { fRequested.store(true, std::memory_order_relaxed); }

void ClearP() noexcept { fRequested.store(false, std::memory_order_relaxed); }

bool fRequestedF() noexcept { return fRequested.load(std::memory_order_relaxed); }

}  // namespace termrequest
