// JavaScript values to native ones. Every failure is a thrown HostError.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "node/errors.h"

namespace vexa::node {

inline constexpr std::string_view call_setup_failed = "Failed to initialize napi function call.";

// The first `count` arguments; missing ones are undefined.
template <std::size_t count>
std::array<napi_value, count> arguments_of(napi_env env, napi_callback_info call) {
  std::array<napi_value, count> arguments{};
  std::size_t capacity = count;
  check(napi_get_cb_info(env, call, &capacity, arguments.data(), nullptr, nullptr), call_setup_failed);
  return arguments;
}

napi_valuetype type_of(napi_env env, napi_value value);
bool is_object(napi_env env, napi_value value);
bool is_array(napi_env env, napi_value value);

// A Uint8Array of the current call.
class ByteArray {
 public:
  ByteArray(napi_env env, napi_value value);

  static bool accepts(napi_env env, napi_value value);

  // Any JavaScript that runs, a getter for one, can shrink or detach the buffer. So take the view after the
  // last property has been read, and be done with it before anything else is asked of the host.
  ByteView view() const;

 private:
  napi_env env_;
  napi_value value_;
};

// Integers must lie from 0 to 2^32 - 1, and lose their fraction; the narrower ones must then fit.
void from_js(napi_env env, napi_value value, bool& result);
void from_js(napi_env env, napi_value value, std::uint8_t& result);
void from_js(napi_env env, napi_value value, std::uint16_t& result);
void from_js(napi_env env, napi_value value, std::uint32_t& result);
void from_js(napi_env env, napi_value value, std::uint64_t& result);
void from_js(napi_env env, napi_value value, float& result);
void from_js(napi_env env, napi_value value, std::string& result);
void from_js(napi_env env, napi_value value, std::vector<std::string>& result);

template <typename T>
void from_js(napi_env env, napi_value value, std::optional<T>& result) {
  from_js(env, value, result.emplace());
}

template <typename Visit>
void for_each_element(napi_env env, napi_value array, const Visit& visit) {
  std::uint32_t length = 0;
  check(napi_get_array_length(env, array, &length), "Expected an array");
  for (std::uint32_t i = 0; i < length; ++i) {
    napi_value element = nullptr;
    check(napi_get_element(env, array, i, &element), "Failed to get array element");
    visit(element);
  }
}

// Reads the keys of an option object. A key is absent only when its value is undefined.
class OptionObject {
 public:
  // `name` is the object's name in failure texts.
  OptionObject(napi_env env, napi_value object, std::string_view name);

  // Calls `convert` with the value when the key is present, and adds the key to the text of its failure.
  template <typename Convert>
  void read_with(const char* key, const Convert& convert) const {
    napi_value value = nullptr;
    check(napi_get_named_property(env_, object_, key, &value), "Failed to get property");
    if (type_of(env_, value) == napi_undefined) return;
    try {
      convert(value);
    } catch (HostError& error) {
      error.message += fmt::format(" on {}.{}", name_, key);
      throw;
    }
  }

  // Leaves `field` at its default when the key is absent.
  template <typename T>
  void read(const char* key, T& field) const {
    read_with(key, [&](napi_value value) { from_js(env_, value, field); });
  }

 private:
  napi_env env_;
  napi_value object_;
  std::string_view name_;
};

}  // namespace vexa::node
