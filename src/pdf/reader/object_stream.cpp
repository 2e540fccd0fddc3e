/*
 * Looks up an object stream by number, decodes it and turns its index into positions within the
 * decoded data. The members keep positions and no text, so member_text cuts a member out of the
 * data on demand. That cut relies on the checks that read_index makes on the positions.
 */
#include "pdf/reader/object_stream.h"

#include "base/arithmetic.h"
#include "pdf/reader/lexer.h"

namespace vexa::pdf {
namespace {

constexpr std::uint64_t allowance_per_member = 16;
constexpr std::string_view invalid_index = "invalid index of an object stream";

Result<std::vector<ObjectStream::Member>> read_index(ByteView data, std::uint64_t count,
                                                     std::uint64_t first) {
  // Must come first, since a view cannot be cut longer than its data.
  if (first > data.size()) return fail(invalid_index);
  PdfLexer lexer(data.first(first));
  std::vector<ObjectStream::Member> members;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t number = TRY(required(lexer.next_unsigned(), invalid_index));
    // Index positions count from /First: with a /First of 20, an offset of 15 gives 35. An
    // overflowing sum saturates and then fails the range check below.
    const std::uint64_t position = saturating_add(first, TRY(required(lexer.next_unsigned(), invalid_index)));
    // Strict ascent keeps each member's end behind its start in member_text.
    const bool ascends = members.empty() || position > members.back().position;
    if (number == 0 || position >= data.size() || !ascends) return fail(invalid_index);
    members.push_back({number, position});
  }
  lexer.skip_whitespace_and_comments();
  if (!lexer.at_end()) return fail(invalid_index);
  return members;
}

}  // namespace

ByteView ObjectStream::member_text(std::size_t index) const {
  // A member ends where the next begins, and the last one ends with the data. Positions 20 and 35
  // in 50 bytes give bytes 20 to 34 and 35 to 49.
  const std::size_t end = index + 1 < members.size() ? members[index + 1].position : data.size();
  return data.view().first(end).subspan(members[index].position);
}

bool is_object_stream(PdfDocument& document, const StreamLookup& object) {
  return object.is_stream() && document.entry_or_null(object.object, "Type").is_name("ObjStm");
}

Result<ObjectStream> read_object_stream(PdfDocument& document, std::uint64_t number) {
  const ObjectId id =
      TRY(required(find_uncompressed(document.xref(), number), "object stream not found")).first;
  StreamLookup stream = TRY(document.fetch_object_or_stream(id));
  if (!is_object_stream(document, stream)) return fail("object {} is no object stream", number);
  const std::optional<std::uint64_t> count = TRY(document.resolve_entry(stream.object, "N")).as_unsigned();
  const std::optional<std::uint64_t> first =
      TRY(document.resolve_entry(stream.object, "First")).as_unsigned();
  if (!count || !first) return fail(invalid_index);
  // The count comes from the file, so it is charged before anything is loaded or stored for it.
  TRY(document.budget().charge_working_memory(*count));
  TRY(document.budget().charge_decoded(saturating_mul(*count, allowance_per_member)));

  ObjectStream result;
  result.data = TRY(document.load_stream_data(std::move(stream)));
  result.members = TRY(read_index(result.data.view(), *count, *first));
  return result;
}

std::optional<std::pair<ObjectId, AtOffset>> find_uncompressed(const XrefMap& xref, std::uint64_t number) {
  // Keys sort by number, then generation, so this finds the number's lowest generation, or the
  // entry of a higher number, which the next line rejects.
  const auto found = xref.lower_bound({number, 0});
  if (found == xref.end() || found->first.number != number) return std::nullopt;
  const auto* offset = std::get_if<AtOffset>(&found->second);
  if (offset == nullptr) return std::nullopt;
  return std::pair(found->first, *offset);
}

}  // namespace vexa::pdf
