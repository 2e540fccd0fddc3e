/*
 * Makes a searchable PDF from one document passed in by JavaScript. The calling thread reads the
 * arguments and queues a task that owns the request, the worker stores a native result, and the
 * JavaScript thread hands it out as an object.
 */
#include "node/cancellation.h"
#include "node/functions.h"
#include "node/options.h"
#include "node/task.h"
#include "node/to_js.h"
#include "ocr/request/builtin_models.h"
#include "ocr/searchable/searchable_pdf.h"

namespace vexa::node {
namespace {

class RecognizePdfTask final : public Task {
 public:
  explicit RecognizePdfTask(ocr::PdfOcrRequest request) : request_(std::move(request)) {}

  // Runs once per task, because the first input is moved out of the request. There has to be one:
  // recognize_pdf passes a single document.
  void execute() override {
    const ocr::EngineRequest request = lend_request(request_.ocr, ocr::builtin_english_model());
    // The pipeline shares its input instead of copying it, and the request's copy is then the only one.
    const auto input = std::make_shared<const Bytes>(std::move(request_.ocr.inputs.front()));
    result_ = value_of(ocr::make_searchable_pdf(input, request, request_.pdf));
  }

  napi_value complete(napi_env env) override {
    return ObjectBuilder(env)
        .add("pdf", bytes_to_js(env, std::move(result_.pdf)))
        .add("text", result_.text)
        .add("pages", result_.pages)
        .build();
  }

 private:
  ocr::PdfOcrRequest request_;
  ocr::RecognizePdfResult result_;
};

}  // namespace

napi_value recognize_pdf(napi_env env, napi_callback_info call) {
  const auto [input, ocr_options, pdf_options, cancellation] = arguments_of<4>(env, call);
  const ByteArray document(env, input);
  JsOcrOptions options = read_ocr_options(env, ocr_options);
  ocr::PdfOcrRequest request{.pdf = read_pdf_options(env, pdf_options)};
  // The cancellation is unwrapped while the arguments are evaluated, so it too is read before
  // prepare_request copies the document.
  request.ocr = prepare_request({&document, 1}, std::move(options), unwrap_cancellation(env, cancellation));
  return queue_task(env, std::make_unique<RecognizePdfTask>(std::move(request)));
}

}  // namespace vexa::node
