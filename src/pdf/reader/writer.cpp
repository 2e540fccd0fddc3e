/*
 * Turns a value back into PDF text by recursion: write_object() picks the form for the kind of
 * value, and the array and dictionary writers call it again, one level deeper, for what they hold.
 * All append to the same buffer, and the first failure ends the whole call.
 */
#include "pdf/reader/writer.h"

#include <algorithm>
#include <array>

#include "base/large_buffer.h"
#include "base/number_text.h"

namespace vexa::pdf {
namespace {

constexpr int max_depth = 128;

// For each byte of a literal string, what follows the backslash; 0 for one that stands for itself.
constexpr std::array<std::uint8_t, 256> escapes = [] {
  std::array<std::uint8_t, 256> table{};
  table['\t'] = 't';
  table['\n'] = 'n';
  // Unescaped, a carriage return in a literal string reads back as a line feed, so this entry
  // keeps the byte.
  table['\r'] = 'r';
  for (const std::uint8_t byte : {'(', ')', '\\'}) table[byte] = byte;
  return table;
}();

Status write_array(const Array& array, Bytes& output, int depth) {
  append(output, "[ ");
  for (const PdfObject& element : array) {
    TRY(write_object(element, output, depth + 1));
    output.push_back(' ');
  }
  output.push_back(']');
  return {};
}

Status write_dictionary(const Dictionary& dictionary, Bytes& output, int depth) {
  append(output, "<<\n");
  for (const DictEntry& entry : dictionary) {
    output.push_back('/');
    append(output, entry.key);
    output.push_back(' ');
    TRY(write_object(entry.value, output, depth + 1));
    output.push_back('\n');
  }
  append(output, ">>");
  return {};
}

}  // namespace

Status write_object(const PdfObject& object, Bytes& output, int depth) {
  // The outermost value has depth 0, so a value inside 128 containers still passes and one inside
  // 129 fails.
  if (depth > max_depth) return fail("PDF value nested too deeply");
  if (const Array* array = object.as_array()) return write_array(*array, output, depth);
  if (const Dictionary* dictionary = object.as_dictionary())
    return write_dictionary(*dictionary, output, depth);
  if (const Token* token = object.as_token()) {
    append(output, token->text);
  } else if (const ObjectId* id = object.as_reference()) {
    append(output, fmt::format("{} {} R", id->number, id->generation));
  } else if (const PdfString& string = *object.as_string(); string.hex_form) {
    append(output, fmt::format("<{}>", hex_encode_upper(string.bytes)));
  } else {
    write_literal_string(string.bytes, output);
  }
  return {};
}

void write_literal_string(ByteView bytes, Bytes& output) {
  // Growing step by step would copy a very long string many times, and nothing can stop this call.
  if (const std::size_t needed = output.size() + bytes.size(); needed > output.capacity()) {
    // Twice the need leaves room for backslashes: with 100 bytes written and 900 to add, 2000 are
    // asked for, and 900 escapes with both parentheses take the output to 1902.
    reserve_large(output, 2 * needed);
  }
  output.push_back('(');
  while (true) {
    const auto special = std::ranges::find_if(bytes, [](std::uint8_t byte) { return escapes[byte] != 0; });
    output.insert(output.end(), bytes.begin(), special);
    if (special == bytes.end()) break;
    output.push_back('\\');
    output.push_back(escapes[*special]);
    // Goes on after the escaped byte: a(b is written as a, then \( and then b.
    bytes = ByteView(special + 1, bytes.end());
  }
  output.push_back(')');
}

}  // namespace vexa::pdf
