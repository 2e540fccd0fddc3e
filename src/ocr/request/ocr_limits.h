#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/bytes.h"
#include "base/result.h"

namespace vexa::ocr {

// Each limit covers a whole request, and a total equal to it is allowed.
struct OcrLimits {
  std::uint64_t max_input_bytes = 64 << 20;
  std::uint64_t max_model_bytes = 64 << 20;
  std::uint64_t max_pixels = 40'000'000;
  std::uint64_t max_output_bytes = 16 << 20;
  std::uint32_t timeout_ms = 30'000;
};

inline constexpr std::string_view input_limit_exceeded = "OCR input byte limit exceeded";
inline constexpr std::string_view model_limit_exceeded = "OCR model byte limit exceeded";
inline constexpr std::string_view pixel_limit_exceeded = "OCR pixel limit exceeded";
inline constexpr std::string_view output_limit_exceeded = "OCR output byte limit exceeded";

// Fails when the files together are larger than `max_input_bytes`.
inline Status check_input_bytes(std::span<const ByteView> files, const OcrLimits& limits) {
  std::uint64_t total = 0;
  for (const ByteView file : files) total += file.size();
  if (total > limits.max_input_bytes) return fail(input_limit_exceeded);
  return {};
}

}  // namespace vexa::ocr
