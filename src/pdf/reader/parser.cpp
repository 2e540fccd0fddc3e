/*
 * Parses one PDF value by recursive descent, choosing the kind by its first character. Containers
 * call value() again for their contents, one level deeper. Strings are first measured, then
 * charged to the budget, and only then decoded into bytes of their own. The lexer also moves over
 * text that turns out to be bad, because parse_object and its callers measure work by how far it
 * moved.
 */
#include "pdf/reader/parser.h"

#include "base/number_text.h"

namespace vexa::pdf {
namespace {

// Bounds the recursion. The outermost value has depth 0, so a value inside 64 containers is
// accepted and one inside 65 fails.
constexpr int max_depth = 64;

// The fixed charge of a step covers a value with a key and a token of up to this length.
constexpr std::size_t short_token_length = 64;

// The position of the ")" that closes a literal string whose "(" stood just before `text`.
std::optional<std::size_t> find_literal_end(std::string_view text) {
  // Starts at 1 for the parenthesis already consumed. In "a(b)c)" the count rises to 2, falls to 1
  // at index 3 and reaches 0 at index 5, the result.
  std::size_t open = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      // The character after a backslash is passed unseen, so an escaped parenthesis does not
      // count.
      ++i;
    } else if (text[i] == '(') {
      ++open;
    } else if (text[i] == ')' && --open == 0) {
      return i;
    }
  }
  return std::nullopt;
}

// Consumes CR, LF or both.
bool take_line_end(std::string_view& text) {
  // The pair is tested first so that CR LF counts as one line end. The comparisons give a length
  // of 1 or 0.
  const std::size_t length = text.starts_with("\r\n") ? 2 : text.starts_with('\r') || text.starts_with('\n');
  text.remove_prefix(length);
  return length != 0;
}

bool starts_with_octal_digit(std::string_view text) {
  return !text.empty() && text[0] >= '0' && text[0] <= '7';
}

// Consumes what follows a backslash, which is neither nothing nor a line end (ISO 32000-1, table 3).
std::uint8_t take_escape(std::string_view& text) {
  if (starts_with_octal_digit(text)) {
    unsigned value = 0;
    for (int digits = 0; digits < 3 && starts_with_octal_digit(text); ++digits) {
      value = value * 8 + (text[0] - '0');
      text.remove_prefix(1);
    }
    // Keeps the low eight bits: \501 is 321 and becomes 65.
    return static_cast<std::uint8_t>(value);
  }
  // There is a character to read: find_literal_end skips the one after each backslash, so the text
  // cannot end in an unpaired backslash.
  const char c = text[0];
  text.remove_prefix(1);
  switch (c) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'b': return '\b';
    case 'f': return '\f';
    // An unknown escape just loses its backslash. This also covers escaped parentheses and the
    // backslash itself.
    default: return c;
  }
}

Result<Bytes> unescape_literal(std::string_view text, PdfBudget& budget) {
  Bytes bytes;
  // Enough for the whole result, as no step writes more bytes than it consumes.
  bytes.reserve(text.size());
  while (!text.empty()) {
    TRY(budget.poll());
    // A bare line end of any form becomes a single LF. One after a backslash is dropped together
    // with the backslash further down.
    if (take_line_end(text)) {
      bytes.push_back('\n');
      continue;
    }
    const char c = text[0];
    text.remove_prefix(1);
    if (c != '\\') {
      bytes.push_back(c);
    } else if (!take_line_end(text)) {
      bytes.push_back(take_escape(text));
    }
  }
  return bytes;
}

// `text` holds nothing but digits and white space.
Result<Bytes> decode_hex_digits(ByteView text, PdfBudget& budget) {
  Bytes bytes;
  bytes.reserve((text.size() + 1) / 2);
  bool high = true;
  for (const std::uint8_t c : text) {
    TRY(budget.poll());
    const std::optional<std::uint8_t> digit = hex_digit_value(static_cast<char>(c));
    // White space leaves `high` alone, so a pair of digits may be split by it.
    if (!digit) continue;
    if (high) {
      // The low half stays zero until a second digit fills it, so an odd last digit counts as if a
      // 0 followed: "ABC" gives AB C0.
      bytes.push_back(*digit << 4);
    } else {
      bytes.back() |= *digit;
    }
    high = !high;
  }
  return bytes;
}

class Parser {
 public:
  Parser(PdfLexer& lexer, PdfBudget& budget, HexForm hex_form)
      : lexer_(lexer), budget_(budget), hex_form_(hex_form) {}

  // Bytes that were scanned in looking for references, and not consumed.
  std::uint64_t looked_ahead() const { return looked_ahead_; }

