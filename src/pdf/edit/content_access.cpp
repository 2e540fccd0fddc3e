/*
 * Turns the streams of pages and forms into decoded bytes, the bytes into operations, and
 * operations back into bytes. Decoding and the copying of filter entries draw on the decoder's
 * budget, parsing on `operations_`. Failures are checked against the limits first, so that callers
 * can tell content that is too large from content that is malformed.
 */
#include "pdf/edit/content_access.h"

#include "pdf/reader/writer.h"

namespace vexa::pdf {
namespace {

// /DecodeParms may be an array of dictionaries of numbers.
constexpr int filter_entry_levels = 2;

// However small the working budget, the operations being visited may hold this much: 262,144 values at the
// reader's charge for each, which is more than a ToUnicode CMap of every two-byte code takes.
constexpr std::uint64_t least_operation_bytes = 64 << 20;

// The space after each value also keeps the last one apart from the operator that follows.
Status write_values(std::span<const PdfObject> values, Bytes& content) {
  for (const PdfObject& value : values) {
    TRY(write_object(value, content));
    content.push_back(' ');
  }
  return {};
}

}  // namespace

Result<ContentAccess> ContentAccess::open(const EditableDocument& document, const EditLimits& limits) {
  const ReaderContext context{.limits = {.parser_steps = limits.parser_steps(),
                                         .decoded_bytes = limits.working_bytes,
                                         .stop = limits.stop},
                              .accept_missing_checksum = [] { return Status(); }};
  // Only the pool has a floor: with 1 MiB of working bytes it still holds 64 MiB, while
  // `decoded_bytes` stays at 1 MiB.
  const PdfLimits operations{
      .parser_steps = limits.parser_steps(),
      .decoded_bytes = limits.working_bytes,  // What inline images take to find their ends, and CMaps hold.
      .pool = std::make_shared<WorkingMemoryPool>(std::max(limits.working_bytes, least_operation_bytes)),
      .stop = limits.stop};
  return ContentAccess(document, TRY(PdfDocument::without_file(context)), PdfBudget(operations));
}

// Replaces references by what they lead to, since the decoder is opened without a file to look
// them up in. Containers below the last level come out empty, which also ends references that
// loop. With two levels, [<</K [1]>>] becomes [<</K []>>].
Result<PdfObject> ContentAccess::direct_copy(const PdfObject& value, int levels) {
  TRY(budget().charge_working_memory());
  const PdfObject& direct = *TRY(document_->dereference(value));
  if (const Array* array = direct.as_array()) {
    Array copy;
    if (levels == 0) return PdfObject(copy);
    for (const PdfObject& element : *array) copy.push_back(TRY(direct_copy(element, levels - 1)));
    return PdfObject(std::move(copy));
  }
  if (const Dictionary* dictionary = direct.as_dictionary()) {
    Dictionary copy;
    if (levels == 0) return PdfObject(copy);
    for (const DictEntry& entry : *dictionary) {
      PdfObject element = TRY(direct_copy(entry.value, levels - 1));
      copy.push_back({entry.key, std::move(element)});
    }
    return PdfObject(std::move(copy));
  }
  // Charged by size as well, because a long string costs far more than a number.
  TRY(budget().charge_working_memory(object_byte_size(direct) / 64));
  return direct;
}

Result<StreamData> ContentAccess::decode(const EditableObject& stream) {
  if (!stream.stream) return fail("content is not a stream");
  Dictionary filters;
  for (const std::string_view key : {"Filter", "DecodeParms"}) {
    dictionary_set(filters, key, TRY(direct_copy(stream.value.get(key), filter_entry_levels)));
  }
  Result<StreamData> data = decoder_.decode_stream_filters(filters, StreamData(stream.stream->view()));
  // Tested before the result is looked at, so that passing the limit gives the same message
  // whatever the decoder returned.
  if (budget().decoded_limit_hit()) return fail(content_limit_exceeded);
  return data;
}

Status ContentAccess::charge(std::uint64_t bytes) {
  Status status = budget().charge_decoded(bytes);
  if (budget().decoded_limit_hit()) return fail(content_limit_exceeded);
  return status;
}

Result<StreamData> ContentAccess::page_content(ObjectId page) {
  const std::vector<ObjectId> ids = TRY(document_->page_content_ids(page));
  Bytes joined;
  for (const ObjectId& id : ids) {
    // find_stream() cannot give null here, because page_content_ids() lists only IDs that lead to
    // a stream.
    StreamData data = TRY(decode(*document_->find_stream(id)));
    // A lone stream is handed on without being copied into `joined`.
    if (ids.size() == 1) return data;
    // Without the line feed, a stream that ends in "q" and one that starts with "1" would run
    // together as "q1".
    if (&id != ids.data()) joined.push_back('\n');
    append(joined, data.view());
  }
  return StreamData(std::move(joined), {});
}

Result<std::optional<ContentOperation>> ContentAccess::next(ContentReader& reader,
                                                            std::uint64_t held_by_callers) {
  operations_.release_reserved_to(held_by_callers);
  auto operation = reader.next();
  if (operation) return operation;
  // The order matters: a parse that a limit cut short also ends in an error, and would otherwise
  // be reported as bad syntax. What check_limits() finds comes next, and only the rest is a syntax
  // error.
  if (limit_hit()) return fail(content_limit_exceeded);
  TRY(operations_.check_limits());
  return fail("{}{}", content_syntax_error, operation.error().message);
}

bool ContentAccess::limit_hit() const {
  return operations_.exhausted() || operations_.pool()->exhausted() || operations_.decoded_limit_hit();
}

Status write_operation(const ContentOperation& operation, Bytes& content) {
  if (!content.empty()) content.push_back('\n');
  TRY(write_values(operation.operands, content));
  append(content, operation.name);
  if (!operation.image) return {};

  content.push_back(' ');
  // The entries of an inline image stand as bare pairs of key and value, without << and >>.
  for (const DictEntry& entry : operation.image->dictionary) {
    TRY(write_values(Array{PdfObject::name(entry.key), entry.value}, content));
  }
  // One white-space byte ends the ID operator, and the data begins right after it.
  append(content, "ID ");
  append(content, operation.image->data);
  append(content, "\nEI");
  return {};
}

}  // namespace vexa::pdf
