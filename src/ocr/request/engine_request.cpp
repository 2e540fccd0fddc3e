/*
 * Checks a borrowed request step by step and stops at the first failure. The limits come first
 * because the model check compares against them, and the language list is checked before its names
 * are looked up among the models. The model check gathers all names, then walks the models once
 * for size, name, repeats and embedded configuration. The texts and bytes are only viewed, so they
 * must outlive the call.
 */
#include "ocr/request/engine_request.h"

#include <algorithm>
#include <set>

#include "base/arithmetic.h"
#include "base/text.h"
#include "base/utf8.h"
#include "ocr/request/builtin_models.h"
#include "ocr/request/config.h"
#include "ocr/request/language.h"
#include "ocr/request/model_config.h"

namespace vexa::ocr {
namespace {

// Counted in bytes, not characters: a line of 1024 passes and one of 1025 fails.
constexpr std::size_t max_dictionary_line_bytes = 1024;

Status validate_limits(const OcrLimits& limits) {
  if (limits.max_input_bytes == 0 || limits.max_model_bytes == 0 || limits.max_pixels == 0 ||
      limits.max_output_bytes == 0 || !is_positive_i32(limits.timeout_ms)) {
    return fail("OCR limits must be positive and timeout must fit in signed 32 bits");
  }
  return {};
}

Status validate_dictionary(std::string_view text) {
  const auto is_forbidden = [](char32_t c) { return is_control(c) && c != '\t' && c != '\n' && c != '\r'; };
  const auto is_too_long = [](std::string_view line) { return line.size() > max_dictionary_line_bytes; };
  if (std::ranges::any_of(decode_utf8(text), is_forbidden) ||
      std::ranges::any_of(split_lines(text), is_too_long)) {
    return fail("Invalid OCR dictionary contents");
  }
  return {};
}

// The parsed settings are dropped, since only their validity matters here. An absent dictionary
// counts as empty text and adds nothing to the shared budget.
Status validate_settings(const EngineRequest& request) {
  TRY(parse_config_variables(request.config));
  const std::string_view words = request.user_words.value_or("");
  const std::string_view patterns = request.user_patterns.value_or("");
  TRY(check_config_size(request.config, words.size() + patterns.size()));
  TRY(validate_dictionary(words));
  return validate_dictionary(patterns);
}

// The primary model first.
std::vector<NamedModel> model_list(const EngineRequest& request) {
  std::vector<NamedModel> models = {{first_language(request.language), request.model}};
  models.insert(models.end(), request.sublanguages.begin(), request.sublanguages.end());
  return models;
}

Status validate_models(const EngineRequest& request) {
  const std::vector<NamedModel> models = model_list(request);
  // Filled before any configuration is read, so a model may require one that stands later in the
  // list.
  std::set<std::string_view> names;
  for (const NamedModel& model : models) names.insert(model.name);
  for (const std::string_view language : split(request.language, '+')) {
    if (!names.contains(language)) return fail("Missing OCR language '{}'", language);
  }

  // In modes 1 and 12 the built-in orientation model counts towards the byte limit, unless a model
  // named "osd" was given.
  const bool adds_builtin = loads_orientation_model(request.psm) && !names.contains(orientation_language);
  std::uint64_t total = adds_builtin ? builtin_orientation_model().size() : 0;
  std::set<std::string_view> earlier_names;
  for (const NamedModel& model : models) {
    total += model.bytes.size();
    // Tested before the model is parsed, so the configuration of a model that passes the limit is
    // never read. Each model must also fit in signed 32 bits, however high the limit is.
    if (total > request.limits.max_model_bytes || !std::in_range<std::int32_t>(model.bytes.size())) {
      return fail(model_limit_exceeded);
    }
    if (!is_valid_language_identifier(model.name)) {
      return fail("Expected a single Tesseract language identifier");
    }
    // `names` has already merged repeats, so a second set is needed to find them. A sublanguage
    // with the name of the primary model fails here too.
    if (!earlier_names.insert(model.name).second) return fail("Duplicate OCR sublanguage");
    const std::vector<std::string_view> required_names = TRY(read_model_config(model.bytes));
    for (const std::string_view name : required_names) {
      if (!names.contains(name)) return fail("Missing OCR sublanguage '{}'", name);
    }
  }
  return {};
}

}  // namespace

ByteView EngineRequest::orientation_model() const {
  const auto supplied = std::ranges::find(sublanguages, orientation_language, &NamedModel::name);
  return supplied == sublanguages.end() ? builtin_orientation_model() : supplied->bytes;
}

Status validate_ocr_request(const EngineRequest& request) {
  TRY(validate_limits(request.limits));
  TRY(check_cancel(request.cancel_flag));
  TRY(validate_oem(request.oem));
  TRY(validate_settings(request));
  TRY(validate_language_list(request.language));
  TRY(validate_models(request));
  // validate_models has already used this number, but only to compare it with 1 and 12, so a value
  // out of range fails here and not there.
  TRY(validate_psm(request.psm));
  if (request.dpi && !is_positive_i32(*request.dpi)) {
    return fail("OCR DPI must be positive and fit in signed 32 bits");
  }
  return {};
}

}  // namespace vexa::ocr
