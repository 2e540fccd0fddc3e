// What the fuzz targets share. Each defines `fuzz_one`; a failure that it is told of is no finding.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "base/bytes.h"
#include "base/stop_test.h"
#include "pdf/reader/document.h"

namespace vexa::fuzz {

// The failure of the stop test.
inline constexpr std::string_view stop_message = "deadline";

// Far below the defaults, so that inputs reach them.
inline constexpr std::uint64_t byte_limit = 4 << 20;

// `stop` fails after a short time. Running on long after that is a finding.
void fuzz_one(ByteView input, const StopTest& stop);

inline pdf::ReaderContext reader_context(const StopTest& stop) {
  return {.limits = {.parser_steps = 100'000,
                     .pool = std::make_shared<WorkingMemoryPool>(16 * byte_limit),
                     .stop = stop},
          .accept_missing_checksum = [] { return Status(); }};
}

// For the parameters that precede a target's data: takes a byte off the front, or gives 0.
inline std::uint8_t take_byte(ByteView& input) {
  if (input.empty()) return 0;
  const std::uint8_t byte = input.front();
  input = input.subspan(1);
  return byte;
}

template <typename T>
void ignore(const Result<T>&) {}

// For targets that check a property of what they decode: a broken one is a finding.
inline void expect(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "Broken: %s\n", what);
  std::abort();
}

// Whether a failure is only the stop test's.
inline bool stopped(const Error& error) { return error.message == stop_message; }

}  // namespace vexa::fuzz
