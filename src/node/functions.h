// The module's functions, as index.d.ts documents them. Each throws a HostError when it fails.
#pragma once

#include <node_api.h>

namespace vexa::node {

napi_value recognize(napi_env env, napi_callback_info call);
napi_value image_list(napi_env env, napi_callback_info call);
napi_value model_sublanguages(napi_env env, napi_callback_info call);

napi_value recognize_pdf(napi_env env, napi_callback_info call);

napi_value parse_ocrmypdf(napi_env env, napi_callback_info call);
napi_value parse_tesseract(napi_env env, napi_callback_info call);

}  // namespace vexa::node
