/*
 * Gives PDF values their accessors, their dictionary operations and two measures of size. Names,
 * numbers and booleans are held as the text of a token, which is written by the factories and
 * interpreted each time an accessor asks. A dictionary is a list of entries in which a key may
 * occur twice, and lookup lets the last one win. Both measures come from one recursive walk with
 * different weights.
 */
#include "pdf/reader/object.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/arithmetic.h"
#include "base/number_text.h"
#include "base/text.h"

namespace vexa::pdf {
namespace {

// What the parts of a value count for in a measure of its size.
struct Weights {
  std::uint64_t value;
  std::uint64_t reference;
  std::uint64_t string_byte;
  std::uint64_t token_byte;  // Of a key, too.
};

std::uint64_t weigh(const PdfObject& object, const Weights& weights) {
  // References are counted but not followed, so objects that refer to each other cannot make the
  // walk endless.
  if (object.as_reference() != nullptr) return weights.reference;
  std::uint64_t sum = weights.value;
  const auto add = [&sum](std::uint64_t amount) { sum = saturating_add(sum, amount); };
  if (const Token* token = object.as_token()) {
    add(saturating_mul(token->text.size(), weights.token_byte));
  } else if (const PdfString* string = object.as_string()) {
    add(saturating_mul(string->bytes.size(), weights.string_byte));
  } else if (const Array* array = object.as_array()) {
    for (const PdfObject& element : *array) add(weigh(element, weights));
  } else {
    // Whatever is no reference, token, string or array is taken for a dictionary without a check,
    // so a further kind of value needs its own branch above.
    for (const DictEntry& entry : *object.as_dictionary()) {
      add(saturating_mul(entry.key.size(), weights.token_byte));
      add(weigh(entry.value, weights));
    }
  }
  return sum;
}

bool all_digits(std::string_view text) { return std::ranges::all_of(text, is_ascii_digit); }

// The value of a run of digits. Few enough of them are exact in a double, and need no general conversion.
std::optional<double> whole_number(std::string_view digits) {
  // Any number of 15 digits is below 2 to the power of 53, up to which a double holds every
  // integer exactly.
  constexpr std::size_t exact_digits = 15;
  if (digits.size() > exact_digits) return parse_f64(digits);
  std::uint64_t value = 0;
  for (const char digit : digits) value = value * 10 + (digit - '0');
  return static_cast<double>(value);
}

}  // namespace

// The slash is stored as part of the text, and as_name() relies on it to tell names from other
// tokens.
PdfObject PdfObject::name(std::string_view name) { return Token{std::string("/").append(name)}; }
PdfObject PdfObject::number(double value) { return Token{number_text(value)}; }
PdfObject PdfObject::integer(std::int64_t value) { return Token{std::to_string(value)}; }
PdfObject PdfObject::boolean(bool value) { return Token{value ? "true" : "false"}; }

std::optional<std::string_view> PdfObject::as_name() const {
  const Token* token = as_token();
  if (token == nullptr || !token->text.starts_with('/')) return std::nullopt;
  // The view points into this object's text and must not outlive it.
  return std::string_view(token->text).substr(1);
}

std::optional<bool> PdfObject::as_bool() const {
  if (is_token("true")) return true;
  if (is_token("false")) return false;
  return std::nullopt;
}

std::optional<std::uint64_t> PdfObject::as_unsigned() const {
  const Token* token = as_token();
  return token != nullptr ? parse_integer<std::uint64_t>(token->text) : std::nullopt;
}

std::optional<double> PdfObject::as_f64() const {
  const Token* token = as_token();
  return token != nullptr ? parse_f64(token->text) : std::nullopt;
}

std::optional<double> PdfObject::as_finite() const {
  const std::optional<double> value = as_f64();
  return value && std::isfinite(*value) ? value : std::nullopt;
}

std::optional<double> PdfObject::as_pdf_number() const {
  const Token* token = as_token();
  if (token == nullptr) return std::nullopt;
  std::string_view whole = token->text;
  const bool negative = whole.starts_with('-');
  if (negative || whole.starts_with('+')) whole.remove_prefix(1);
  std::string_view fraction;
  if (const std::size_t point = whole.find('.'); point != std::string_view::npos) {
    fraction = whole.substr(point + 1);
    whole = whole.substr(0, point);
  }
  // Other spellings, such as an exponent or a second point, go to the general parser with their
  // sign still in place.
  if (!all_digits(whole) || !all_digits(fraction)) return parse_f64(token->text);
  // A lone sign or point has no digits and is no number, but one empty side is fine: ".5" and "5."
  // both pass.
  if (whole.empty() && fraction.empty()) return std::nullopt;

  std::optional<double> value = whole_number(whole);
  if (!value) return std::nullopt;
  double place = 0.1;
  // "-12.25" is built as 12 + 2 * 0.1 + 5 * 0.01, and the sign comes last so that both parts count
  // in the same direction.
  for (const char digit : fraction) {
    *value += (digit - '0') * place;
    place *= 0.1;
  }
  return negative ? -*value : *value;
}

std::optional<Rect> PdfObject::as_rectangle() const {
  const Array* array = as_array();
  if (array == nullptr || array->size() != 4) return std::nullopt;
  std::array<double, 4> numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // References are not resolved here, so an indirect element gives nothing. resolve_rectangle
    // handles those.
    const std::optional<double> number = (*array)[i].as_finite();
    if (!number) return std::nullopt;
    numbers[i] = *number;
  }
  return Rect{numbers[0], numbers[1], numbers[2], numbers[3]};
}

