// The engine's page segmentation modes (psm) and engine modes (oem). They stay plain numbers, as callers give
// them, because a request is only range-checked on the worker.
#pragma once

#include <cstdint>

#include "base/result.h"

namespace vexa::ocr {

inline constexpr std::uint32_t psm_orientation_only = 0;
inline constexpr std::uint32_t psm_automatic_with_orientation = 1;
inline constexpr std::uint32_t psm_layout_only = 2;
inline constexpr std::uint32_t psm_automatic = 3;
inline constexpr std::uint32_t psm_sparse_with_orientation = 12;
inline constexpr std::uint32_t psm_raw_line = 13;

inline constexpr std::uint32_t oem_lstm = 1;
inline constexpr std::uint32_t oem_best_available = 3;

constexpr bool is_recognition_mode(std::uint32_t psm) {
  return psm != psm_orientation_only && psm != psm_layout_only;
}

// Whether recognition loads the orientation model beside the languages.
constexpr bool loads_orientation_model(std::uint32_t psm) {
  return psm == psm_automatic_with_orientation || psm == psm_sparse_with_orientation;
}

inline Status validate_psm(std::uint32_t psm) {
  if (psm > psm_raw_line) return fail("Page segmentation mode must be between 0 and 13");
  return {};
}

inline Status validate_oem(std::uint32_t oem) {
  if (oem > oem_best_available) return fail("OCR engine mode must be between 0 and 3");
  return {};
}

}  // namespace vexa::ocr
