/*
 * Serves the JavaScript calls that work on image bytes or on a model. For recognition, the calling
 * thread reads the arguments and queues a task that owns its request, a worker runs the engine
 * into a native result, and the JavaScript thread then turns that result into an object. The image
 * list and the sublanguages take no such detour: they are computed during the call and returned
 * directly.
 */
#include "node/cancellation.h"
#include "node/functions.h"
#include "node/options.h"
#include "node/task.h"
#include "node/to_js.h"
#include "ocr/image/image_format.h"
#include "ocr/recognition/recognition.h"
#include "ocr/request/model_config.h"

namespace vexa::node {
namespace {

napi_value artifacts_to_js(napi_env env, std::vector<ocr::NamedOutput> outputs) {
  std::vector<napi_value> artifacts;
  artifacts.reserve(outputs.size());
  for (ocr::NamedOutput& output : outputs) {
    // The bytes are moved so that the Buffer can take over their allocation; the name stays behind
    // and becomes a JavaScript string.
    napi_value data = bytes_to_js(env, std::move(output.bytes));
    artifacts.push_back(ObjectBuilder(env).add("extension", output.name).add("data", data).build());
  }
  return array_of(env, artifacts);
}

class RecognizeTask final : public Task {
 public:
  explicit RecognizeTask(ocr::OcrRequest request) : request_(std::move(request)) {}

  void execute() override {
    const std::vector<ocr::ImageInput> images(request_.inputs.begin(), request_.inputs.end());
    const ocr::EngineRequest request = lend_request(request_, ocr::builtin_model_for(request_.language));
    // An exception that leaves here is kept by the queue and rejects the promise later, on the
    // JavaScript thread.
    output_ = value_of(run_recognition_and_render(images, request));
  }

  // The artifacts are moved out of the result, so a second call would deliver an empty list.
  napi_value complete(napi_env env) override {
    return ObjectBuilder(env)
        .add("text", output_.text)
        .add("tsv", output_.tsv)
        .add("hocr", output_.hocr)
        .add("width", output_.width)
        .add("height", output_.height)
        .add("confidence", output_.confidence)
        .add("artifacts", artifacts_to_js(env, std::move(output_.artifacts)))
        .add("diagnostics", output_.diagnostics)
        .build();
  }

 private:
  ocr::OcrRequest request_;
  ocr::RecognitionOutput output_;
};

// A lone Uint8Array gives a list of one. An empty array gives an empty list, which is not refused
// here.
std::vector<ByteArray> read_images(napi_env env, napi_value input) {
  std::vector<ByteArray> images;
  const auto add = [&](napi_value image) {
    check(ByteArray::accepts(env, image) ? napi_ok : napi_invalid_arg,
          "Expected a Uint8Array or an array of Uint8Array");
    images.emplace_back(env, image);
  };
  if (is_array(env, input)) {
    for_each_element(env, input, add);
  } else {
    add(input);
  }
  return images;
}

// The names are views of the caller's buffer, and filling an array can run a setter: copy them first.
napi_value names_to_js(napi_env env, const std::vector<std::string_view>& names) {
  return strings_to_js_array(env, std::vector<std::string>(names.begin(), names.end()));
}

}  // namespace

napi_value recognize(napi_env env, napi_callback_info call) {
  const auto [input, ocr_options, cancellation] = arguments_of<3>(env, call);
  const std::vector<ByteArray> images = read_images(env, input);
  JsOcrOptions options = read_ocr_options(env, ocr_options);
  ocr::CancelFlag cancel_flag = unwrap_cancellation(env, cancellation);
  // The options and the cancellation have been read by now, as prepare_request needs before it
  // copies the image bytes.
  return queue_task(env, std::make_unique<RecognizeTask>(
                             prepare_request(images, std::move(options), std::move(cancel_flag))));
}

napi_value image_list(napi_env env, napi_callback_info call) {
  const auto [bytes] = arguments_of<1>(env, call);
  const auto names = value_of(ocr::image_list(ByteArray(env, bytes).view()));
  // No list gives null, which differs from an empty array. The temporary ByteArray is gone, but
  // the names point into the caller's buffer.
  return names ? names_to_js(env, *names) : null_value(env);
}

napi_value model_sublanguages(napi_env env, napi_callback_info call) {
  const auto [model] = arguments_of<1>(env, call);
  return names_to_js(env, value_of(ocr::read_model_config(ByteArray(env, model).view())));
}

}  // namespace vexa::node
