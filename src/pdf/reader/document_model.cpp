/*
 * Copies the facts of an opened PDF into a DocumentModel. Version and geometry are read in every
 * scope; read_details adds the rest for ModelScope::everything and must come after read_geometry,
 * which creates the page records that the texts are stored in. Geometry passes down the page tree
 * by value, each node overriding what it inherited. Errors inside come out under one common
 * message, unless a limit was passed.
 */
#include "pdf/reader/document_model.h"

#include <cmath>

#include "base/arithmetic.h"
#include "base/number_text.h"
#include "pdf/reader/content_streams.h"
#include "pdf/reader/file_header.h"
#include "pdf/reader/numbers.h"
#include "pdf/reader/plain_text.h"
#include "pdf/reader/text_string.h"
#include "pdf/reader/writer.h"

namespace vexa::pdf {
namespace {

constexpr std::string_view invalid_model = "Invalid PDF object graph";

// What passes down the page tree.
struct Geometry {
  // Stands when neither the page nor any ancestor has a usable MediaBox.
  Rect media_box{0, 0, PageSize().width, PageSize().height};
  std::optional<Rect> crop_box;
  std::int32_t rotation = 0;
  bool own_media_box = false;  // Whether the last node read had a MediaBox of its own that could be used.
};

// A failure to read the box is dropped here, and the caller sees only that there is none.
std::optional<Rect> box_of(PdfDocument& document, const PdfObject& value) {
  const Result<Rect> box = resolve_rectangle(document, value);
  return box ? std::optional(*box) : std::nullopt;
}

// A box that is not four numbers, or a /Rotate that is not a number, counts as absent, so that the value
// inherited from an ancestor stays. A /Rotate may be written as a real number: it is truncated to an integer.
Result<Geometry> inherit_geometry(PdfDocument& document, const PdfObject& node, Geometry geometry) {
  const std::optional<Rect> media_box = box_of(document, TRY(document.resolve_entry(node, "MediaBox")));
  // Set at every node, found or not, so that a parent's true does not pass to a page that merely
  // inherits its box.
  geometry.own_media_box = media_box.has_value();
  if (media_box) geometry.media_box = *media_box;
  if (const auto crop_box = box_of(document, TRY(document.resolve_entry(node, "CropBox")))) {
    geometry.crop_box = crop_box;
  }
  if (const auto degrees = TRY(document.resolve_entry(node, "Rotate")).as_f64()) {
    // For example, 450.9 is cut to 450 and reduced to 90. The cast saturates, so a number too
    // large for 32 bits is still defined.
    geometry.rotation = reduce_degrees(saturating_cast<std::int32_t>(*degrees));
  }
  return geometry;
}

// These three boxes are looked up on the page alone and do not pass down the tree.
ExtraBoxes read_optional_boxes(PdfDocument& document, const PdfObject& page) {
  const auto read = [&](std::string_view key) -> std::optional<Rect> {
    if (page.find(key) == nullptr) return std::nullopt;
    return box_of(document, page.get(key));
  };
  return {read("BleedBox"), read("TrimBox"), read("ArtBox")};
}

// Pages must be added in document order, since the page number is taken from the count so far.
void add_page(PdfDocument& document, const PdfObject& page, const Geometry& geometry, DocumentModel& model) {
  const Rect& box = geometry.media_box;
  const PageSize size{box.width(), box.height()};
  // Has to precede the push below, after which the list is no longer empty.
  if (model.pages.empty()) model.page_size = size;
  model.pages.push_back({.rotation = geometry.rotation});
  // Taken after the push, so the first page is number 1.
  const std::uint64_t number = model.pages.size();
  model.page_geometry[number] = {size, geometry.crop_box};
  if (const ExtraBoxes boxes = read_optional_boxes(document, page); boxes != ExtraBoxes()) {
    model.extra_boxes[number] = boxes;
  }
  // A box [10 10 622 802] is 612 by 792 but does not start at the origin, so its size alone would
  // not describe it. A box with reversed corners also fails this test, because the comparison uses
  // absolute sizes.
  const bool at_origin = box == Rect{0, 0, std::abs(size.width), std::abs(size.height)};
  if (!at_origin && geometry.own_media_box) model.media_boxes[number] = box;
}

Status read_geometry(PdfDocument& document, const PageCollection& pages, DocumentModel& model) {
  if (pages.irregularity) return fail(*pages.irregularity);
  std::vector<Geometry> of_branch;
  // A node without a parent starts from the default geometry.
  const auto below = [&](std::optional<std::size_t> parent) {
    return parent ? of_branch[*parent] : Geometry();
  };
  for (const PageTreeBranch& branch : pages.branches) {
    // Entries line up with pages.branches by index, and a branch must come after its parent there,
    // or below() would read past the end of of_branch.
    of_branch.push_back(TRY(inherit_geometry(document, branch.attributes, below(branch.parent))));
  }
  // The ids, geometry entries and parents of the pages are parallel lists that share this index.
  for (std::size_t index = 0; index < pages.page_ids.size(); ++index) {
    const PdfObject& page = pages.page_geometry_entries[index];
    add_page(document, page, TRY(inherit_geometry(document, page, below(pages.page_parents[index]))), model);
  }
  return {};
}

// A missing element, or one that is not a string, leaves the model's default of 32 zeros. Each
// byte gives two hex digits, so a 16-byte identifier fills 32.
Status read_identifiers(const PdfObject& trailer, DocumentModel& model) {
  const Array* ids = trailer.get("ID").as_array();
  if (ids == nullptr) return {};
  // The whole array is kept in PDF syntax, even where its elements are not strings.
  TRY(write_object(trailer.get("ID"), model.id_array.emplace()));
  const auto read = [ids](std::size_t index, std::string& text) {
    const PdfString* id = index < ids->size() ? (*ids)[index].as_string() : nullptr;
    if (id != nullptr) text = hex_encode_lower(id->bytes);
  };
  read(0, model.file_id0);
  read(1, model.file_id1);
  return {};
}

Status read_info(PdfDocument& document, DocumentModel& model) {
  const ObjectId* id = document.trailer().get("Info").as_reference();
  if (id == nullptr) return {};
  // Failing to fetch the dictionary fails the model, but a single entry that cannot be resolved
  // only counts as null and is skipped.
  const PdfObject info = TRY(document.fetch_object(*id));
  if (info.as_dictionary() == nullptr) return {};
  for (const DictEntry& entry : *info.as_dictionary()) {
    const PdfObject value = document.resolve_or_null(entry.value);
    if (value.as_string() == nullptr) continue;
    std::string text = decode_text_string(value.as_string()->bytes);
    // Keys are compared as stored, before decode_name. The text is copied here because the last
    // line of the loop moves it away.
    if (entry.key == "Title") model.title = text;
    if (entry.key == "Author") model.author = text;
    model.info.emplace_back(decode_name(entry.key), std::move(text));
  }
  return {};
}

Status read_page_texts(PdfDocument& document, const PageCollection& pages, DocumentModel& model) {
  // Relies on model.pages having the same order as the collected pages. One unreadable page fails
  // the whole model.
  for (std::size_t index = 0; index < model.pages.size(); ++index) {
    const PdfObject page = TRY(fetch_page(document, pages, index));
    // Must stay alive while the text is extracted, which works on a view of it.
    const StreamData content = TRY(load_page_content(document, page));
    model.pages[index].text = TRY(extract_plain_text(content.view(), document.budget()));
  }
  return {};
}

Status read_details(PdfDocument& document, const PageCollection& pages, DocumentModel& model) {
  const PdfObject catalog = TRY(document.fetch_catalog());
  // A missing /MarkInfo becomes null and so does the entry looked up in it, which leaves the
  // document unmarked.
  model.marked =
      document.entry_or_null(document.entry_or_null(catalog, "MarkInfo"), "Marked").is_token("true");
  const Result<StreamLookup> metadata = document.resolve_object_or_stream(catalog.get("Metadata"));
  // Metadata that cannot be resolved counts as absent and is no error.
  model.has_metadata = metadata && metadata->is_stream();
  TRY(read_identifiers(document.trailer(), model));
  TRY(read_info(document, model));
  model.page_labels = TRY(read_page_labels(document, catalog));
  TRY(read_page_texts(document, pages, model));
  model.linearized = is_linearized(document.source(), document.budget());
  model.outline = TRY(read_outline(document, catalog, pages.page_ids));
  return {};
}

Result<DocumentModel> build_model(PdfDocument& document, const PageCollection& pages, ModelScope scope) {
  DocumentModel model;
  // Without a header in the searched window there is no model at all.
  model.version = TRY(required(read_header_version(document.source()), invalid_model));
  TRY(read_geometry(document, pages, model));
  if (scope == ModelScope::everything) TRY(read_details(document, pages, model));
  return model;
}

}  // namespace

Result<DocumentModel> read_document_model(PdfDocument& document, const PageCollection& pages,
                                          ModelScope scope) {
  Result<DocumentModel> model = build_model(document, pages, scope);
  // Comes before the general message is put on, which would otherwise hide the text of the limit.
  TRY(document.check_limits());
  return with_message(std::move(model), invalid_model);
}

Result<DocumentModel> load_document_model(ByteView source, const ReaderContext& context,
                                          const OpenOptions& options, ModelScope scope) {
  PdfDocument document = TRY(parse_document(source, context, options));
  const Result<PageCollection> pages = collect_pages(document);
  // The page list fails with the limit's text if one was passed, else with the same general
  // message.
  if (!pages) return fail(document_limit_message(document, invalid_model));
  return read_document_model(document, *pages, scope);
}

}  // namespace vexa::pdf
