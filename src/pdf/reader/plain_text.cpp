/*
 * Text is recovered by following the vertical position alone. The loop parses one object after
 * another and hands each operator, with the object just before it, to a collector that lives for
 * the whole stream. Moves merely mark a break as pending, and the next string shown decides which
 * break is written.
 */
#include "pdf/reader/plain_text.h"

#include <cmath>

#include "pdf/reader/inline_image.h"
#include "pdf/reader/parser.h"
#include "pdf/reader/text_string.h"

namespace vexa::pdf {
namespace {

// A drop of more than this many times the font size begins a paragraph.
constexpr double paragraph_gap = 1.9;

class TextCollector {
 public:
  // Only the last operand matters: of a position, it is the vertical part.
  Status apply(std::string_view op, const PdfObject& operand) {
    // Called only by operators that need a number, so a wrong operand of any other operator does
    // not fail the stream.
    const auto number = [&operand] { return required(operand.as_f64(), invalid_content_stream); };
    if (op == "BT") {
      inside_text_ = true;
      move_to(0);
    } else if (op == "ET") {
      inside_text_ = false;
    } else if (op == "T*") {
      move_to(y_ - leading_);
    } else if (op == "Tm") {
      move_to(TRY(number()));
    } else if (op == "Td") {
      move_to(y_ + TRY(number()));
    } else if (op == "TD") {
      // An operand of -14 sets the leading to 14, and the next line then lowers y_ by 14.
      leading_ = -TRY(number());
      move_to(y_ - leading_);
    } else if (op == "TL") {
      leading_ = TRY(number());
    } else if (op == "Tf") {
      font_size_ = std::abs(TRY(number()));
    } else if (inside_text_ && (op == "Tj" || op == "TJ")) {
      show(operand);
    } else if (inside_text_ && (op == "'" || op == "\"")) {
      move_to(y_ - leading_);
      show(operand);
    }
    return {};
  }

  std::string take() && { return std::move(text_); }

 private:
  void move_to(double y) {
    // A purely horizontal move also ends the line, since y_ is not compared with its old value.
    y_ = y;
    line_pending_ = true;
  }

  void show(const PdfObject& operand) {
    // After text of size 12 the threshold is 22.8: a drop of 14 gives one line break, a drop of 24
    // gives two. A move upwards gives a negative drop and so one break. Nothing is written before
    // the first text.
    if (line_pending_ && !text_.empty())
      text_ += shown_y_ - y_ > paragraph_gap * shown_font_size_ ? "\n\n" : "\n";
    append_string(operand);
    // Numbers between the strings of a TJ array are skipped, because append_string ignores what is
    // not a string.
    if (const Array* array = operand.as_array()) {
      for (const PdfObject& element : *array) append_string(element);
    }
    shown_y_ = y_;
    shown_font_size_ = font_size_;
    line_pending_ = false;
  }

  void append_string(const PdfObject& value) {
    if (const PdfString* string = value.as_string()) text_ += decode_utf16be_or_winansi(string->bytes);
  }

  std::string text_;
  bool inside_text_ = false;
  bool line_pending_ = false;
  double y_ = 0;
  double leading_ = 0;
  double font_size_ = 12;
  double shown_y_ = 0;
  double shown_font_size_ = 0;
};

}  // namespace

Result<std::string> extract_plain_text(ByteView content, PdfBudget& budget) {
  TextCollector collector;
  PdfObject previous;
  PdfLexer lexer(content);
  for (lexer.skip_whitespace_and_comments(); !lexer.at_end(); lexer.skip_whitespace_and_comments()) {
    PdfObject object = TRY(parse_object(lexer, budget));
    if (object.is_token("BI")) {
      // The lexer must get past the image data here, or the loop would parse its bytes as objects.
      TRY(read_inline_image(lexer, budget));
    } else if (const Token* token = object.as_token()) {
      TRY(collector.apply(token->text, previous));
    }
    previous = std::move(object);
  }
  return std::move(collector).take();
}

}  // namespace vexa::pdf
