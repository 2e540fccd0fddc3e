/*
 * Merges the default resources of a form and makes the appearance strings follow the names that
 * changed. ResourceMerger comes first, because its table of renames is needed for the form's /DA
 * and for those of the fields. FieldWalk then goes down from the top-level fields and sets /DA
 * directly in the output objects, so the fields must have been copied before. The form's own
 * entries are returned to the caller instead.
 */
#include "pdf/copy/form_defaults.h"

#include <set>

#include "base/utf8.h"
#include "pdf/copy/appearance_string.h"
#include "pdf/reader/text_string.h"

namespace vexa::pdf {
namespace {

// Builds a resource dictionary in which no category and no name stands twice.
class ResourceMerger {
 public:
  explicit ResourceMerger(ObjectCopier& copier) : copier_(copier) {}

  // A category that appears again is merged into the place of the first. The place is remembered
  // as a position, because a pointer would not survive the growth of `merged_`.
  Status add_category(const DictEntry& source) {
    const PdfObject resolved = TRY(copier_.document().resolve_reference(source.value));
    const auto [found, is_new] = categories_.try_emplace(source.key, Category{.position = merged_.size()});
    if (is_new) merged_.push_back({source.key, PdfObject()});
    PdfObject& target = merged_[found->second.position].value;
    if (resolved.as_dictionary() == nullptr) {
      // A category that is no dictionary, such as the array /ProcSet, is copied when it is the
      // first of its name and otherwise ignored.
      if (is_new) target = TRY(copier_.copy_object_graph(source.value));
      return {};
    }
    // A dictionary takes the place of an earlier value that was none.
    if (target.as_dictionary() == nullptr) target = Dictionary();
    // Assigned, not added to: the last dictionary of a category decides where its names lead.
    renames_[source.key] = TRY(merge(found->second, *target.as_dictionary(), *resolved.as_dictionary()));
    return {};
  }

  const Dictionary& merged() const { return merged_; }
  const ResourceRenames& renames() const { return renames_; }

 private:
  using Renames = ResourceRenames::mapped_type;

  struct Category {
    std::size_t position;                              // In `merged_`.
    std::map<std::string, std::size_t> resources;      // Their positions in the category's dictionary.
    std::set<std::string> taken;                       // Also the names that are still to come.
    std::map<std::string, std::uint64_t> last_suffix;  // By the name that clashed.

    // The suffix goes on from the last clash of the same name, so F1 gives F1_1 and then F1_2.
    // `taken` guards against names that came about in another way.
    std::string take_unused_name(const std::string& name) {
      std::uint64_t& suffix = last_suffix[name];
      while (true) {
        std::string candidate = fmt::format("{}_{}", to_valid_utf8(name), ++suffix);
        if (taken.insert(candidate).second) return candidate;
      }
    }
  };

  // Of equal keys the last counts, so that is the resource to which the name must lead afterwards.
  Result<Renames> merge(Category& category, Dictionary& target, const Dictionary& source) {
    // Entering all names beforehand keeps a made-up one from taking that of a later entry. With
    // F1, F1, F1_1 the second F1 becomes F1_2, and F1_1 keeps its name.
    for (const DictEntry& entry : source) category.taken.insert(entry.key);
    Renames renames;
    for (const auto& [name, value] : source) {
      PdfObject copy = TRY(copier_.copy_object_graph(value));
      const auto [earlier, is_new] = category.resources.try_emplace(name, target.size());
      if (is_new) {
        target.push_back({name, std::move(copy)});
      } else if (copy.as_reference() != nullptr && copy == target[earlier->second].value) {
        // The name leads to the first resource again, so a rename made in between is withdrawn.
        // For F1 leading to objects 5, 6 and 5, the second adds F1_1 and the third removes the
        // rename. Direct values are not compared and always get a name of their own.
        renames.erase(decode_name(name));
      } else {
        const std::string unused = category.take_unused_name(name);
        category.resources.emplace(unused, target.size());
        target.push_back({unused, std::move(copy)});
        // A further clash overwrites this, so that the name leads to the last resource.
        renames[decode_name(name)] = unused;
      }
    }
    return renames;
  }

