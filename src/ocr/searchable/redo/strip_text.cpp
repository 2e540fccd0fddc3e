#include "ocr/searchable/redo/strip_text.h"

#include <map>

#include "ocr/searchable/redo/text_filter.h"
#include "pdf/edit/content_access.h"
#include "pdf/edit/object_type.h"
#include "pdf/edit/write_document.h"

namespace vexa::ocr {
namespace {

using pdf::Dictionary;
using pdf::PdfObject;

constexpr int max_form_depth = 64;

// One content stream on its way through the filter.
struct Scope {
  const PdfObject& resources;
  const PdfObject& xobjects;
  int depth = 0;
  Dictionary form_copies;
  std::map<pdf::ObjectId, std::string> names_of_copies;
};

// The stripped copies made so far. A copy depends on the form, the rendering mode in force where it is
// painted and, for a form without resources of its own, on the resources of what paints it (ISO
// 32000-1, 8.10.1); where these are the same, pages and forms share one copy, as they shared the form.
class FormCopies {
 public:
  // `inherited` is null for a form with resources of its own. Comparing resources is charged to `budget`.
  Result<std::optional<pdf::ObjectId>> find(pdf::ObjectId form, std::int64_t rendering_mode,
                                            const PdfObject* inherited, pdf::PdfBudget& budget) const {
    const auto found = copies_.find({form, rendering_mode});
    if (found == copies_.end()) return std::nullopt;
    for (const Copy& copy : found->second) {
      if (inherited == nullptr) return copy.id;
      TRY(budget.poll(pdf::object_memory_cost(*inherited)));
      if (copy.inherited == *inherited) return copy.id;
    }
    return std::nullopt;
  }

  void add(pdf::ObjectId form, std::int64_t rendering_mode, const PdfObject* inherited, pdf::ObjectId copy) {
    copies_[{form, rendering_mode}].push_back({inherited != nullptr ? *inherited : PdfObject(), copy});
  }

 private:
  struct Copy {
    PdfObject inherited;
    pdf::ObjectId id;
  };

  std::map<std::pair<pdf::ObjectId, std::int64_t>, std::vector<Copy>> copies_;
};

struct Rewritten {
  Bytes content;
  Dictionary resources;
};

// Object numbers change when a file is written, so an earlier run may have used the name for another form.
std::string name_for_copy(pdf::ObjectId copy, const PdfObject& xobjects) {
  std::string name = fmt::format("VexaRedo{}", copy.number);
  while (xobjects.find(name) != nullptr) name += '_';
  return name;
}

class PageStripper {
 public:
  // `room` is how much memory may still be added to the document.
  PageStripper(pdf::EditableDocument& document, pdf::ContentAccess access, StrippedText which,
               std::uint64_t& room, FormCopies& copies)
      : document_(document), access_(std::move(access)), which_(which), room_(room), copies_(copies) {}

  Status strip(pdf::ObjectId page) {
    const PdfObject& resources = *TRY(document_.inherited_page_attribute(page, "Resources"));
    if (!resources.is_null()) TRY(pdf::require_dictionary(resources));
    Rewritten rewritten = TRY(rewrite(TRY(access_.page_content(page)), resources, 0, 0));
    const pdf::ObjectId content = document_.add_stream({}, std::move(rewritten.content));
    Dictionary& entries = *TRY(document_.edit_dictionary(page));
    dictionary_set(entries, "Contents", content);
    dictionary_set(entries, "Resources", std::move(rewritten.resources));
    return {};
  }

 private:
  Status charge(std::uint64_t bytes) {
    if (bytes > room_) return fail(pdf::content_limit_exceeded);
    room_ -= bytes;
    return access_.budget().poll(bytes);
  }

  // Null gives an empty dictionary.
  Result<Dictionary> charged_copy(const PdfObject& dictionary) {
    TRY(charge(pdf::object_memory_cost(dictionary)));
    return document_.resolve_dictionary(dictionary);
  }

