// Native values to JavaScript ones. Every failure is a thrown HostError.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/bytes.h"
#include "node/errors.h"

namespace vexa::node {

napi_value null_value(napi_env env);
napi_value boolean_to_js(napi_env env, bool value);
napi_value number_to_js(napi_env env, double value);
napi_value string_to_js(napi_env env, std::string_view text);
napi_value strings_to_js_array(napi_env env, const std::vector<std::string>& texts);
napi_value array_of(napi_env env, const std::vector<napi_value>& elements);

// A Buffer that takes the bytes over, or copies them where the host allows no external memory.
napi_value bytes_to_js(napi_env env, Bytes bytes);

// A plain object whose properties are defined in the order in which they were added.
class ObjectBuilder {
 public:
  explicit ObjectBuilder(napi_env env) : env_(env) {}

  // `key` must outlive the builder.
  ObjectBuilder& add(const char* key, napi_value value);

  ObjectBuilder& add(const char* key, std::string_view text) { return add(key, string_to_js(env_, text)); }
  ObjectBuilder& add(const char* key, const std::vector<std::string>& texts) {
    return add(key, strings_to_js_array(env_, texts));
  }

  template <typename T>
  requires std::is_arithmetic_v<T> ObjectBuilder& add(const char* key, T value) {
    if constexpr (std::is_same_v<T, bool>) return add(key, boolean_to_js(env_, value));
    return add(key, number_to_js(env_, value));
  }

  // An absent value leaves the key out.
  template <typename T>
  ObjectBuilder& add(const char* key, const std::optional<T>& value) {
    return value ? add(key, *value) : *this;
  }

  napi_value build() const;

 private:
  napi_env env_;
  std::vector<napi_property_descriptor> properties_;
};

}  // namespace vexa::node
