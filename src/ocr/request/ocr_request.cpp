/*
 * Turns a caller's options into a request that owns its data, then lends that request out as
 * views. Preparation settles the language, tests the sizes while the bytes are still borrowed, and
 * copies them last, so an oversized request costs no copy. A lent view is valid only while the
 * owning request and the default model stay alive and unchanged.
 */
#include "ocr/request/ocr_request.h"

#include "base/text.h"
#include "ocr/request/builtin_models.h"
#include "ocr/request/language.h"

namespace vexa::ocr {
namespace {

Status check_model_size(const OcrOptions& options, std::string_view language) {
  // Without model bytes, the built-in model that would stand in counts towards the limit.
  std::uint64_t total = options.model.value_or(builtin_model_for(language)).size();
  for (const auto& [name, bytes] : options.sublanguages) total += bytes.size();
  if (total > options.limits.max_model_bytes) return fail(model_limit_exceeded);
  return {};
}

}  // namespace

Result<OcrRequest> prepare_ocr_request(std::span<const ByteView> inputs, OcrOptions options,
                                       CancelFlag cancel_flag) {
  if (inputs.empty()) return fail("OCR image list is empty");
  std::string language = options.language.value_or(
      std::string(options.psm == psm_orientation_only ? orientation_language : english_language));
  // Only the first name matters here: "deu" alone fails, while "eng+deu" passes and
  // validate_models later looks for "deu" among the sublanguages.
  if (!options.model && !is_one_of(first_language(language), {english_language, orientation_language})) {
    return fail("Additional languages require model bytes");
  }
  // The order decides which error is reported. With a limit of 64 MiB and two inputs of 40 MiB,
  // the first passes alone, so an oversized model is reported before the input total of 80 MiB.
  TRY(check_input_bytes(inputs.first(1), options.limits));
  TRY(check_model_size(options, language));
  TRY(check_input_bytes(inputs, options.limits));

  OcrRequest request{
      .language = std::move(language),
      .config = std::move(options.config),
      .user_words = std::move(options.user_words),
      .user_patterns = std::move(options.user_patterns),
      .dpi = options.dpi,
      .cancel_flag = std::move(cancel_flag),
      .limits = options.limits,
      .psm = options.psm,
      .oem = options.oem,
  };
  for (const ByteView input : inputs) request.inputs.push_back(to_bytes(input));
  if (options.model) request.model = to_bytes(*options.model);
  // The map yields its entries sorted by name, so the caller's order is not kept.
  for (const auto& [name, bytes] : options.sublanguages)
    request.sublanguages.push_back({name, to_bytes(bytes)});
  return request;
}

ByteView builtin_model_for(std::string_view language) {
  return first_language(language) == orientation_language ? builtin_orientation_model()
                                                          : builtin_english_model();
}

EngineRequest lend_request(const OcrRequest& request, ByteView default_model) {
  EngineRequest view{
      .dpi = request.dpi,
      .language = request.language,
      .model = request.model ? ByteView(*request.model) : default_model,
      .config = request.config,
      .user_words = request.user_words,
      .user_patterns = request.user_patterns,
      .limits = request.limits,
      .cancel_flag = request.cancel_flag,
      .psm = request.psm,
      .oem = request.oem,
  };
  for (const auto& [name, bytes] : request.sublanguages) view.sublanguages.push_back({name, bytes});
  return view;
}

}  // namespace vexa::ocr
