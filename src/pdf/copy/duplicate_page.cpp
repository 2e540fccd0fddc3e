/*
 * Writes another copy of a page by giving its source objects new output numbers for a while and
 * copying them again. The fields, annotations and the page are collected first and all numbered
 * before anything is written, so references among them lead into the new copy. Fields come first,
 * while the page still has its new number; then that number goes back to the first copy, and the
 * annotations and the page follow. When the overrides end, later references lead to the first copy
 * again.
 */
#include "pdf/copy/duplicate_page.h"

#include "pdf/copy/reset_form.h"
#include "pdf/reader/text_string.h"

namespace vexa::pdf {
namespace {

constexpr std::uint64_t cost_per_repeated_field = 64;

// Gives source objects other output numbers for as long as it lives.
class NumberOverrides {
 public:
  explicit NumberOverrides(ObjectCopier& copier) : copier_(copier) {}
  NumberOverrides(const NumberOverrides&) = delete;
  NumberOverrides& operator=(const NumberOverrides&) = delete;
  // An object that had no number before loses the one it was given here.
  ~NumberOverrides() {
    for (const auto& [id, number] : previous_) copier_.set_number(id, number);
  }

  std::uint64_t set(ObjectId id, std::uint64_t number) {
    // The first call for an object records its number and later ones do not. The page is set
    // twice, and recording the second time would restore the wrong number.
    previous_.try_emplace(id, copier_.number_of(id));
    copier_.set_number(id, number);
    return number;
  }

 private:
  ObjectCopier& copier_;
  std::map<ObjectId, std::optional<std::uint64_t>> previous_;
};

class PageDuplicator {
 public:
  PageDuplicator(ObjectCopier& copier, std::uint64_t page_number, OutputAcroForm* form)
      : copier_(copier), document_(copier.document()), page_number_(page_number), form_(form) {}

  Status run(ObjectId page_id, PdfObject page) && {
    TRY(collect_annotations(page));

    // Has to be read before the override below hides it.
    const std::optional<std::uint64_t> first_page_copy = copier_.number_of(page_id);
    NumberOverrides overrides(copier_);
    overrides.set(page_id, page_number_);
    std::vector<RepeatedField> repeated;
    for (const auto& [id, field] : fields_) {
      // Braces evaluate from left to right, so the earlier number is read before set() replaces
      // it.
      repeated.push_back({id, copier_.number_of(id), overrides.set(id, copier_.output().reserve())});
    }
    std::map<ObjectId, std::uint64_t> annotation_numbers;
    for (const auto& [id, annotation] : annotations_) {
      annotation_numbers[id] = overrides.set(id, copier_.output().reserve());
    }

    for (const RepeatedField& field : repeated) TRY(write_field(fields_.at(field.id), field.new_copy));
    // A widget's /P had to name this copy, but links go on leading to the first.
    if (first_page_copy) overrides.set(page_id, *first_page_copy);
    for (const auto& [id, number] : annotation_numbers) TRY(copier_.copy_into(number, annotations_.at(id)));
    TRY(copier_.copy_into(page_number_, page));

    TRY(copier_.charge_memory(cost_per_repeated_field * repeated.size()));
    return remap_reset_form_fields(copier_, page_number_, repeated);
  }

 private:
  Status collect_annotations(PdfObject& page) {
    // An indirect /Annots array may already have the number of the first copy, and a reference
    // would lead back to it. So the array is taken by value, changed, and put back into the page
    // directly.
    PdfObject list = document_.entry_or_null(page, "Annots");
    if (list.as_array() == nullptr) return {};
    for (PdfObject& element : *list.as_array()) {
      PdfObject annotation = document_.resolve_or_null(element);
      if (annotation.as_dictionary() == nullptr) continue;
      const ObjectId* const id = element.as_reference();
      // Widgets stay in the list as they are. With a form, their fields get new numbers and the
      // references follow; without one, the references go on leading to the first copy's widgets.
      if (annotation.get("Subtype").is_name("Widget")) {
        if (form_ != nullptr && id != nullptr) TRY(collect_field_and_ancestors(*id));
        continue;
      }
      // By the time the annotations are written, the source page stands for the first copy again.
      // The settled reference is passed through unchanged and so still names this one.
      if (PdfObject* owner = annotation.find("P")) *owner = settled_reference(page_number_);
      (id != nullptr ? annotations_[*id] : element) = std::move(annotation);
    }
    *page.find("Annots") = std::move(list);
    return {};
  }

  // Climbs through /Parent and stops at a field that is known, whose ancestors have been collected
  // already. This also ends a loop of parents. `id` points into a stored field, which is sound
  // because a std::map does not move its elements.
  Status collect_field_and_ancestors(ObjectId widget) {
    const ObjectId* id = &widget;
    for (int depth = 0; id != nullptr && !fields_.contains(*id); ++depth) {
      if (depth == max_copy_depth) return fail("form fields nested too deeply");
      PdfObject field = TRY(document_.fetch_object(*id));
      id = fields_.emplace(*id, std::move(field)).first->second.get("Parent").as_reference();
    }
    return {};
  }

  // Kids that belong to other pages are dropped. Of a group with one button on each of two pages,
  // the copy keeps the one on its own page. `form_` is not null here, since fields are collected
  // only with a form.
  Status write_field(PdfObject field, std::uint64_t number) {
    if (PdfObject kids = document_.entry_or_null(field, "Kids"); kids.as_array() != nullptr) {
      std::erase_if(*kids.as_array(), [&](const PdfObject& kid) {
        return kid.as_reference() == nullptr || !fields_.contains(*kid.as_reference());
      });
      *field.find("Kids") = std::move(kids);
    }
    // A full field name begins with that of the topmost ancestor, so a new name there sets the
    // whole branch apart from the first copy, and its value too.
    if (field.find("Parent") == nullptr) {
      if (const auto name = partial_field_name(document_, field)) {
        *field.find("T") = encode_text_string(form_->names.make_unique_name(*name));
      }
      form_->field_numbers.push_back(number);
    }
    // What has no override but was numbered before, such as an appearance stream, is shared with
    // the first copy.
    return copier_.copy_into(number, field);
  }

  ObjectCopier& copier_;
  PdfDocument& document_;
  std::uint64_t page_number_;
  OutputAcroForm* form_;
  std::map<ObjectId, PdfObject> fields_;       // The page's widgets and their ancestors.
  std::map<ObjectId, PdfObject> annotations_;  // Its other indirect annotations.
};

}  // namespace

Status copy_duplicate_page(ObjectCopier& copier, ObjectId page_id, Dictionary page,
                           std::uint64_t output_number, OutputAcroForm* form) {
  return PageDuplicator(copier, output_number, form).run(page_id, std::move(page));
}

}  // namespace vexa::pdf
