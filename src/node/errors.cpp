/*
 * Turns native failures into JavaScript errors. `check` raises a HostError for a failed host call,
 * `guard` catches whatever leaves a callback, and `to_js_error` picks the value to throw: the
 * exception already pending in the host, or a new error whose `code` is looked up by status.
 */
#include "node/errors.h"

#include <iterator>
#include <new>

namespace vexa::node {
namespace {

// In the order of napi_status.
constexpr std::string_view status_names[] = {
    "Ok",
    "InvalidArg",
    "ObjectExpected",
    "StringExpected",
    "NameExpected",
    "FunctionExpected",
    "NumberExpected",
    "BooleanExpected",
    "ArrayExpected",
    "GenericFailure",
    "PendingException",
    "Cancelled",
    "EscapeCalledTwice",
    "HandleScopeMismatch",
    "CallbackScopeMismatch",
    "QueueFull",
    "Closing",
    "BigintExpected",
    "DateExpected",
    "ArrayBufferExpected",
    "DetachableArraybufferExpected",
    "WouldDeadlock",
    "NoExternalBuffersAllowed",
};

// The status is the index into the names: napi_invalid_arg is 1 and gives "InvalidArg", while a
// status past the table gives "Unknown". The result is null if the host cannot create one of the
// parts.
napi_value new_error(napi_env env, napi_status status, std::string_view message) {
  const auto index = static_cast<std::size_t>(status);
  const std::string_view name = index < std::size(status_names) ? status_names[index] : "Unknown";
  // Reading a property of null is a TypeError in JavaScript too.
  const auto create = status == napi_object_expected ? napi_create_type_error : napi_create_error;
  napi_value code = nullptr;
  napi_value text = nullptr;
  napi_value error = nullptr;
  if (napi_create_string_utf8(env, name.data(), name.size(), &code) != napi_ok ||
      napi_create_string_utf8(env, message.data(), message.size(), &text) != napi_ok ||
      create(env, code, text, &error) != napi_ok) {
    return nullptr;
  }
  // A cancellation carries its message as `name` too. The status is ignored, since the error can
  // be thrown without it.
  if (status == napi_cancelled) napi_set_named_property(env, error, "name", text);
  return error;
}

}  // namespace

// Copies the text, because callers may pass a view of a temporary formatted string.
void check(napi_status status, std::string_view failure) {
  if (status != napi_ok) throw HostError{status, std::string(failure)};
}

napi_value to_js_error(napi_env env, const std::exception_ptr& failure) noexcept {
  bool is_pending = false;
  // This comes first because a getter that throws makes the host call fail as well, and the caller
  // should see the getter's own exception.
  if (napi_is_exception_pending(env, &is_pending) == napi_ok && is_pending) {
    napi_value pending = nullptr;
    napi_get_and_clear_last_exception(env, &pending);
    return pending;
  }
  // Rethrowing sorts the failure by type. std::bad_alloc derives from std::exception, so its
  // handler must stand before the general one.
  try {
    std::rethrow_exception(failure);
  } catch (const HostError& error) {
    return new_error(env, error.status, error.message);
  } catch (const std::bad_alloc&) {
    return new_error(env, napi_generic_failure, "Out of memory");
  } catch (const std::exception& error) {
    return new_error(env, napi_generic_failure, error.what());
  } catch (...) {
    return new_error(env, napi_generic_failure, "Unknown failure");
  }
}

}  // namespace vexa::node
