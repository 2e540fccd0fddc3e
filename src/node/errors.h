// The one form of every error that reaches JavaScript: a message, and a `code` that names a Node-API status.
//
// Nearly every line of this folder is a host call that can fail with a status, so here alone failures travel
// as C++ exceptions. None of them passes `guard`.
#pragma once

#include <node_api.h>

#include <exception>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vexa::node {

struct HostError {
  napi_status status = napi_generic_failure;
  std::string message;
};

// Throws a HostError unless `status` is napi_ok.
void check(napi_status status, std::string_view failure);

// The value of one of our own results. Its failure is thrown with the code "GenericFailure".
template <typename T>
T value_of(Result<T> result) {
  if (!result) throw HostError{napi_generic_failure, std::move(result).error().message};
  return std::move(*result);
}

// What JavaScript is to see of `failure`: the host's pending exception if there is one, else a new error.
// Null when the environment is being torn down.
napi_value to_js_error(napi_env env, const std::exception_ptr& failure) noexcept;

// Runs `body` and throws its failure in JavaScript.
template <typename Body>
napi_value guard(napi_env env, const Body& body) noexcept {
  try {
    return body();
  } catch (...) {
    if (napi_value error = to_js_error(env, std::current_exception())) napi_throw(env, error);
    return nullptr;
  }
}

}  // namespace vexa::node
