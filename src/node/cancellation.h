// The JavaScript class `Cancellation`.
#pragma once

#include <node_api.h>

#include "ocr/request/deadline.h"

namespace vexa::node {

// Defines the class and sets it on `exports`.
void register_cancellation_class(napi_env env, napi_value exports);

// The flag behind a value that this module constructed as a `Cancellation`. Any other value is refused.
ocr::CancelFlag unwrap_cancellation(napi_env env, napi_value value);

}  // namespace vexa::node
