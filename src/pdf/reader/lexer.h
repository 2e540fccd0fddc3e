// The lexical conventions of ISO 32000-1, 7.2.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/bytes.h"
#include "pdf/reader/object.h"

namespace vexa::pdf {

constexpr bool is_pdf_whitespace(std::uint8_t c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// White space or a delimiter.
constexpr bool ends_pdf_token(std::uint8_t c) {
  return is_pdf_whitespace(c) || c == '/' || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' ||
         c == ']' || c == '{' || c == '}' || c == '%';
}

// A cursor over borrowed bytes. Copy it to look ahead.
class PdfLexer {
 public:
  // Here and in advance(), a position past the end is the end.
  explicit PdfLexer(ByteView data, std::uint64_t position = 0)
      : data_(data), position_(std::min<std::uint64_t>(position, data.size())) {}

  std::size_t position() const { return position_; }
  bool at_end() const { return position_ == data_.size(); }
  ByteView rest() const { return data_.subspan(position_); }
  bool starts_with(std::string_view text) const { return as_text(rest()).starts_with(text); }
  void advance(std::uint64_t count) { position_ += std::min<std::uint64_t>(count, data_.size() - position_); }

  void skip_whitespace_and_comments();

  // The next number, keyword or name (with its "/"). Nothing at the end, or before any other delimiter.
  std::optional<std::string_view> next_token();

  // The next token, if it is an unsigned integer. It is consumed either way.
  std::optional<std::uint64_t> next_unsigned();

  // Whether the next token is `keyword`. If not, only the white space and comments before it are consumed.
  bool accept_keyword(std::string_view keyword);

  // Reads "12 0 obj". What was read stays consumed when that fails.
  std::optional<ObjectId> read_object_header();

 private:
  ByteView data_;
  std::size_t position_;
};

}  // namespace vexa::pdf
