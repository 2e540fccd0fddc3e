// PDF values (ISO 32000-1, 7.3). A value owns all its bytes, so it may outlive the text it was parsed from.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "base/geometry.h"

namespace vexa::pdf {

struct ObjectId {
  std::uint64_t number = 0;
  std::uint64_t generation = 0;

  auto operator<=>(const ObjectId&) const = default;  // NOLINT(modernize-use-nullptr)
};

// A number, a name with its "/", or a keyword, exactly as it stood in the source.
struct Token {
  std::string text;

  bool operator==(const Token&) const = default;
};

struct PdfString {
  Bytes bytes;
  bool hex_form = false;  // Written between angle brackets.

  bool operator==(const PdfString&) const = default;
};

class PdfObject;
struct DictEntry;
using Array = std::vector<PdfObject>;
using Dictionary = std::vector<DictEntry>;  // In source order. Of duplicate keys the last one counts.

// There is no stream kind: a stream is its dictionary, and the document finds its data by its ObjectId.
class PdfObject {
 public:
  PdfObject();
  PdfObject(Token token);
  PdfObject(PdfString string);
  PdfObject(ObjectId reference);
  PdfObject(Array array);
  PdfObject(Dictionary dictionary);

  // Names are given and returned without their "/"; "#" escapes are left as they stand.
  static PdfObject name(std::string_view name);
  static PdfObject number(double value);  // As number_text writes it.
  static PdfObject integer(std::int64_t value);
  static PdfObject boolean(bool value);

  // Each is null, or nothing, for a value of another kind.
  const Token* as_token() const { return std::get_if<Token>(&value_); }
  const PdfString* as_string() const { return std::get_if<PdfString>(&value_); }
  const ObjectId* as_reference() const { return std::get_if<ObjectId>(&value_); }
  const Array* as_array() const { return std::get_if<Array>(&value_); }
  const Dictionary* as_dictionary() const { return std::get_if<Dictionary>(&value_); }
  PdfString* as_string() { return std::get_if<PdfString>(&value_); }
  Array* as_array() { return std::get_if<Array>(&value_); }
  Dictionary* as_dictionary() { return std::get_if<Dictionary>(&value_); }
  std::optional<std::string_view> as_name() const;
  std::optional<bool> as_bool() const;
  std::optional<std::uint64_t> as_unsigned() const;

  // The general decimal reading of parse_f64, which may give an infinity or NaN.
  std::optional<double> as_f64() const;
  std::optional<double> as_finite() const;

  // The reading of content-stream operands, which sums a fraction digit by digit.
  std::optional<double> as_pdf_number() const;

  // Exactly four direct, finite numbers, in the array's order.
  std::optional<Rect> as_rectangle() const;

  bool is_token(std::string_view text) const { return as_token() != nullptr && as_token()->text == text; }
  bool is_name(std::string_view name) const { return as_name() == name; }
  bool is_null() const { return is_token("null"); }

  // The value under a key; null when there is none or this is no dictionary.
  const PdfObject* find(std::string_view key) const;
  PdfObject* find(std::string_view key);

  // As find(), but the null object stands for a missing value: `font.get("Subtype").is_name("Type0")`.
  const PdfObject& get(std::string_view key) const;

  bool operator==(const PdfObject& other) const;

 private:
  std::variant<Token, PdfString, ObjectId, Array, Dictionary> value_;
};

struct DictEntry {
  std::string key;  // Without its "/".
  PdfObject value;

  bool operator==(const DictEntry&) const = default;
};

// These need a complete DictEntry.
inline PdfObject::PdfObject() : value_(Token{"null"}) {}
inline PdfObject::PdfObject(Token token) : value_(std::move(token)) {}
inline PdfObject::PdfObject(PdfString string) : value_(std::move(string)) {}
inline PdfObject::PdfObject(ObjectId reference) : value_(reference) {}
inline PdfObject::PdfObject(Array array) : value_(std::move(array)) {}
inline PdfObject::PdfObject(Dictionary dictionary) : value_(std::move(dictionary)) {}

// For functions that return a reference and have no value to give.
const PdfObject& null_object();

const PdfObject* dictionary_get(const Dictionary& dictionary, std::string_view key);

// Replaces the value that dictionary_get would give, or appends an entry.
void dictionary_set(Dictionary& dictionary, std::string_view key, PdfObject value);

// Removes every entry with the key.
void dictionary_remove(Dictionary& dictionary, std::string_view key);

// Leaves exactly one /Length entry.
void dictionary_set_length(Dictionary& dictionary, std::uint64_t length);

// Nothing unless every element is a reference.
std::optional<std::vector<ObjectId>> array_reference_ids(const Array& array);

// What a kept copy is charged to working memory, and to a byte allowance. Both saturate.
std::uint64_t object_memory_cost(const PdfObject& object);
std::uint64_t object_byte_size(const PdfObject& object);

}  // namespace vexa::pdf