  ObjectCopier& copier_;
  Dictionary merged_;
  std::map<std::string, Category> categories_;
  ResourceRenames renames_;
};

// Takes the value to be changed in place. A string that cannot be parsed makes the whole merge
// fail.
Result<PdfObject> copy_appearance(ObjectCopier& copier, PdfObject appearance,
                                  const ResourceRenames& renames) {
  PdfString* const text = appearance.as_string();
  if (text == nullptr) return copier.copy_object_graph(appearance);
  text->bytes = TRY(rename_appearance_resources(text->bytes, renames, copier.document().budget()));
  return appearance;
}

// A name that a field defines in its own /DR keeps its meaning there.
Result<ResourceRenames> without_own_resources(PdfDocument& document, const ResourceRenames& renames,
                                              const PdfObject& own_resources) {
  // Works on a copy, because the siblings of the field still need the inherited table.
  ResourceRenames remaining = renames;
  for (auto& [category, names] : remaining) {
    TRY(document.budget().poll(PdfBudget::bytes_per_step * (names.size() + 1)));
    const PdfObject own = document.entry_or_null(own_resources, category);
    if (own.as_dictionary() == nullptr) continue;
    // If the form's F1 became F1_1 but the field's own /DR defines F1, the field's string goes on
    // saying /F1.
    for (const DictEntry& entry : *own.as_dictionary()) names.erase(decode_name(entry.key));
  }
  return remaining;
}

// One walk serves all top-level fields. A field that is met twice is handled once, with the
// renames of the first path that led to it.
class FieldWalk {
 public:
  explicit FieldWalk(ObjectCopier& copier) : copier_(copier), document_(copier.document()) {}

  Status apply_form_defaults_to_field(const PdfObject& element, const PdfObject& fallback_appearance,
                                      const ResourceRenames& inherited_renames, int depth) {
    if (depth > max_copy_depth) return fail("form fields nested too deeply");
    const ObjectId* const id = element.as_reference();
    if (id == nullptr || !visited_.insert(*id).second) return {};
    const std::optional<std::uint64_t> number = copier_.number_of(*id);
    // A field without a number was not copied, so there is no object to change, and its kids are
    // passed over with it.
    if (!number) return {};
    const PdfObject field = TRY(document_.fetch_object(*id));

    // Filled when the field has resources of its own, which spares the other fields a copy of the
    // table.
    std::optional<ResourceRenames> own_renames;
    if (const PdfObject own = document_.entry_or_null(field, "DR"); own.as_dictionary() != nullptr) {
      own_renames = TRY(without_own_resources(document_, inherited_renames, own));
    }
    const ResourceRenames& renames = own_renames ? *own_renames : inherited_renames;

    PdfObject appearance = document_.entry_or_null(field, "DA");
    // The fallback is given to top-level fields alone. A kid without /DA inherits that of its
    // parent and needs no entry.
    if (appearance.is_null()) appearance = fallback_appearance;
    if (!appearance.is_null()) {
      // The string is taken from the source and not from the copied object, so the renames are
      // applied to it once. Applied twice, F1 could become F1_1 and then be renamed again.
      PdfObject copy = TRY(copy_appearance(copier_, std::move(appearance), renames));
      TRY(copier_.output().set_entry(*number, "DA", std::move(copy)));
    }

    const PdfObject kids = document_.entry_or_null(field, "Kids");
    if (kids.as_array() == nullptr) return {};
    for (const PdfObject& kid : *kids.as_array()) {
      // The narrowed table is passed on, since the field's own resources hold for its kids too.
      TRY(apply_form_defaults_to_field(kid, null_object(), renames, depth + 1));
    }
    return {};
  }

 private:
  ObjectCopier& copier_;
  PdfDocument& document_;
  std::set<ObjectId> visited_;
};

}  // namespace

Result<Dictionary> merge_form_defaults(ObjectCopier& copier, const PdfObject& source_form,
                                       const Array& source_fields) {
  PdfDocument& document = copier.document();
  Dictionary defaults;
  const auto add = [&](const char* key, PdfObject value) -> Status {
    // The size of the written text is charged before the entry is kept, so an output that grows
    // too large fails here.
    TRY(copier.output().charge(TRY(object_text(value)).size()));
    defaults.push_back({key, std::move(value)});
    return {};
  };

  ResourceMerger resources(copier);
  if (const PdfObject source = document.entry_or_null(source_form, "DR"); source.as_dictionary() != nullptr) {
    for (const DictEntry& category : *source.as_dictionary()) TRY(resources.add_category(category));
  }
  // An empty resource dictionary is not written.
  if (!resources.merged().empty()) TRY(add("DR", resources.merged()));

  const PdfObject appearance = document.entry_or_null(source_form, "DA");
  if (!appearance.is_null()) TRY(add("DA", TRY(copy_appearance(copier, appearance, resources.renames()))));

  // Without it, a filled field that has no appearance stream shows empty.
  if (document.entry_or_null(source_form, "NeedAppearances").as_bool() == true) {
    TRY(add("NeedAppearances", PdfObject::boolean(true)));
  }

  FieldWalk walk(copier);
  for (const PdfObject& field : source_fields) {
    // `appearance` is still the source's string with the old names; the walk renames it for each
    // field that takes it over.
    TRY(walk.apply_form_defaults_to_field(field, appearance, resources.renames(), 0));
  }
  return defaults;
}

}  // namespace vexa::pdf