const PdfObject* PdfObject::find(std::string_view key) const {
  const Dictionary* dictionary = as_dictionary();
  return dictionary != nullptr ? dictionary_get(*dictionary, key) : nullptr;
}

PdfObject* PdfObject::find(std::string_view key) {
  // Removes only the const that as_const added for the shared lookup.
  return const_cast<PdfObject*>(std::as_const(*this).find(key));
}

const PdfObject& PdfObject::get(std::string_view key) const {
  const PdfObject* value = find(key);
  return value != nullptr ? *value : null_object();
}

bool PdfObject::operator==(const PdfObject& other) const { return value_ == other.value_; }

const PdfObject& null_object() {
  static const PdfObject null;
  return null;
}

const PdfObject* dictionary_get(const Dictionary& dictionary, std::string_view key) {
  // Searched from the back so that the last of several equal keys is found.
  for (auto entry = dictionary.rbegin(); entry != dictionary.rend(); ++entry) {
    if (entry->key == key) return &entry->value;
  }
  return nullptr;
}

void dictionary_set(Dictionary& dictionary, std::string_view key, PdfObject value) {
  // Overwrites the entry that a lookup would find. Earlier duplicates stay, hidden behind it.
  if (const PdfObject* old = dictionary_get(dictionary, key)) {
    *const_cast<PdfObject*>(old) = std::move(value);
  } else {
    dictionary.push_back({std::string(key), std::move(value)});
  }
}

void dictionary_remove(Dictionary& dictionary, std::string_view key) {
  // Removes all duplicates, since an earlier one would otherwise come to light.
  std::erase_if(dictionary, [key](const DictEntry& entry) { return entry.key == key; });
}

void dictionary_set_length(Dictionary& dictionary, std::uint64_t length) {
  // The place of the first "Length", or the end if there is none. It stays right after the removal
  // because nothing before it is removed.
  const auto position = std::ranges::find(dictionary, "Length", &DictEntry::key) - dictionary.begin();
  dictionary_remove(dictionary, "Length");
  dictionary.insert(dictionary.begin() + position, {"Length", Token{std::to_string(length)}});
}

std::optional<std::vector<ObjectId>> array_reference_ids(const Array& array) {
  std::vector<ObjectId> ids;
  for (const PdfObject& element : array) {
    // A single direct element rules out the whole array, while an empty array gives an empty list.
    if (element.as_reference() == nullptr) return std::nullopt;
    ids.push_back(*element.as_reference());
  }
  return ids;
}

std::uint64_t object_memory_cost(const PdfObject& object) {
  return weigh(object, {.value = 256, .reference = 320, .string_byte = 16, .token_byte = 8});
}

// A dictionary with the one entry /Length 12 measures 32 + 6 + (32 + 2) = 72. By
// object_memory_cost it is 256 + 48 + (256 + 16) = 576.
std::uint64_t object_byte_size(const PdfObject& object) {
  return weigh(object, {.value = 32, .reference = 32, .string_byte = 1, .token_byte = 1});
}

}  // namespace vexa::pdf