  Result<PdfObject> value(int depth) {
    TRY(budget_.charge_working_memory());
    if (depth > max_depth) return fail("PDF value nested too deeply");
    lexer_.skip_whitespace_and_comments();
    // Needed before the first byte is looked at. It also ends an array that is never closed.
    if (lexer_.at_end()) return fail("PDF value expected");
    switch (lexer_.rest()[0]) {
      // accept() has already consumed "<<" when dictionary() starts, while the other kinds skip
      // their own opening character.
      case '<': return accept("<<") ? dictionary(depth) : hex_string();
      case '(': return literal_string();
      case '[': return array(depth);
      default: return token_or_reference();
    }
  }

 private:
  bool accept(std::string_view delimiter) {
    lexer_.skip_whitespace_and_comments();
    if (!lexer_.starts_with(delimiter)) return false;
    lexer_.advance(delimiter.size());
    return true;
  }

  Status charge_token(std::string_view text) {
    return text.size() > short_token_length ? budget_.reserve(text.size()) : Status{};
  }

  Result<PdfObject> dictionary(int depth) {
    Dictionary entries;
    while (!accept(">>")) {
      const std::optional<std::string_view> key = lexer_.next_token();
      if (!key || !key->starts_with('/')) return fail("PDF dictionary key expected");
      TRY(charge_token(*key));
      PdfObject entry_value = TRY(value(depth + 1));
      // Duplicate keys are all kept, in source order.
      entries.push_back({std::string(key->substr(1)), std::move(entry_value)});
    }
    return entries;
  }

  Result<PdfObject> array(int depth) {
    lexer_.advance(1);
    Array elements;
    while (!accept("]")) elements.push_back(TRY(value(depth + 1)));
    return elements;
  }

  Result<PdfObject> literal_string() {
    lexer_.advance(1);
    const std::string_view text = as_text(lexer_.rest());
    const std::optional<std::size_t> end = find_literal_end(text);
    // Moves behind the closing parenthesis, or over all the text when there is none, so that the
    // search is counted as work even if it fails.
    lexer_.advance(end.value_or(text.size()) + 1);
    if (!end) return fail("unterminated PDF string");
    TRY(budget_.reserve(*end));
    Bytes bytes = TRY(unescape_literal(text.substr(0, *end), budget_));
    return PdfString{std::move(bytes)};
  }

  Result<PdfObject> hex_string() {
    lexer_.advance(1);
    const ByteView rest = lexer_.rest();
    const auto end = std::ranges::find_if_not(
        rest, [](std::uint8_t c) { return hex_digit_value(static_cast<char>(c)) || is_pdf_whitespace(c); });
    const ByteView digits(rest.begin(), end);
    lexer_.advance(digits.size() + 1);
    // The end must be ruled out before the byte is read. Any byte but ">" after the digits makes
    // the string invalid.
    if (end == rest.end() || *end != '>') return fail("invalid hexadecimal PDF string");
    TRY(budget_.reserve((digits.size() + 1) / 2));
    Bytes bytes = TRY(decode_hex_digits(digits, budget_));
    return PdfString{std::move(bytes), hex_form_ == HexForm::keep};
  }

  Result<PdfObject> token_or_reference() {
    const std::optional<std::string_view> token = lexer_.next_token();
    if (!token) return fail("unexpected delimiter in PDF data");
    if (const std::optional<ObjectId> id = reference_beginning_with(*token)) return *id;
    TRY(charge_token(*token));
    return Token{std::string(*token)};
  }

  // Tries the token as the start of a reference on a copy of the lexer, which replaces the real
  // one only on success. "12 0 R" gives object 12 0, but in "[12 0 5]" the 12 stays a plain number
  // and the 0 is read again.
  std::optional<ObjectId> reference_beginning_with(std::string_view token) {
    const std::optional<std::uint64_t> number = parse_integer<std::uint64_t>(token);
    if (!number) return std::nullopt;
    PdfLexer ahead = lexer_;
    const std::optional<std::uint64_t> generation = ahead.next_unsigned();
    if (generation && ahead.accept_keyword("R")) {
      lexer_ = ahead;
      return ObjectId{*number, *generation};
    }
    // A failed attempt moves no lexer that a caller can see, so its bytes are added up here for
    // parse_object.
    looked_ahead_ += ahead.position() - lexer_.position();
    return std::nullopt;
  }

  PdfLexer& lexer_;
  PdfBudget& budget_;
  HexForm hex_form_;
  std::uint64_t looked_ahead_ = 0;
};

}  // namespace

Result<PdfObject> parse_object(PdfLexer& lexer, PdfBudget& budget, HexForm hex_form) {
  const std::size_t start = lexer.position();
  Parser parser(lexer, budget, hex_form);
  Result<PdfObject> object = parser.value(0);
  // Polled even when parsing failed. A refusal by the budget replaces the result, whether that was
  // a value or a syntax error.
  const Status may_go_on = budget.poll(lexer.position() - start + parser.looked_ahead());
  if (!may_go_on) object = fail(may_go_on.error());
  return object;
}

}  // namespace vexa::pdf
