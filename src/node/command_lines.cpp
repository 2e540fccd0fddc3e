/*
 * Parses the arguments of two command lines for JavaScript. Each entry point reads an array of
 * strings, runs the parser and visits the variant that comes back; the overload of `outcome_to_js`
 * for the held type decides whether the caller gets a string, a plain object or an exception.
 * Nothing is caught here, so these functions must be called through `guard`.
 */
#include "node/from_js.h"
#include "node/functions.h"
#include "node/to_js.h"
#include "ocr/cli/ocrmypdf_command.h"
#include "ocr/cli/tesseract_command.h"

namespace vexa::node {
namespace {

// A missing argument arrives as undefined and fails as "Expected an array"; an element that is not
// a string fails with its type, as in "Expected String, got Number".
std::vector<std::string> read_argv(napi_env env, napi_callback_info call) {
  std::vector<std::string> arguments;
  from_js(env, arguments_of<1>(env, call)[0], arguments);
  return arguments;
}

napi_value outcome_to_js(napi_env env, const std::string& text) { return string_to_js(env, text); }

// It always throws, yet declares napi_value because std::visit needs the same return type from
// every alternative. A conflict between arguments gets the code "InvalidArg", any other error
// "GenericFailure".
napi_value outcome_to_js(napi_env, const ocr::CliError& error) {
  const bool is_conflict = error.kind == ocr::CliError::Kind::conflict;
  throw HostError{is_conflict ? napi_invalid_arg : napi_generic_failure, error.message};
}

// Flattens the command's own options and the nested PDF options into one object. The keys taken
// from `pdf` are spelled as `read_pdf_options` reads them, so a key renamed here must be renamed
// there too.
napi_value outcome_to_js(napi_env env, const ocr::OcrmypdfOptions& options) {
  const ocr::PdfOptions& pdf = options.pdf;
  return ObjectBuilder(env)
      .add("input", options.input)
      .add("language", options.language)
      .add("psm", options.psm)
      .add("oem", options.oem)
      .add("configFiles", options.config_files)
      .add("oversample", pdf.oversample)
      .add("forceOcr", pdf.force_ocr)
      .add("deskew", pdf.deskew)
      .add("redoOcr", pdf.redo_ocr)
      .add("rotatePages", pdf.rotate_pages)
      .add("rotatePagesThreshold", pdf.rotate_pages_threshold)
      .add("clean", pdf.clean)
      .add("cleanFinal", pdf.clean_final)
      .add("removeBackground", pdf.remove_background)
      .add("optimize", pdf.optimize)
      .add("jpegQuality", pdf.jpeg_quality)
      .add("pngQuality", pdf.png_quality)
      .add("jbig2Lossy", pdf.jbig2_lossy)
      .add("jbig2PageGroupSize", pdf.jbig2_page_group_size)
      .add("jbig2Threshold", pdf.jbig2_threshold)
      .add("outputType", pdf.output_type)
      .add("skipText", pdf.skip_text)
      .add("verbose", options.verbose)
      .add("output", options.output)
      .add("modelPath", options.model_path)
      .add("imageDpi", pdf.image_dpi)
      .add("pages", pdf.pages)
      .add("sidecar", options.sidecar)
      .add("title", pdf.title)
      .add("author", pdf.author)
      .add("subject", pdf.subject)
      .add("keywords", pdf.keywords)
      .build();
}

// `listLanguages` appears in neither of the option objects, so a caller can tell this outcome by
// that key.
napi_value outcome_to_js(napi_env env, const ocr::LanguageListing& listing) {
  return ObjectBuilder(env).add("listLanguages", true).add("tessdataDir", listing.tessdata_dir).build();
}

// The recognition keys, such as "psm" and "userWords", match those of `read_ocr_options`; others,
// such as "outputBase", are not read there.
napi_value outcome_to_js(napi_env env, const ocr::TesseractOptions& options) {
  return ObjectBuilder(env)
      .add("input", options.input)
      .add("language", options.language)
      .add("oem", options.oem)
      .add("config", options.config)
      .add("psm", options.psm)
      .add("format", options.format)
      .add("outputBase", options.output_base)
      .add("configFiles", options.config_files)
      .add("output", options.output)
      .add("modelPath", options.model_path)
      .add("tessdataDir", options.tessdata_dir)
      .add("userWords", options.user_words)
      .add("userPatterns", options.user_patterns)
      .add("dpi", options.dpi)
      .build();
}

}  // namespace

napi_value parse_ocrmypdf(napi_env env, napi_callback_info call) {
  return std::visit([env](const auto& outcome) { return outcome_to_js(env, outcome); },
                    ocr::parse_ocrmypdf_arguments(read_argv(env, call)));
}

// This parser returns a Result around its variant, so `value_of` first throws a failed Result as
// "GenericFailure", and only a successful one is visited.
napi_value parse_tesseract(napi_env env, napi_callback_info call) {
  return std::visit([env](const auto& outcome) { return outcome_to_js(env, outcome); },
                    value_of(ocr::parse_tesseract_arguments(read_argv(env, call))));
}

}  // namespace vexa::node
