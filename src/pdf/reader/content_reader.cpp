/*
 * Splits a content stream into operations by collecting operands until an operator token ends
 * them. The lexer keeps its place between calls.
 */
#include "pdf/reader/content_reader.h"

#include "pdf/reader/parser.h"

namespace vexa::pdf {
namespace {

constexpr std::size_t max_operands = 64;

bool is_operator(const PdfObject& object) {
  return object.as_token() != nullptr && !object.as_name() && !object.as_f64();
}

}  // namespace

Result<std::optional<ContentOperation>> ContentReader::next() {
  ContentOperation operation;
  for (lexer_.skip_whitespace_and_comments(); !lexer_.at_end(); lexer_.skip_whitespace_and_comments()) {
    PdfObject object = TRY(parse_object(lexer_, budget_));
    if (is_operator(object)) {
      operation.name = object.as_token()->text;
      // The image follows BI in the same bytes, so it must be consumed now, or the next call would
      // parse it as operands.
      if (operation.name == "BI") operation.image = TRY(read_inline_image(lexer_, budget_));
      return std::optional(std::move(operation));
    }
    // Tested before the push, so 64 operands fit and the 65th fails.
    if (operation.operands.size() == max_operands) return fail("too many operands");
    operation.operands.push_back(std::move(object));
  }
  return std::optional<ContentOperation>();
}

}  // namespace vexa::pdf
