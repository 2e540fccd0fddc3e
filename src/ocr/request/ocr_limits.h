#pragma once

#include <cstdint>
#include <string_view>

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

}  // namespace vexa::ocr
