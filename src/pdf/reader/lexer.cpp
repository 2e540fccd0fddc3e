/*
 * Splits PDF bytes into tokens by moving a cursor over them. Reading a token means skipping white
 * space and comments, then running up to the next white space or delimiter. Tokens are views of
 * the data, so they last only as long as the bytes do.
 */
#include "pdf/reader/lexer.h"

#include <array>

#include "base/number_text.h"

namespace vexa::pdf {
namespace {

// Filled at compile time, so that scanning a token costs one lookup per byte.
constexpr auto token_enders = [] {
  std::array<bool, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c) table[c] = ends_pdf_token(static_cast<std::uint8_t>(c));
  return table;
}();

}  // namespace

void PdfLexer::skip_whitespace_and_comments() {
  std::size_t at = position_;
  while (at < data_.size()) {
    if (is_pdf_whitespace(data_[at])) {
      ++at;
    } else if (data_[at] == '%') {
      while (at < data_.size() && data_[at] != '\r' && data_[at] != '\n') ++at;
    } else {
      break;
    }
  }
  position_ = at;
}

std::optional<std::string_view> PdfLexer::next_token() {
  skip_whitespace_and_comments();
  const std::size_t start = position_;
  std::size_t end = start;
  // The slash is itself a delimiter and has to be stepped over first. "/Type/Page" thus gives
  // "/Type" and then "/Page".
  if (end < data_.size() && data_[end] == '/') ++end;
  while (end < data_.size() && !token_enders[data_[end]]) ++end;
  if (end == start) return std::nullopt;
  position_ = end;
  return as_text(data_.subspan(start, end - start));
}

std::optional<std::uint64_t> PdfLexer::next_unsigned() {
  const std::optional<std::string_view> token = next_token();
  return token ? parse_integer<std::uint64_t>(*token) : std::nullopt;
}

bool PdfLexer::accept_keyword(std::string_view keyword) {
  skip_whitespace_and_comments();
  if (!starts_with(keyword)) return false;
  const std::size_t end = position_ + keyword.size();
  // Keeps a keyword from matching the start of a longer token, such as "obj" in "objects".
  if (end < data_.size() && !token_enders[data_[end]]) return false;
  position_ = end;
  return true;
}

std::optional<ObjectId> PdfLexer::read_object_header() {
  const std::optional<std::uint64_t> number = next_unsigned();
  if (!number) return std::nullopt;
  const std::optional<std::uint64_t> generation = next_unsigned();
  if (!generation || !accept_keyword("obj")) return std::nullopt;
  return ObjectId{*number, *generation};
}

}  // namespace vexa::pdf
