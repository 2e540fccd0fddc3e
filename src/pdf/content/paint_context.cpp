/*
 * Stands between the interpreter and the device, and keeps what a page may use repeatedly. Most
 * lookups go through load_once, which fills a map on first use and returns a pointer into it.
 * Colour spaces also depend on scopes_, so the scope has to be in place before they are looked up.
 * Painting is charged to the document's budget before the device is called.
 */
#include "pdf/content/paint_context.h"

#include "pdf/reader/numbers.h"

namespace vexa::pdf {
namespace {

// Even an operation that paints nothing costs about as much as scanning this many bytes.
constexpr std::uint64_t work_per_operation = 256;

// A failed load returns before anything is stored, so the next call tries again. The pointer stays
// valid because a std::map does not move its entries when others are added.
template <typename Key, typename Value, typename Load>
Result<const Value*> load_once(std::map<Key, Value>& cache, const Key& key, Load load) {
  auto entry = cache.find(key);
  if (entry == cache.end()) entry = cache.emplace(key, TRY(load())).first;
  return &entry->second;
}

// Matches both the plain name and an array that begins with it, such as [/Pattern /DeviceRGB].
bool is_pattern_space(const PdfObject& resolved) {
  const Array* const parts = resolved.as_array();
  return (parts != nullptr && !parts->empty() ? parts->front() : resolved).is_name("Pattern");
}

}  // namespace

Status PaintContext::paint(const PaintOp& op) {
  TRY(document_.budget().poll(work_per_operation));
  return device_.paint(op, document_);
}

Result<PageResources> PaintContext::load_resources(const PdfObject& value) {
  return load_resources_and_fonts(document_, value, fonts_);
}

Result<bool> PaintContext::is_form(ObjectId id) {
  // Reads just the object's dictionary entry, so an image is told from a form without parsing any
  // content.
  return *TRY(load_once(is_form_, id, [&]() -> Result<bool> {
    return TRY(document_.resolve_entry(TRY(document_.fetch_object(id)), "Subtype")).is_name("Form");
  }));
}

Result<const FormXObject*> PaintContext::form(ObjectId id) {
  return load_once(forms_, id, [&] { return load_form(id); });
}

Result<FormXObject> PaintContext::load_form(ObjectId id) {
  StreamLookup stream = TRY(document_.fetch_object_or_stream(id));
  const PdfObject& dictionary = stream.object;
  if (!TRY(document_.resolve_entry(dictionary, "Subtype")).is_name("Form")) return fail("not a form XObject");

  FormXObject form;
  form.bbox = TRY(resolve_rectangle(document_, dictionary.get("BBox")));
  // Without the entry, the form keeps the default matrix.
  if (const PdfObject* matrix = dictionary.find("Matrix"))
    form.matrix = TRY(resolve_matrix(document_, *matrix));
  if (const PdfObject* group = dictionary.find("Group")) form.group = *group;
  form.resources = TRY(load_resources(dictionary.get("Resources")));
  // Must stay last: dictionary refers into stream, which is moved from here.
  form.content = TRY(parse_content(TRY(document_.load_stream_data(std::move(stream))), document_.budget()));
  return form;
}

Result<const ParsedContent*> PaintContext::glyph_procedure(ObjectId id) {
  return load_once(glyph_procedures_, id, [&]() -> Result<ParsedContent> {
    return parse_content(TRY(document_.load_stream_data(id)), document_.budget());
  });
}

Result<const PageResources*> PaintContext::glyph_resources(const SharedFont& type3_font) {
  // Keyed by the font, so the glyphs of one Type 3 font share one set of resources.
  return load_once(glyph_resources_, type3_font,
                   [&] { return load_resources(type3_font->type3()->resources.value_or(PdfObject())); });
}

Result<const FormDefaults*> PaintContext::form_defaults() {
  if (!form_defaults_) {
    PdfObject dictionary = TRY(document_.resolve_entry(TRY(document_.fetch_catalog()), "AcroForm"));
    PageResources resources = TRY(load_resources(dictionary.get("DR")));
    // Stored once both parts have loaded, so a failure leaves nothing half filled.
    form_defaults_ = FormDefaults{std::move(dictionary), std::move(resources)};
  }
  return &*form_defaults_;
}

Result<const SelectedSpace*> PaintContext::color_space(std::string_view name) {
  // The name alone is not enough as a key, since two forms can give the same name to different
  // spaces; the address of the scope's dictionary tells them apart.
  return load_once(color_spaces_, {scopes_.color_spaces(), std::string(name)},
                   [&] { return load_color_space(name); });
}

Result<SelectedSpace> PaintContext::load_color_space(std::string_view name) {
  const PdfObject* const resources = scopes_.color_spaces();
  if (const auto resolved = resolve_color_space(document_, PdfObject::name(name), resources)) {
    // Tested before ColorSpace::load, as patterns have a kind of their own and carry no
    // ColorSpace.
    if (is_pattern_space(*resolved)) return SelectedSpace{.kind = SelectedSpace::Kind::pattern};
    if (auto space = ColorSpace::load(document_, *resolved, resources)) return SelectedSpace{.space = *space};
  }
  // Loading may have failed at a limit. That has to be reported here, or load_once would keep the
  // space as unsupported.
  TRY(document_.check_limits());
  return SelectedSpace{.kind = SelectedSpace::Kind::unsupported};
}

const SharedFont& PaintContext::standard_font(std::string_view name) {
  auto entry = standard_fonts_.find(name);
  if (entry == standard_fonts_.end())
    entry = standard_fonts_.emplace(name, standard_font_from_name(name)).first;
  return entry->second;
}

const SharedFont& PaintContext::recoded_font(const SharedFont& font) {
  // Creates an empty entry on first use and fills it through the reference, so later calls find
  // the finished font.
  SharedFont& recoded = recoded_fonts_[font];
  if (!recoded) recoded = with_standard_codes(*font);
  return recoded;
}

}  // namespace vexa::pdf
