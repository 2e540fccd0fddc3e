/*
 * Finds the streams behind a page's /Contents and returns their decoded data as one piece. The
 * entry is first reduced to object ids, then each stream is loaded and joined in order. Both steps
 * share one test for absence, so that a null object counts as empty while a lost one is an error.
 */
#include "pdf/reader/content_streams.h"

#include "base/arithmetic.h"
#include "pdf/reader/filters/decode_buffer.h"

namespace vexa::pdf {
namespace {

constexpr std::string_view invalid_contents = "invalid /Contents of a page";

// Content that damage has destroyed must not pass for a blank page.
bool is_absent(const PdfDocument& document, const StreamLookup& content) {
  // A null without an id was reached through no reference, so no object can have been lost.
  return content.object.is_null() && !(content.id && document.is_lost(*content.id));
}

Result<StreamData> load_content_stream(PdfDocument& document, ObjectId id) {
  StreamLookup stream = TRY(document.fetch_object_or_stream(id));
  if (is_absent(document, stream)) return StreamData();
  // Lost objects and values that are no stream also get here, and loading fails for them.
  return document.load_stream_data(std::move(stream));
}

}  // namespace

Result<StreamData> concat_content_streams(PdfDocument& document, std::span<const ObjectId> ids) {
  if (ids.size() == 1) return load_content_stream(document, ids[0]);
  DecodeBuffer joined(document.budget(), unlimited);  // Each stream is charged to the allowance by itself.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const StreamData data = TRY(load_content_stream(document, ids[i]));
    // Three streams get two line feeds, even if one of them is absent and adds no data.
    if (i != 0) TRY(joined.push('\n'));
    TRY(joined.append(data.view()));
  }
  return std::move(joined).finish();
}

Result<std::vector<ObjectId>> page_content_ids(PdfDocument& document, const PdfObject& page) {
  const StreamLookup contents = TRY(document.resolve_object_or_stream(page.get("Contents")));
  if (const Array* streams = contents.object.as_array()) {
    return required(array_reference_ids(*streams), invalid_contents);
  }
  // The id is that of the last reference followed, so a chain of references shrinks to the stream
  // itself.
  if (contents.is_stream()) return std::vector{*contents.id};
  if (!is_absent(document, contents)) return fail(invalid_contents);
  return std::vector<ObjectId>();
}

Result<StreamData> load_page_content(PdfDocument& document, const PdfObject& page) {
  return concat_content_streams(document, TRY(page_content_ids(document, page)));
}

}  // namespace vexa::pdf
