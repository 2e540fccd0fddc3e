#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "ocr/request/deadline.h"
#include "ocr/request/modes.h"
#include "ocr/request/ocr_limits.h"

namespace vexa::ocr {

// A borrowed trained-data file and the language name under which the engine asks for it.
struct NamedModel {
  std::string_view name;
  ByteView bytes;
};

// What the worker reads of a request, with the model resolved. It borrows its texts and bytes, so a copy with
// a few fields changed is cheap.
struct EngineRequest {
  std::optional<std::uint32_t> dpi;  // Overrides what the images declare.
  std::string_view language;         // Names joined by "+"; `model` belongs to the first.
  ByteView model;
  std::vector<NamedModel> sublanguages;
  std::span<const std::string> config;
  std::optional<std::string_view> user_words;
  std::optional<std::string_view> user_patterns;
  OcrLimits limits;
  CancelFlag cancel_flag;
  std::uint32_t psm = psm_automatic;
  std::uint32_t oem = oem_lstm;

  // The sublanguage "osd" when there is one, else the built-in model.
  ByteView orientation_model() const;

  // Starts the clock.
  Deadline start_deadline() const { return {limits.timeout_ms, cancel_flag}; }
};

// Checks all that can be checked without an engine or an image, and reports the first failure.
Status validate_ocr_request(const EngineRequest& request);

// The engine takes resolutions, sizes and times as `int`.
constexpr bool is_positive_i32(std::uint64_t value) {
  return value > 0 && std::in_range<std::int32_t>(value);
}

}  // namespace vexa::ocr
