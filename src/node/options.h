// The option objects. Reading checks JavaScript types only; the worker checks the values.
#pragma once

#include <map>

#include "node/from_js.h"
#include "ocr/request/pdf_options.h"

namespace vexa::node {

// `OcrOptions` as read, with the models still JavaScript values.
struct JsOcrOptions {
  ocr::OcrOptions values;
  std::optional<ByteArray> model;
  std::map<std::string, ByteArray> sublanguages;
};

JsOcrOptions read_ocr_options(napi_env env, napi_value object);
ocr::PdfOptions read_pdf_options(napi_env env, napi_value object);

// Copies the caller's bytes. Call it once every argument has been read: see ByteArray::view.
ocr::OcrRequest prepare_request(std::span<const ByteArray> inputs, JsOcrOptions options,
                                ocr::CancelFlag cancel_flag);

}  // namespace vexa::node
