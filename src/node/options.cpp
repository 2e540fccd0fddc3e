/*
 * Reads the option objects of a call and builds the recognition request from them. This happens in
 * two phases, because reading a property can run a getter that changes a buffer. The readers
 * therefore keep byte arrays as handles beside the plain values, and `prepare_request` takes their
 * views only when all options have been read.
 */
#include "node/options.h"

namespace vexa::node {
namespace {

// Collects the models by language name. The ternary gives a non-object the status that becomes a
// TypeError, without asking the host for its keys.
std::map<std::string, ByteArray> read_sublanguages(napi_env env, napi_value object) {
  napi_value keys = nullptr;
  check(is_object(env, object) ? napi_get_property_names(env, object, &keys) : napi_object_expected,
        "Failed to get property names of given object");
  std::map<std::string, ByteArray> models;
  for_each_element(env, keys, [&](napi_value key) {
    std::string name;
    from_js(env, key, name);
    napi_value model = nullptr;
    check(napi_get_property(env, object, key, &model),
          fmt::format("Failed to get property with field `{}`", name));
    // An undefined model counts as an absent key, as in the other option objects. Null does not,
    // and fails as "Expected Uint8Array, got Null".
    if (type_of(env, model) != napi_undefined) models.insert_or_assign(name, ByteArray(env, model));
  });
  return models;
}

// Keys that are absent keep the defaults of OcrLimits. A failure here passes through two readers
// and gets both names: a bad "maxPixels" ends in " on OcrLimits.maxPixels on OcrOptions.limits".
ocr::OcrLimits read_ocr_limits(napi_env env, napi_value value) {
  const OptionObject object(env, value, "OcrLimits");
  ocr::OcrLimits limits;
  object.read("maxInputBytes", limits.max_input_bytes);
  object.read("maxModelBytes", limits.max_model_bytes);
  object.read("maxPixels", limits.max_pixels);
  object.read("maxOutputBytes", limits.max_output_bytes);
  object.read("timeoutMs", limits.timeout_ms);
  return limits;
}

}  // namespace

JsOcrOptions read_ocr_options(napi_env env, napi_value object) {
  const OptionObject keys(env, object, "OcrOptions");
  JsOcrOptions options;
  ocr::OcrOptions& values = options.values;
  keys.read("language", values.language);
  // ByteArray has no default constructor, so the plain `read`, which fills an empty value in
  // place, cannot be used.
  keys.read_with("model", [&](napi_value value) { options.model.emplace(env, value); });
  keys.read_with("sublanguages",
                 [&](napi_value value) { options.sublanguages = read_sublanguages(env, value); });
  keys.read("psm", values.psm);
  keys.read("oem", values.oem);
  keys.read("config", values.config);
  keys.read("userWords", values.user_words);
  keys.read("userPatterns", values.user_patterns);
  keys.read("dpi", values.dpi);
  keys.read_with("limits", [&](napi_value value) { values.limits = read_ocr_limits(env, value); });
  return options;
}

// Keys are read in this order, and the first one that fails ends the reading. An absent key leaves
// its default, whereas null is present and is refused, for instance with "Expected Boolean, got
// Null on PdfOptions.skipText". Combinations of options are not checked here.
ocr::PdfOptions read_pdf_options(napi_env env, napi_value object) {
  const OptionObject keys(env, object, "PdfOptions");
  ocr::PdfOptions options;
  keys.read("skipText", options.skip_text);
  keys.read("forceOcr", options.force_ocr);
  keys.read("deskew", options.deskew);
  keys.read("redoOcr", options.redo_ocr);
  keys.read("pages", options.pages);
  keys.read("rotatePages", options.rotate_pages);
  keys.read("rotatePagesThreshold", options.rotate_pages_threshold);
  keys.read("clean", options.clean);
  keys.read("cleanFinal", options.clean_final);
  keys.read("removeBackground", options.remove_background);
  keys.read("oversample", options.oversample);
  keys.read("imageDpi", options.image_dpi);
  keys.read("outputType", options.output_type);
  keys.read("optimize", options.optimize);
  keys.read("jpegQuality", options.jpeg_quality);
  keys.read("pngQuality", options.png_quality);
  keys.read("jbig2Lossy", options.jbig2_lossy);
  keys.read("jbig2PageGroupSize", options.jbig2_page_group_size);
  keys.read("jbig2Threshold", options.jbig2_threshold);
  keys.read("maxPages", options.max_pages);
  keys.read("title", options.title);
  keys.read("author", options.author);
  keys.read("subject", options.subject);
  keys.read("keywords", options.keywords);
  return options;
}

// Call this only after every option object of the call has been read, since the views taken here
// are invalid once JavaScript shrinks or detaches a buffer. The views keep the order of `inputs`,
// and a request that cannot be prepared is thrown with the code "GenericFailure".
ocr::OcrRequest prepare_request(std::span<const ByteArray> inputs, JsOcrOptions options,
                                ocr::CancelFlag cancel_flag) {
  std::vector<ByteView> views;
  for (const ByteArray& input : inputs) views.push_back(input.view());
  // Completes the fields that `read_ocr_options` left unset: the model and the sublanguages have
  // been handles until now.
  if (options.model) options.values.model = options.model->view();
  for (const auto& [name, model] : options.sublanguages) options.values.sublanguages[name] = model.view();
  return value_of(ocr::prepare_ocr_request(views, std::move(options.values), std::move(cancel_flag)));
}

}  // namespace vexa::node
