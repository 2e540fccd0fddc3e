/*
 * Makes a page independent of the tree that it hangs in. The page is fetched and its ancestors are
 * collected from the nearest up; an attribute is then looked up on the page first and along that
 * list second, and what the page lacks is added to its entries. References left in the entries
 * still belong to the source document, except for the new /Parent. The ancestor pointers lead into
 * the page collection, which has to stay unchanged meanwhile.
 */
#include "pdf/copy/page_attributes.h"

#include <cmath>

#include "pdf/copy/object_copier.h"

namespace vexa::pdf {
namespace {

using Ancestors = std::vector<const PdfObject*>;  // The nearest first.

Result<Ancestors> find_ancestors(PdfDocument& document, const PageTreeNodes& nodes, const PdfObject& page) {
  Ancestors ancestors;
  // The walk ends at a node without a /Parent reference. A cycle has no such end and is stopped by
  // the depth check.
  for (const ObjectId* id = page.get("Parent").as_reference(); id != nullptr;
       id = ancestors.back()->get("Parent").as_reference()) {
    if (ancestors.size() == max_copy_depth) return fail("a page has too many ancestors");
    const auto node = nodes.find(*id);
    if (node == nodes.end() || !node->second) return fail("a page's ancestor is not in the page tree");
    ancestors.push_back(&*node->second);
    TRY(document.budget().poll(node->second->as_dictionary()->size()));
  }
  return ancestors;
}

// An entry of the page hides inherited ones even if it proves unusable: a broken /MediaBox of its
// own leads to the letter-size fallback, not to a parent's box.
const PdfObject& own_or_inherited(const PdfObject& page, const Ancestors& ancestors, std::string_view key) {
  if (const PdfObject* own = page.find(key)) return *own;
  for (const PdfObject* ancestor : ancestors) {
    if (const PdfObject* value = ancestor->find(key)) return *value;
  }
  return null_object();
}

// The first four elements, made direct, if they are finite numbers.
std::optional<PdfObject> resolve_page_box(PdfDocument& document, const PdfObject& value) {
  PdfObject box = document.resolve_or_null(value);
  Array* const numbers = box.as_array();
  if (numbers == nullptr || numbers->size() < 4) return std::nullopt;
  numbers->resize(4);
  for (PdfObject& number : *numbers) number = document.resolve_or_null(number);
  if (!box.as_rectangle()) return std::nullopt;
  return box;
}

PdfObject letter_size_box() { return Array{Token{"0"}, Token{"0"}, Token{"612"}, Token{"792"}}; }

int resolve_rotation(PdfDocument& document, const PdfObject& value) {
  // fmod keeps the sign, so -90 stays -90 here and becomes 270 below, while 450 becomes 90. An
  // angle such as 45 matches nothing and counts as 0.
  double degrees = std::fmod(document.resolve_or_null(value).as_finite().value_or(0), 360);
  if (degrees < 0) degrees += 360;
  for (const int rotation : {90, 180, 270}) {
    if (degrees == rotation) return rotation;
  }
  return 0;
}

// A direct dictionary whose categories are direct too.
Dictionary resolve_resources(PdfDocument& document, const PdfObject& value) {
  PdfObject resources = document.resolve_or_null(value);
  if (resources.as_dictionary() == nullptr) return {};
  for (DictEntry& category : *resources.as_dictionary()) {
    if (category.value.as_reference() == nullptr) continue;
    auto fetched = document.fetch_object_or_stream(*category.value.as_reference());
    // Anything but a plain dictionary keeps its reference.
    if (fetched && !fetched->is_stream() && fetched->object.as_dictionary() != nullptr) {
      category.value = std::move(fetched->object);
    }
  }
  return std::move(*resources.as_dictionary());
}

}  // namespace

Result<FlatPage> flatten_page_attributes(PdfDocument& document, const PageCollection& pages,
                                         std::size_t index) {
  PdfObject page = TRY(fetch_page(document, pages, index));
  Dictionary& entries = *TRY(required(page.as_dictionary(), "a page is no dictionary"));
  const Ancestors ancestors = TRY(find_ancestors(document, pages.nodes, page));
  const auto attribute = [&](std::string_view key) -> const PdfObject& {
    return own_or_inherited(page, ancestors, key);
  };
  // Looks into the same dictionary that entries refers to, so it sees the additions made below.
  const auto lacks = [&](std::string_view key) { return page.find(key) == nullptr; };

  const PdfObject media_box = resolve_page_box(document, attribute("MediaBox")).value_or(letter_size_box());
  const Rect media = media_box.as_rectangle()->normalized();
  const int rotation = resolve_rotation(document, attribute("Rotate"));

  dictionary_remove(entries, "Parent");
  if (lacks("MediaBox")) entries.push_back({"MediaBox", media_box});
  if (lacks("Resources"))
    entries.push_back({"Resources", resolve_resources(document, attribute("Resources"))});
  if (lacks("Rotate") && rotation != 0) entries.push_back({"Rotate", PdfObject::integer(rotation)});
  for (const char* key : {"CropBox", "BleedBox", "TrimBox", "ArtBox"}) {
    if (!lacks(key)) continue;
    PdfObject box = resolve_page_box(document, attribute(key)).value_or(media_box);
    // Leaves out a box that has the media box's size and starts at the origin. Without a crop box
    // anywhere, a media box of [0 0 612 792] adds none, but [10 10 622 802] adds an equal
    // /CropBox.
    if (box.as_rectangle() != Rect{0, 0, media.width(), media.height()})
      entries.push_back({key, std::move(box)});
  }
  entries.push_back({"Parent", settled_reference(output_page_tree_number)});
  return FlatPage{std::move(entries), media, rotation};
}

}  // namespace vexa::pdf
