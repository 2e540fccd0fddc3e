/*
 * Points the reset-form actions around a copied page at the new copies of its fields. add_field()
 * fills two maps, from output numbers of first copies to new numbers and from old qualified names
 * to new ones. The walk then goes through the page, its annotations and the new copies, and swaps
 * each listed field that either map knows. A change is passed up as a bool, so that each level can
 * decide whether to store its altered value. The maps must be complete before the walk, since an
 * action may list any of the fields.
 */
#include "pdf/copy/reset_form.h"

#include <set>

#include "pdf/reader/text_string.h"

namespace vexa::pdf {
namespace {

// Charged on top of the bytes of both names, so that many fields with short names still count.
constexpr std::uint64_t cost_per_renamed_field = 128;

// The partial names from the top-level field down, joined with "." (ISO 32000-1, 12.7.3.2).
template <typename Resolve>
Result<std::string> qualified_name(PdfObject field, const Resolve& resolve) {
  // Stays unset until a /T string is met, so a widget without /T adds no stray dot: with parents
  // (b) and (a) above it, the name goes from unset to "b" to "a.b".
  std::optional<std::string> name;
  for (int depth = 0;; ++depth) {
    const PdfObject dictionary = TRY(resolve(field));
    if (dictionary.as_dictionary() == nullptr) return name.value_or("");
    // Also ends a /Parent chain that loops.
    if (depth == max_copy_depth) return fail("form fields nested too deeply");
    if (const PdfObject partial = TRY(resolve(dictionary.get("T"))); partial.as_string() != nullptr) {
      name = decode_text_string(partial.as_string()->bytes) + (name ? "." + *name : "");
    }
    field = dictionary.get("Parent");
  }
}

// Each rewrite changes a value of the output in place, and tells whether it did.
class ActionRewriter {
 public:
  explicit ActionRewriter(const ObjectCopier& copier) : copier_(copier), output_(copier.output()) {}

  // The old name is read from the source and the new one from the output, so the new copy must
  // already stand there with its /Parent chain.
  Status add_field(const RepeatedField& field) {
    if (field.first_copy) new_numbers_[*field.first_copy] = field.new_copy;
    const std::string old_name = TRY(qualified_name(
        field.id, [&](const PdfObject& value) { return copier_.document().resolve_reference(value); }));
    const std::string new_name = TRY(qualified_name(
        reference_to(field.new_copy), [&](const PdfObject& value) { return output_.resolve(value); }));
    // Equal names get no entry, which lets has_work() report that there is nothing to do.
    if (old_name == new_name) return {};
    TRY(copier_.charge_memory(old_name.size() + new_name.size() + cost_per_renamed_field));
    // Fields with the same old name share one entry, and the last one added decides.
    new_names_[old_name] = new_name;
    return {};
  }

  bool has_work() const { return !new_numbers_.empty() || !new_names_.empty(); }

  Result<bool> rewrite_reset_form_actions(PdfObject& value, int depth = 0) {
    if (depth > max_copy_depth) return fail("actions nested too deeply");
    // Charged at every visit, because an object that several references share is resolved and
    // walked anew for each.
    TRY(copier_.charge_memory(object_memory_cost(value)));
    if (value.as_reference() != nullptr) return rewrite_reference(value, depth);
    if (value.as_dictionary() != nullptr) return rewrite_dictionary(value, depth);
    bool changed = false;
    if (Array* elements = value.as_array()) {
      for (PdfObject& element : *elements) changed |= TRY(rewrite_reset_form_actions(element, depth + 1));
    }
    return changed;
  }

 private:
  // Rewrites what the value stands for, which takes its place if that changed it.
  template <typename Rewrite>
  Result<bool> rewrite_resolved(PdfObject& value, const Rewrite& rewrite) {
    PdfObject resolved = TRY(output_.resolve(value));
    const bool changed = TRY(rewrite(resolved));
    // The reference stays in place when nothing below it changed.
    if (changed) value = std::move(resolved);
    return changed;
  }

  Result<bool> rewrite_reference(PdfObject& value, int depth) {
    const ObjectId id = *value.as_reference();
    // An ID that is already on the path means a loop, such as a /Next that leads back to its own
    // action. That reference is left as it is.
    if (!visiting_.insert(id).second) return false;
    Result<bool> changed = rewrite_resolved(
        value, [&](PdfObject& target) { return rewrite_reset_form_actions(target, depth + 1); });
    // Erased so that a later reference to the same object is rewritten too. The result is kept
    // without TRY until then, so that a failure also clears the entry.
    visiting_.erase(id);
    return changed;
  }

