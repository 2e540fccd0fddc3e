#include "ocr/searchable/redo/strip_text.h"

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
               std::uint64_t& room)
      : document_(document), access_(std::move(access)), which_(which), room_(room) {}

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

    const pdf::ObjectId copy = TRY(add_stripped_copy(*form, scope, rendering_mode));
    std::string name = name_for_copy(copy, scope.xobjects);
    paint.operands.front() = PdfObject::name(name);
    scope.form_copies.push_back({std::move(name), copy});
    return {};
  }

  Result<pdf::ObjectId> add_stripped_copy(const pdf::EditableObject& form, const Scope& caller,
                                          std::int64_t rendering_mode) {
    const PdfObject& own = *TRY(document_.dereference(form.value.get("Resources")));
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
};

}  // namespace

Status strip_text(pdf::EditableDocument& document, std::span<const pdf::ObjectId> pages, StrippedText which,
                  const pdf::EditLimits& limits) {
  // Pages and forms may share what is copied for each of them, so the copies have a bound of their own.
  std::uint64_t room = saturating_mul(limits.working_bytes, 2);
  for (const pdf::ObjectId page : pages) {
    TRY(limits.stop());
    TRY(PageStripper(document, TRY(pdf::ContentAccess::open(document, limits)), which, room).strip(page));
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
