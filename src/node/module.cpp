// The module's one exported symbol. Loading creates no engine, reads no model and starts no thread.
#include "node/cancellation.h"
#include "node/errors.h"
#include "node/functions.h"

namespace vexa::node {
namespace {

// A napi_callback is a plain function pointer and cannot capture, so the target is a template
// argument and each function gets its own wrapper. The wrapper keeps C++ exceptions from unwinding
// into the host.
template <napi_callback function>
napi_value guarded(napi_env env, napi_callback_info call) {
  return guard(env, [&] { return function(env, call); });
}

struct Export {
  const char* name;
  // Used only in the failure text of the registration; JavaScript sees `name`.
  std::string_view internal_name;
  napi_callback callback;
};

constexpr Export functions[] = {
    {"recognize", "recognize", guarded<recognize>},
    {"imageList", "image_list", guarded<image_list>},
    {"recognizePdf", "recognize_pdf", guarded<recognize_pdf>},
    {"parseOcrmypdf", "parse_ocrmypdf", guarded<parse_ocrmypdf>},
    {"parseTesseract", "parse_tesseract", guarded<parse_tesseract>},
    {"modelSublanguages", "model_sublanguages", guarded<model_sublanguages>},
};

napi_value register_module(napi_env env, napi_value exports) {
  for (const auto& [name, internal_name, callback] : functions) {
    napi_value function = nullptr;
    check(napi_create_function(env, name, NAPI_AUTO_LENGTH, callback, nullptr, &function),
          fmt::format("Failed to register function `{}`", internal_name));
    check(napi_set_named_property(env, exports, name, function),
          fmt::format("Failed to register export `{}`", name));
  }
  // The class is not in the table because its constructor and method call `guard` themselves.
  register_cancellation_class(env, exports);
  return exports;
}

}  // namespace
}  // namespace vexa::node

// Node.js looks this symbol up by name when it loads the addon, hence the C linkage. A failed
// registration is thrown in JavaScript by `guard`.
extern "C" NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  return vexa::node::guard(env, [&] { return vexa::node::register_module(env, exports); });
}