  Result<Rewritten> rewrite(const pdf::StreamData& content, const PdfObject& resources,
                            std::int64_t rendering_mode, int depth) {
    if (depth > max_form_depth) return fail("PDF resource depth limit exceeded");
    Scope scope{resources, *TRY(document_.dereference(resources.get("XObject"))), depth};
    Dictionary new_resources = TRY(charged_copy(resources));
    Dictionary new_xobjects = TRY(charged_copy(scope.xobjects));
    TRY(charge(content.size()));

    TextFilter filter(which_, rendering_mode);
    TRY(access_.for_each_operation(content.view(), [&](pdf::ContentOperation& operation) -> Status {
      if (operation.name == "Do") TRY(redirect_to_copy(operation, scope, filter.rendering_mode()));
      return filter.add(operation);
    }));
    std::ranges::move(scope.form_copies, std::back_inserter(new_xobjects));
    if (!new_xobjects.empty()) dictionary_set(new_resources, "XObject", std::move(new_xobjects));
    return Rewritten{std::move(filter).take(), std::move(new_resources)};
  }

  // Makes a Do that paints a form paint a stripped copy of it.
  Status redirect_to_copy(pdf::ContentOperation& paint, Scope& scope, std::int64_t rendering_mode) {
    if (paint.operands.empty()) return fail("Missing PDF form name");
    const PdfObject& entry = scope.xobjects.get(TRY(pdf::require_name(paint.operands.front())));
    if (const Dictionary* searched = scope.xobjects.as_dictionary())
      TRY(access_.budget().poll(searched->size()));
    TRY(document_.dereference(entry));
    const pdf::EditableObject* const form = document_.find_stream(entry);
    if (form == nullptr || !document_.resolve_or_null(form->value.get("Subtype")).is_name("Form")) return {};

    const pdf::ObjectId copy = TRY(stripped_copy(*form, entry.as_reference(), scope, rendering_mode));
    const auto [named, is_new] = scope.names_of_copies.try_emplace(copy);
    if (is_new) {
      named->second = name_for_copy(copy, scope.xobjects);
      scope.form_copies.push_back({named->second, copy});
    }
    paint.operands.front() = PdfObject::name(named->second);
    return {};
  }

  // `id` is null for a form that is not known by its object number.
  Result<pdf::ObjectId> stripped_copy(const pdf::EditableObject& form, const pdf::ObjectId* id,
                                      const Scope& caller, std::int64_t rendering_mode) {
    const PdfObject& own = *TRY(document_.dereference(form.value.get("Resources")));
    const PdfObject* const inherited = own.is_null() ? &caller.resources : nullptr;
    if (id == nullptr) return add_stripped_copy(form, own, caller, rendering_mode);
    if (const auto known = TRY(copies_.find(*id, rendering_mode, inherited, access_.budget()))) return *known;
    const pdf::ObjectId copy = TRY(add_stripped_copy(form, own, caller, rendering_mode));
    if (inherited != nullptr) TRY(charge(pdf::object_memory_cost(*inherited)));
    copies_.add(*id, rendering_mode, inherited, copy);
    return copy;
  }

  Result<pdf::ObjectId> add_stripped_copy(const pdf::EditableObject& form, const PdfObject& own,
                                          const Scope& caller, std::int64_t rendering_mode) {
    Dictionary entries = TRY(charged_copy(form.value));
    Rewritten rewritten = TRY(rewrite(TRY(access_.decode(form)), own.is_null() ? caller.resources : own,
                                      rendering_mode, caller.depth + 1));
    dictionary_remove(entries, "Filter");
    dictionary_remove(entries, "DecodeParms");
    dictionary_set(entries, "Resources", std::move(rewritten.resources));
    return document_.add_stream(std::move(entries), std::move(rewritten.content));
  }

  pdf::EditableDocument& document_;
  pdf::ContentAccess access_;
  StrippedText which_;
  std::uint64_t& room_;
  FormCopies& copies_;
};

}  // namespace

Status strip_text(pdf::EditableDocument& document, std::span<const pdf::ObjectId> pages, StrippedText which,
                  const pdf::EditLimits& limits) {
  // Pages and forms may share what is copied for each of them, so the copies have a bound of their own.
  std::uint64_t room = saturating_mul(limits.working_bytes, 2);
  FormCopies copies;
  for (const pdf::ObjectId page : pages) {
    TRY(limits.stop());
    PageStripper stripper(document, TRY(pdf::ContentAccess::open(document, limits)), which, room, copies);
    TRY(stripper.strip(page));
  }
  return {};
}

Result<Bytes> make_text_free_render_copy(pdf::EditableDocument document, std::span<const pdf::ObjectId> pages,
                                         const pdf::EditLimits& limits) {
  TRY(strip_text(document, pages, StrippedText::all, limits));
  document.prune();
  return pdf::write_document(document, unlimited, limits.stop);
}

}  // namespace vexa::ocr
