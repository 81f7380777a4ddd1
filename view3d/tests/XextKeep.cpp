// The X extension library comes and goes with the GL driver; kept loaded to
// the end, what it leaves at exit stays attributable to it (and suppressed).
#include <dlfcn.h>

namespace {
[[maybe_unused]] const bool fXextKept = dlopen("libXext.so.6", RTLD_NOW | RTLD_NODELETE) != nullptr;
}  // namespace
