/*
 * Creates JavaScript values through Node-API and turns a failed status into an exception, so
 * callers can nest conversions without testing results. Lists are filled from elements converted
 * beforehand, and ObjectBuilder gathers properties before it creates the object. Only the
 * conversion of bytes has to settle who owns memory.
 */
#include "node/to_js.h"

#include <memory>

namespace vexa::node {

napi_value null_value(napi_env env) {
  napi_value result = nullptr;
  check(napi_get_null(env, &result), "Failed to create napi null value");
  return result;
}

napi_value boolean_to_js(napi_env env, bool value) {
  napi_value result = nullptr;
  check(napi_get_boolean(env, value, &result), "Failed to create napi Boolean");
  return result;
}

napi_value number_to_js(napi_env env, double value) {
  napi_value result = nullptr;
  check(napi_create_double(env, value, &result), "Failed to create napi Number");
  return result;
}

napi_value string_to_js(napi_env env, std::string_view text) {
  napi_value result = nullptr;
  // The explicit length keeps embedded NUL characters and lets the view be unterminated.
  check(napi_create_string_utf8(env, text.data(), text.size(), &result), "Failed to create napi String");
  return result;
}

napi_value strings_to_js_array(napi_env env, const std::vector<std::string>& texts) {
  std::vector<napi_value> strings;
  strings.reserve(texts.size());
  for (const std::string& text : texts) strings.push_back(string_to_js(env, text));
  return array_of(env, strings);
}

napi_value array_of(napi_env env, const std::vector<napi_value>& elements) {
  constexpr std::string_view failure = "Failed to create napi Array";
  napi_value array = nullptr;
  check(napi_create_array_with_length(env, elements.size(), &array), failure);
  for (std::size_t i = 0; i < elements.size(); ++i)
    check(napi_set_element(env, array, i, elements[i]), failure);
  return array;
}

napi_value bytes_to_js(napi_env env, Bytes bytes) {
  constexpr std::string_view failure = "Failed to create napi Buffer";
  napi_value buffer = nullptr;
  // Empty bytes may have no allocation to lend, so they get an ordinary Buffer without a
  // finalizer.
  if (bytes.empty()) {
    check(napi_create_buffer(env, 0, nullptr, &buffer), failure);
    return buffer;
  }
  // The Buffer outlives this call, so the bytes move to the heap and the finalizer deletes them.
  Bytes* const kept = new Bytes(std::move(bytes));
  const auto finalize = [](napi_env, void*, void* hint) { delete static_cast<Bytes*>(hint); };
  napi_status status = napi_create_external_buffer(env, kept->size(), kept->data(), finalize, kept, &buffer);
  // With these two the host has got as far as taking charge of the finalizer.
  if (status != napi_ok && status != napi_generic_failure) {
    // The finalizer will not run in these cases, so the bytes are freed here, after any copy. The
    // copy's status replaces the refusal, so a successful copy passes the check below.
    const std::unique_ptr<Bytes> refused(kept);
    if (status == napi_no_external_buffers_allowed) {
      status = napi_create_buffer_copy(env, refused->size(), refused->data(), nullptr, &buffer);
    }
  }
  check(status, failure);
  return buffer;
}

ObjectBuilder& ObjectBuilder::add(const char* key, napi_value value) {
  // These attributes make the property writable, enumerable and configurable, as plain assignment
  // would; napi_default would make it read-only and hidden from enumeration.
  properties_.push_back({.utf8name = key, .value = value, .attributes = napi_default_jsproperty});
  return *this;
}

napi_value ObjectBuilder::build() const {
  constexpr std::string_view failure = "Failed to create napi Object";
  napi_value object = nullptr;
  check(napi_create_object(env_, &object), failure);
  check(napi_define_properties(env_, object, properties_.size(), properties_.data()), failure);
  return object;
}

}  // namespace vexa::node
