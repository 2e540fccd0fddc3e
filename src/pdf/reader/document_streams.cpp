// Finding the data of a stream (ISO 32000-1, 7.3.8), and handing it to decryption and the filters.
#include "pdf/reader/document.h"
#include "pdf/reader/filters/filter_chain.h"
#include "pdf/reader/lexer.h"
#include "pdf/reader/security/decryption.h"

namespace vexa::pdf {
namespace {

constexpr std::string_view end_keyword = "endstream";
constexpr std::uint64_t allowance_per_stream = 32;

// Whether `keyword` comes next. The white space and comments before it are charged, for a hostile file can
// have them skipped again and again.
Result<bool> expect_keyword(PdfLexer& lexer, std::string_view keyword, PdfBudget& budget) {
  const std::size_t start = lexer.position();
  lexer.skip_whitespace_and_comments();
  TRY(budget.charge_decoded(lexer.position() - start));
  return lexer.accept_keyword(keyword);
}

// What follows the keyword "stream" and its line end.
Result<ByteView> skip_stream_keyword(ByteView text, PdfBudget& budget) {
  PdfLexer lexer(text);
  if (!TRY(expect_keyword(lexer, "stream", budget))) return fail("stream expected");
  while (lexer.starts_with(" ") || lexer.starts_with("\t")) {
    TRY(budget.charge_decoded(1));
    lexer.advance(1);
  }
  if (lexer.starts_with("\r")) lexer.advance(1);
  if (lexer.starts_with("\n")) lexer.advance(1);
  return lexer.rest();
}

// The position of the first "endstream" that "endobj" follows, else of the first at all.
Result<std::optional<std::size_t>> search_stream_end(ByteView text, PdfBudget& budget) {
  std::optional<std::size_t> first;
  for (std::size_t from = 0;;) {
    const std::size_t found = as_text(text).find(end_keyword, from);
    if (found == std::string_view::npos) {
      TRY(budget.charge_decoded(text.size() - from));
      return first;
    }
    TRY(budget.charge_decoded(found + 1 - from));
    PdfLexer after(text, found + end_keyword.size());
    if (TRY(expect_keyword(after, "endobj", budget))) return std::optional(found);
    if (!first) first = found;
    from = found + 1;
  }
}

// The declared length is believed only where the stream, or the object, really ends after it.
Result<std::size_t> measure_stream(ByteView text, std::optional<std::uint64_t> declared, PdfBudget& budget) {
  if (declared && *declared <= text.size()) {
    PdfLexer after(text, *declared);
    if (TRY(expect_keyword(after, end_keyword, budget))) return *declared;
    const ByteView before_end = text.first(after.position());
    if (after.accept_keyword("endobj")) {
      return TRY(search_stream_end(before_end, budget)).value_or(before_end.size());
    }
  }
  return required(TRY(search_stream_end(text, budget)), "stream has no end");
}

}  // namespace

Result<ByteView> PdfDocument::read_stream_data(const StreamLookup& stream) {
  const ByteView text = TRY(skip_stream_keyword(stream.stream_text, budget_));
  const PdfObject declared = resolve_reference(stream.object.get("Length")).value_or(PdfObject());
  const std::size_t length = TRY(measure_stream(text, declared.as_unsigned(), budget_));
  if (!charged_streams_.contains(text.data())) {
    TRY(budget_.charge_decoded(allowance_per_stream));
    charged_streams_.insert(text.data());
  }
  return text.first(length);
}

Result<StreamData> PdfDocument::decrypt_stream(StreamLookup& stream) {
  const ByteView raw = TRY(read_stream_data(stream));
  if (!security_handler_) return StreamData(raw);
  const ObjectId id = TRY(required(stream.id, "stream without an object number"));
  return decrypt_stream_data(*this, *security_handler_, id, stream.object, raw);
}

Result<StreamData> PdfDocument::decode_stream_filters(const PdfObject& dictionary, StreamData data) {
  return apply_filter_chain(*this, dictionary, std::move(data), accept_missing_checksum_);
}

Result<StreamData> PdfDocument::load_stream_data(ObjectId id) {
  return load_stream_data(TRY(fetch_object_or_stream(id)));
}

Result<StreamData> PdfDocument::load_stream_data(StreamLookup stream) {
  StreamData data = TRY(decrypt_stream(stream));
  return decode_stream_filters(stream.object, std::move(data));
}

}  // namespace vexa::pdf
