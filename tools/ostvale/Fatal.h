// How a run ends early: a fatal condition unwinds to the program's entry
// point, which discards half-written output and returns the exit code.
#pragma once

namespace ostvale {

struct FatalExit {
  int code;
};

[[noreturn]] inline void fatal_exit(int code = 1) {
  throw FatalExit{code};
}

}  // namespace ostvale
