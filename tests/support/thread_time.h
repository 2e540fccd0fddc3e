// The processor time of the calling thread, which a busy machine does not stretch: a test may compare two
// stretches of it within one run.
#pragma once

#include <ctime>

namespace vexa::test {

inline double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace vexa::test
