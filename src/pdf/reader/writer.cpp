#include "pdf/reader/writer.h"

#include "base/large_buffer.h"
#include "base/number_text.h"

namespace vexa::pdf {
namespace {

constexpr int max_depth = 128;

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
    reserve_large(output, 2 * needed);
  }
  output.push_back('(');
  for (const std::uint8_t byte : bytes) {
    switch (byte) {
      case '\t': append(output, "\\t"); break;
      case '\n': append(output, "\\n"); break;
      case '\r': append(output, "\\r"); break;
      case '(':
      case ')':
      case '\\': output.push_back('\\'); [[fallthrough]];
      default: output.push_back(byte);
    }
  }
  output.push_back(')');
}

}  // namespace vexa::pdf
