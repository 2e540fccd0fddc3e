/*
 * Gives JavaScript a class whose objects each own one native cancellation flag. The constructor
 * puts the flag on the heap, wraps its pointer in the new object and tags that object. Later uses,
 * the `cancel` method and native code that takes the object as an argument, go through one helper
 * that checks the tag before it follows the pointer.
 */
#include "node/cancellation.h"

#include "node/from_js.h"

namespace vexa::node {
namespace {

// Any module can wrap a pointer in an object; the tag says that it is ours. Its own address makes it differ
// between two copies of this module in one process.
const napi_type_tag& cancellation_tag() {
  static const napi_type_tag tag{0x8C1F4D0B6E2A47F3, reinterpret_cast<std::uintptr_t>(&tag)};
  return tag;
}

// The tag has to be checked before the unwrap, because napi_unwrap hands out whatever pointer
// another module wrapped and the cast below would then misread it. A primitive skips the tag
// query, leaves `is_ours` false and fails with the same text as a foreign object. The caller gets
// its own copy of the flag.
ocr::CancelFlag flag_of(napi_env env, napi_value value, std::string_view failure) {
  bool is_ours = false;
  if (is_object(env, value))
    check(napi_check_object_type_tag(env, value, &cancellation_tag(), &is_ours), failure);
  check(is_ours ? napi_ok : napi_invalid_arg, failure);
  void* flag = nullptr;
  check(napi_unwrap(env, value, &flag), failure);
  return *static_cast<ocr::CancelFlag*>(flag);
}

napi_value receiver_of(napi_env env, napi_callback_info call) {
  napi_value receiver = nullptr;
  check(napi_get_cb_info(env, call, nullptr, nullptr, &receiver, nullptr), call_setup_failed);
  return receiver;
}

napi_value construct(napi_env env, napi_callback_info call) {
  return guard(env, [&] {
    napi_value new_target = nullptr;
    check(napi_get_new_target(env, call, &new_target), call_setup_failed);
    // The host reports a null new.target when the function is called without `new`.
    if (new_target == nullptr) throw HostError{napi_invalid_arg, "Cancellation must be called with `new`"};

    constexpr std::string_view failure = "Failed to initialize class `constructor`";
    napi_value receiver = receiver_of(env, call);
    auto flag = std::make_unique<ocr::CancelFlag>(std::make_shared<CancellationToken>());
    const auto finalize = [](napi_env, void* data, void*) { delete static_cast<ocr::CancelFlag*>(data); };
    check(napi_wrap(env, receiver, flag.get(), finalize, nullptr, nullptr), failure);
    // Ownership moves only once the wrap has succeeded. Until then a throw frees the flag through
    // the unique_ptr; afterwards the finalizer deletes it, also when the tagging below fails, so
    // keeping it here as well would free it twice.
    std::ignore = flag.release();
    check(napi_type_tag_object(env, receiver, &cancellation_tag()), failure);
    return receiver;
  });
}

napi_value cancel(napi_env env, napi_callback_info call) {
  return guard(env, [&]() -> napi_value {
    flag_of(env, receiver_of(env, call),
            "Failed to unwrap exclusive reference of `Cancellation` type from napi value")
        ->cancel();
    // A null napi_value reaches JavaScript as undefined.
    return nullptr;
  });
}

}  // namespace

void register_cancellation_class(napi_env env, napi_value exports) {
  constexpr std::string_view failure = "Failed to register class `Cancellation`";
  napi_value constructor = nullptr;
  check(
      napi_define_class(env, "Cancellation", NAPI_AUTO_LENGTH, construct, nullptr, 0, nullptr, &constructor),
      failure);

  // A method given to napi_define_class would answer a foreign receiver with the host's "Illegal invocation".
  napi_value prototype = nullptr;
  // `value` is still empty here and is filled by napi_create_function, so the definition on the
  // prototype must come after it.
  napi_property_descriptor method{.utf8name = "cancel", .attributes = napi_default_jsproperty};
  check(napi_create_function(env, method.utf8name, NAPI_AUTO_LENGTH, cancel, nullptr, &method.value),
        failure);
  check(napi_get_named_property(env, constructor, "prototype", &prototype), failure);
  check(napi_define_properties(env, prototype, 1, &method), failure);
  check(napi_set_named_property(env, exports, "Cancellation", constructor), failure);
}

ocr::CancelFlag unwrap_cancellation(napi_env env, napi_value value) {
  return flag_of(env, value, "Failed to recover `Cancellation` type from napi value");
}

}  // namespace vexa::node
