// The request that crosses from the JavaScript thread to a worker.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ocr/request/engine_request.h"

namespace vexa::ocr {

// What a caller asked for, with the defaults of absent options. The models are still the caller's bytes.
struct OcrOptions {
  std::optional<std::string> language;  // Absent: "osd" in page segmentation mode 0, else "eng".
  std::optional<ByteView> model;        // Absent: a built-in model.
  std::map<std::string, ByteView> sublanguages;
  std::uint32_t psm = psm_automatic;
  std::uint32_t oem = oem_lstm;
  std::vector<std::string> config;
  std::optional<std::string> user_words;
  std::optional<std::string> user_patterns;
  std::optional<std::uint32_t> dpi;
  OcrLimits limits;
};

struct SublanguageModel {
  std::string name;
  Bytes bytes;
};

// Owns every byte that it needs.
struct OcrRequest {
  std::vector<Bytes> inputs;  // At least one.
  std::vector<SublanguageModel> sublanguages;
  std::string language;
  std::vector<std::string> config;
  std::optional<Bytes> model;
  std::optional<std::string> user_words;
  std::optional<std::string> user_patterns;
  std::optional<std::uint32_t> dpi;
  CancelFlag cancel_flag;
  OcrLimits limits;
  std::uint32_t psm = psm_automatic;
  std::uint32_t oem = oem_lstm;
};

// Tests the input and model sizes against their limits, and only then copies the bytes.
Result<OcrRequest> prepare_ocr_request(std::span<const ByteView> inputs, OcrOptions options,
                                       CancelFlag cancel_flag);

// The orientation model when the first language is "osd", else the English one.
ByteView builtin_model_for(std::string_view language);

// A view of `request`, in which `default_model` stands for absent model bytes.
EngineRequest lend_request(const OcrRequest& request, ByteView default_model);

}  // namespace vexa::ocr
