/*
 * Converts JavaScript values to native ones, with one `from_js` overload for each target type, so
 * that the type of a field selects its conversion. The integer overloads all pass through the
 * 32-bit one, which holds the range check; the narrower ones then check again and the 64-bit one
 * merely widens. A byte array is handled differently: its type is checked at construction, but its
 * memory is looked up only when `view` is called.
 */
#include "node/from_js.h"

#include <iterator>
#include <limits>

#include "base/arithmetic.h"

namespace vexa::node {
namespace {

// In the order of napi_valuetype and napi_typedarray_type.
constexpr std::string_view type_names[] = {"Undefined", "Null",   "Boolean",  "Number",   "String",
                                           "Symbol",    "Object", "Function", "External", "BigInt"};
// The names lack their suffix, which the message adds: a Float32Array has index 7, so "Float32" is
// reported as "Float32Array".
constexpr std::string_view element_names[] = {"Int8",    "Uint8",    "Uint8Clamped", "Int16",
                                              "Uint16",  "Int32",    "Uint32",       "Float32",
                                              "Float64", "BigInt64", "BigUint64"};

// The bounds check covers a type that the host knows and these tables do not.
std::string_view name_in(std::span<const std::string_view> names, std::size_t index) {
  return index < names.size() ? names[index] : "Unknown";
}

// Asks for the actual type only after a failure, and keeps the host's status, which becomes the
// error's `code`.
void check_type(napi_env env, napi_status status, napi_value value, std::string_view expected) {
  if (status == napi_ok) return;
  throw HostError{status,
                  fmt::format("Expected {}, got {}", expected, name_in(type_names, type_of(env, value)))};
}

// As JavaScript writes it: "-1", "NaN", "Infinity", "1e+300". No code of the caller runs for a primitive.
std::string text_of(napi_env env, napi_value value) {
  napi_value text = nullptr;
  check(napi_coerce_to_string(env, value, &text), "Failed to convert a value to a string");
  std::string result;
  from_js(env, text, result);
  return result;
}

napi_status get_element_type(napi_env env, napi_value value, napi_typedarray_type& type) {
  return napi_get_typedarray_info(env, value, &type, nullptr, nullptr, nullptr, nullptr);
}

// For a std::uint8_t, 300 passes the 32-bit range check but does not fit the narrow type, so it
// fails with `failure` instead of wrapping to 44.
template <typename Narrow>
Narrow narrow_from_js(napi_env env, napi_value value, std::string_view failure) {
  std::uint32_t wide = 0;
  from_js(env, value, wide);
  return value_of(required(checked_cast<Narrow>(wide), failure));
}

}  // namespace

napi_valuetype type_of(napi_env env, napi_value value) {
  napi_valuetype type = napi_undefined;
  check(napi_typeof(env, value, &type), "Failed to get the type of a value");
  return type;
}

// Functions count because they can hold properties like other objects. Null has a napi_valuetype
// of its own and is refused.
bool is_object(napi_env env, napi_value value) {
  const napi_valuetype type = type_of(env, value);
  return type == napi_object || type == napi_function;
}

bool is_array(napi_env env, napi_value value) {
  bool result = false;
  return napi_is_array(env, value, &result) == napi_ok && result;
}

// Keeps only the handle, which is valid during the current call, so a ByteArray must not outlive
// it. A Node.js Buffer passes, being a Uint8Array; a Uint8ClampedArray does not.
ByteArray::ByteArray(napi_env env, napi_value value) : env_(env), value_(value) {
  napi_typedarray_type type = napi_uint8_array;
  check_type(env, get_element_type(env, value, type), value, "Uint8Array");
  if (type != napi_uint8_array) {
    throw HostError{napi_invalid_arg,
                    fmt::format("Expected Uint8Array, got {}Array", name_in(element_names, type))};
  }
}

// Tests without throwing: a value that is no typed array fails the host call and gives false.
bool ByteArray::accepts(napi_env env, napi_value value) {
  napi_typedarray_type type = napi_int8_array;
  return get_element_type(env, value, type) == napi_ok && type == napi_uint8_array;
}

ByteView ByteArray::view() const {
  std::size_t length = 0;
  void* data = nullptr;
  check(napi_get_typedarray_info(env_, value_, nullptr, &length, &data, nullptr, nullptr),
        "Failed to get the bytes of a Uint8Array");
  // The host may report a null pointer for an empty or detached buffer, which becomes an empty
  // view.
  return data == nullptr ? ByteView() : ByteView(static_cast<const std::uint8_t*>(data), length);
}

void from_js(napi_env env, napi_value value, bool& result) {
  check_type(env, napi_get_value_bool(env, value, &result), value, "Boolean");
}

void from_js(napi_env env, napi_value value, std::uint8_t& result) {
  result = narrow_from_js<std::uint8_t>(env, value, "Failed to convert u32 to u8");
}

void from_js(napi_env env, napi_value value, std::uint16_t& result) {
  result = narrow_from_js<std::uint16_t>(env, value, "Failed to convert u32 to u16");
}

// The host's own conversion would take the number modulo 2^32, and so turn -1 or 2^33 into a limit that is no
// limit at all: refuse what it would wrap.
void from_js(napi_env env, napi_value value, std::uint32_t& result) {
  double number = 0;
  check_type(env, napi_get_value_double(env, value, &number), value, "Number");
  constexpr auto largest = std::numeric_limits<std::uint32_t>::max();
  // Written as a negated condition so that NaN, for which both comparisons are false, is refused
  // too. A fraction inside the range passes, and 2.9 becomes 2.
  if (!(number >= 0 && number <= largest)) {
    throw HostError{napi_generic_failure,
                    fmt::format("Expected a Number from 0 to {}, got {}", largest, text_of(env, value))};
  }
  result = saturating_cast<std::uint32_t>(number);
}

// The 32-bit range applies here as well: 4294967295 is the largest value accepted, although the
// field could hold more.
void from_js(napi_env env, napi_value value, std::uint64_t& result) {
  std::uint32_t narrow = 0;
  from_js(env, value, narrow);
  result = narrow;
}

// Takes any Number, negative ones and NaN included, so no range is enforced at this point.
void from_js(napi_env env, napi_value value, float& result) {
  double wide = 0;
  check_type(env, napi_get_value_double(env, value, &wide), value, "Number");
  result = static_cast<float>(wide);
}

void from_js(napi_env env, napi_value value, std::string& result) {
  std::size_t length = 0;
  // The first call has no buffer and only yields the length in bytes, without the terminator. The
  // second needs room for length + 1, or the host would cut the last byte to fit its terminator:
  // "abc" has length 3 and is read with 4. The extra byte lands on the string's own terminator.
  check_type(env, napi_get_value_string_utf8(env, value, nullptr, 0, &length), value, "String");
  result.resize(length);
  check_type(env, napi_get_value_string_utf8(env, value, result.data(), length + 1, nullptr), value,
             "String");
}

// Appends to what `result` already holds, and stops at the first element that fails to convert.
void from_js(napi_env env, napi_value value, std::vector<std::string>& result) {
  for_each_element(env, value, [&](napi_value element) { from_js(env, element, result.emplace_back()); });
}

OptionObject::OptionObject(napi_env env, napi_value object, std::string_view name)
    : env_(env), object_(object), name_(name) {
  // This status makes the error a TypeError in JavaScript. `name_` is only a view, so the name
  // must outlive this object; a literal does.
  if (!is_object(env, object)) throw HostError{napi_object_expected, "Failed to get property"};
}

}  // namespace vexa::node
