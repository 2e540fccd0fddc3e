/*
 * Walks the source from front to back and picks out objects and trailers by their syntax alone.
 * Each is read on a copy of the lexer, and the main lexer jumps to the copy's position only when
 * the whole item was good. Otherwise it stays just behind the item's first token, so objects
 * inside a damaged one are still found. The results gather in one ObjectScan, while a byte
 * allowance bounds the rereading.
 */
#include "pdf/reader/object_scan.h"

#include "base/arithmetic.h"
#include "base/text.h"
#include "pdf/reader/parser.h"

namespace vexa::pdf {
namespace {

// After a damaged object the scan goes back to its header, so bytes can be read more than once.
constexpr std::uint64_t max_passes = 4;

class Scanner {
 public:
  // The allowance is computed from source_, which must therefore stay declared before bytes_left_.
  // A source of 1000 bytes allows 4000.
  explicit Scanner(PdfDocument& document)
      : document_(document),
        source_(document.source()),
        bytes_left_(saturating_mul(source_.size(), max_passes)) {}

  Result<ObjectScan> run() && {
    PdfLexer lexer(source_);
    while (!lexer.at_end()) {
      const std::size_t start = lexer.position();
      TRY(step(lexer));
      TRY(document_.budget().poll(lexer.position() - start));
    }
    return std::move(scan_);
  }

 private:
  // Passes one token or delimiter, or the whole trailer or object that the token begins.
  Status step(PdfLexer& lexer) {
    lexer.skip_whitespace_and_comments();
    // Copied before the token is taken, because object() reads the header again from its first
    // digit.
    PdfLexer item = lexer;
    const std::optional<std::string_view> token = lexer.next_token();
    if (!token) {
      lexer.advance(1);
    } else if (*token == "trailer") {
      item = lexer;
      if (TRY(trailer(item))) lexer = item;
    } else if (is_ascii_digit(token->front())) {
      if (TRY(object(item))) lexer = item;
    }
    return {};
  }

  Result<bool> trailer(PdfLexer& lexer) {
    std::optional<PdfObject> dictionary = TRY(value(lexer));
    if (!dictionary) return false;
    if (dictionary->as_dictionary() != nullptr) scan_.trailers.push_back(std::move(*dictionary));
    return true;
  }

  Result<bool> object(PdfLexer& lexer) {
    const AtOffset offset{lexer.position()};
    const std::optional<ObjectId> id = lexer.read_object_header();
    if (!id) return false;
    if (!TRY(object_body(lexer, *id))) {
      scan_.damaged.insert(*id);
      return false;
    }
    // insert_or_assign reports true only for a new key. An object found at offsets 10 and 900 ends
    // up at 900 but enters the order once.
    if (scan_.objects.insert_or_assign(*id, offset).second) scan_.order.push_back(*id);
    return true;
  }

  Result<bool> object_body(PdfLexer& lexer, ObjectId id) {
    std::optional<PdfObject> parsed = TRY(value(lexer));
    if (!parsed) return false;
    TRY(skip_blanks(lexer));
    if (!lexer.starts_with("stream")) return keyword(lexer, "endobj");

    StreamLookup stream{std::move(*parsed), id, lexer.rest()};
    const ByteView data = TRY(document_.read_stream_data(stream));
    // The data is a view into the text being scanned, so the distance from the lexer to its end
    // can be taken from the pointers.
    lexer.advance(data.data() + data.size() - lexer.rest().data());
    if (!TRY(keyword(lexer, "endstream")) || !TRY(keyword(lexer, "endobj"))) return false;
    if (stream.object.get("Type").is_name("XRef")) scan_.trailers.push_back(std::move(stream.object));
    return true;
  }

  // Nothing for bad syntax.
  Result<std::optional<PdfObject>> value(PdfLexer& lexer) {
    TRY(document_.budget().charge_working_memory());
    const std::size_t start = lexer.position();
    Result<PdfObject> parsed = parse_object(lexer, document_.budget());
    // Charged before the result is looked at, so that failed attempts use up the allowance too.
    TRY(charge_bytes(lexer.position() - start));
    if (parsed) return std::optional(std::move(*parsed));
    // parse_object fails for bad syntax and for a passed limit alike. A limit ends the scan here;
    // bad syntax becomes an empty value.
    TRY(document_.check_limits());
    return std::optional<PdfObject>();
  }

  Result<bool> keyword(PdfLexer& lexer, std::string_view word) {
    TRY(skip_blanks(lexer));
    return lexer.accept_keyword(word);
  }

  Status skip_blanks(PdfLexer& lexer) {
    const std::size_t start = lexer.position();
    lexer.skip_whitespace_and_comments();
    return charge_bytes(lexer.position() - start);
  }

  Status charge_bytes(std::uint64_t bytes) {
    if (bytes > bytes_left_) return fail("too much damage to scan");
    bytes_left_ -= bytes;
    return {};
  }

  PdfDocument& document_;
  ByteView source_;
  std::uint64_t bytes_left_;
  ObjectScan scan_;
};

}  // namespace

Result<ObjectScan> scan_objects(PdfDocument& document) { return Scanner(document).run(); }

}  // namespace vexa::pdf