  Result<bool> rewrite_dictionary(PdfObject& dictionary, int depth) {
    // Looked up before the loop, because /Fields may come ahead of /S in the dictionary.
    const bool resets_form = output_.resolve(dictionary.get("S")).value_or(PdfObject()).is_name("ResetForm");
    bool changed = false;
    for (auto& [key, value] : *dictionary.as_dictionary()) {
      if (key == "Fields" && resets_form) {
        changed |= TRY(rewrite_resolved(value, [&](PdfObject& list) { return rewrite_field_list(list); }));
      } else if (key == "A" || key == "Next") {
        changed |= TRY(rewrite_reset_form_actions(value, depth + 1));
      } else if (key == "AA") {
        // The keys of /AA name events, so the value of every entry is taken as an action.
        changed |=
            TRY(rewrite_resolved(value, [&](PdfObject& events) { return rewrite_events(events, depth); }));
      }
    }
    return changed;
  }

  Result<bool> rewrite_events(PdfObject& events, int depth) {
    bool changed = false;
    if (Dictionary* actions = events.as_dictionary()) {
      for (DictEntry& action : *actions) changed |= TRY(rewrite_reset_form_actions(action.value, depth + 1));
    }
    return changed;
  }

  Result<bool> rewrite_field_list(PdfObject& list) {
    bool changed = false;
    if (Array* fields = list.as_array()) {
      for (PdfObject& field : *fields) changed |= TRY(rewrite_listed_field(field));
    }
    return changed;
  }

  Result<bool> rewrite_listed_field(PdfObject& field) {
    // Numbers are tried first. A reference that is not in the map may still lead to a string,
    // which is then looked up as a name.
    if (const ObjectId* id = field.as_reference(); id != nullptr && new_numbers_.contains(id->number)) {
      field = reference_to(new_numbers_.at(id->number));
      return true;
    }
    const PdfObject name = TRY(output_.resolve(field));
    if (name.as_string() == nullptr) return false;
    const auto renamed = new_names_.find(decode_text_string(name.as_string()->bytes));
    if (renamed == new_names_.end()) return false;
    field = encode_text_string(renamed->second);
    return true;
  }

  const ObjectCopier& copier_;
  const OutputObjects& output_;
  // From the output number of a first copy to that of the new copy.
  std::map<std::uint64_t, std::uint64_t> new_numbers_;
  // From the qualified name in the source to the one in the output.
  std::map<std::string, std::string> new_names_;
  std::set<ObjectId> visiting_;
};

// Rewrites the direct annotations of a page, and adds the numbers of the others to `objects`.
Status rewrite_direct_annotations(OutputObjects& output, ActionRewriter& rewriter, std::uint64_t page_number,
                                  std::set<std::uint64_t>& objects) {
  const PdfObject page = TRY(output.resolve(reference_to(page_number)));
  // An /Annots that cannot be resolved counts as having none.
  PdfObject annotations = output.resolve(page.get("Annots")).value_or(PdfObject());
  if (annotations.as_array() == nullptr) return {};
  bool changed = false;
  for (PdfObject& annotation : *annotations.as_array()) {
    if (const ObjectId* id = annotation.as_reference()) {
      objects.insert(id->number);
    } else {
      changed |= TRY(rewriter.rewrite_reset_form_actions(annotation));
    }
  }
  // The whole array becomes a direct entry of this page, even where /Annots was a reference.
  return changed ? output.set_entry(page_number, "Annots", std::move(annotations)) : Status{};
}

}  // namespace

Status remap_reset_form_fields(const ObjectCopier& copier, std::uint64_t page_number,
                               const std::vector<RepeatedField>& fields) {
  ActionRewriter rewriter(copier);
  // A set, so an annotation that is also one of the new copies is handled once. The page is in it
  // for its own actions.
  std::set<std::uint64_t> objects{page_number};
  for (const RepeatedField& field : fields) {
    TRY(rewriter.add_field(field));
    objects.insert(field.new_copy);
  }
  if (!rewriter.has_work()) return {};

  OutputObjects& output = copier.output();
  // Must come before the loop: it adds the indirect annotations to `objects`, and the loop reads
  // the page again, so replacing its dictionary keeps the /Annots set here.
  TRY(rewrite_direct_annotations(output, rewriter, page_number, objects));
  for (const std::uint64_t number : objects) {
    PdfObject value = TRY(output.resolve(reference_to(number)));
    if (TRY(rewriter.rewrite_reset_form_actions(value)) && value.as_dictionary() != nullptr) {
      TRY(output.replace_dictionary(number, value));
    }
  }
  return {};
}

}  // namespace vexa::pdf
