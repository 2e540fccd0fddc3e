/*
 * Sorts a resource dictionary into maps by name and puts off the loading of its fonts. The
 * categories themselves are resolved at once, while their entries stay as they are written. Each
 * /Font entry becomes a FontResource, whose first load() builds the font and keeps it. A font
 * given by reference also goes into the shared cache under its object id, so that other resources
 * naming the same object reuse it.
 */
#include "pdf/fonts/page_resources.h"

#include "base/utf8.h"
#include "pdf/fonts/composite_font.h"
#include "pdf/fonts/simple_font.h"
#include "pdf/reader/document.h"

namespace vexa::pdf {
namespace {

constexpr std::uint64_t font_record_bytes = 368;

Result<SharedFont> load_font(PdfDocument& document, const PdfObject& value, std::string_view resource_name) {
  const Result<PdfObject> fetched = document.resolve_reference_chain(value);
  // A dictionary that cannot be fetched still gives a font, named after its resource and holding
  // the reason in NoProgram. The null object lets the lookups below run without a case of their
  // own.
  const PdfObject unreadable;
  const PdfObject& dictionary = fetched ? *fetched : unreadable;
  const PdfObject base_font = document.entry_or_null(dictionary, "BaseFont");
  const std::string_view name = base_font.as_name().value_or(resource_name);
  TRY(document.budget().charge_decoded(name.size() + font_record_bytes));

  PdfFont font;
  font.base_name = to_valid_utf8(name);
  if (!fetched) {
    font.program = NoProgram{fetched.error().message, {}};
  } else if (document.entry_or_null(dictionary, "Subtype").is_name("Type0")) {
    load_composite_font(document, dictionary, font);
  } else {
    load_simple_font(document, dictionary, font);
  }
  // The two loaders return nothing and leave their failures in the font, so a limit that was hit
  // inside them comes to light only here. Failing now also keeps such a font out of the cache.
  TRY(document.check_limits());
  return std::make_shared<const PdfFont>(std::move(font));
}

// Empty when the category is absent.
Result<Dictionary> category_entries(PdfDocument& document, const PdfObject& resources,
                                    std::string_view category) {
  if (resources.find(category) == nullptr) return Dictionary();
  PdfObject value = TRY(document.resolve_entry(resources, category));
  if (!value.as_dictionary()) return fail("/{} resources are not a dictionary", category);
  return std::move(*value.as_dictionary());
}

ResourceMap<PdfObject> by_name(Dictionary entries) {
  ResourceMap<PdfObject> map;
  // Where a name occurs twice, the last entry wins.
  for (DictEntry& entry : entries) map.insert_or_assign(std::move(entry.key), std::move(entry.value));
  return map;
}

}  // namespace

Result<SharedFont> FontResource::load() const {
  if (font_) return font_;
  const ObjectId* id = value_.as_reference();
  // A font written directly into the dictionary has no object id, so only this FontResource
  // remembers it.
  if (id != nullptr && cache_->contains(*id)) return font_ = cache_->at(*id);
  font_ = TRY(load_font(*document_, value_, name_));
  if (id != nullptr) cache_->emplace(*id, font_);
  return font_;
}

Result<PageResources> load_resources_and_fonts(PdfDocument& document, const PdfObject& value,
                                               FontCache& cache) {
  const PdfObject dictionary = TRY(document.resolve_reference_chain(value));
  PageResources resources;
  if (const PdfObject* color_space = dictionary.find("ColorSpace")) resources.color_space = *color_space;
  // A /Properties that cannot be read counts as empty, unlike the three categories after it. If a
  // limit was the cause, the check at the end still fails.
  resources.properties = by_name(category_entries(document, dictionary, "Properties").value_or(Dictionary()));
  resources.patterns = by_name(TRY(category_entries(document, dictionary, "Pattern")));
  resources.shadings = by_name(TRY(category_entries(document, dictionary, "Shading")));
  resources.ext_gstates = by_name(TRY(category_entries(document, dictionary, "ExtGState")));

  // Were these two forgiven when they cannot be fetched, the page would lose its images and text unnoticed.
  const PdfObject xobjects = TRY(document.resolve_entry(dictionary, "XObject"));
  if (const Dictionary* entries = xobjects.as_dictionary()) {
    for (const auto& [name, entry] : *entries) {
      // XObjects are streams, which PDF allows only as indirect objects, so an entry that is not a
      // reference is skipped.
      if (const ObjectId* id = entry.as_reference()) resources.xobjects.insert_or_assign(name, *id);
    }
  }
  PdfObject fonts = TRY(document.resolve_entry(dictionary, "Font"));
  if (Dictionary* entries = fonts.as_dictionary()) {
    for (auto& [name, entry] : *entries) {
      resources.fonts.insert_or_assign(name, FontResource(document, cache, name, std::move(entry)));
    }
  }
  TRY(document.check_limits());
  return resources;
}

Result<std::vector<double>> parse_number_array(const Array& elements) {
  std::vector<double> numbers;
  numbers.reserve(elements.size());
  for (const PdfObject& element : elements) {
    numbers.push_back(TRY(required(element.as_f64(), "array element is not a number")));
  }
  return numbers;
}

}  // namespace vexa::pdf
