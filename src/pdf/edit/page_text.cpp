/*
 * Searches a page for shown text by running through its content operations, then through those of
 * the forms it paints. Forms are not entered where they are painted but put on a pending list with
 * the resources in force there, so nesting costs no recursion. The search ends at the first text
 * found.
 */
#include "pdf/edit/page_text.h"

#include <set>

#include "base/text.h"
#include "pdf/edit/content_access.h"

namespace vexa::pdf {
namespace {

// Fonts are not consulted: any code but those of ASCII's white space is taken for a character.
bool holds_text(const PdfObject& operand) {
  // An array, as TJ takes, is searched element by element, and its numbers count for nothing. An
  // empty string holds no text either.
  if (const Array* elements = operand.as_array()) return std::ranges::any_of(*elements, holds_text);
  return operand.as_string() != nullptr &&
         !std::ranges::all_of(operand.as_string()->bytes, is_pdf_whitespace);
}

class TextSearch {
 public:
  TextSearch(const EditableDocument& document, ContentAccess access)
      : document_(document), access_(std::move(access)) {}

  Result<bool> search_page(ObjectId page) {
    page_resources_ = TRY(document_.inherited_page_attribute(page, "Resources"));
    TRY(search(TRY(access_.page_content(page)), *page_resources_));
    // An entry is copied and popped before its content is searched, because that search may push
    // further forms onto the same list.
    while (!found_ && !pending_.empty()) {
      const auto [form, resources] = pending_.back();
      pending_.pop_back();
      TRY(search(TRY(access_.decode(*form)), *resources));
    }
    return found_;
  }

 private:
  using FormInScope = std::pair<const EditableObject*, const PdfObject*>;

  // Content that goes wrong after it has shown text still has text.
  Status search(const StreamData& content, const PdfObject& resources) {
    const Status status =
        access_.for_each_operation(content.view(), [&](const ContentOperation& operation) -> Status {
          if (operation.operands.empty()) return {};
          if (operation.name == "Do") return enter_form(operation.operands.back(), resources);
          // The string is the last operand of all four operators, even of the one that takes two
          // numbers before it.
          found_ =
              is_one_of(operation.name, {"Tj", "TJ", "'", "\""}) && holds_text(operation.operands.back());
          // Failing is the way to stop the iteration early. The caller's last line tells this from
          // a real error by `found_`, which stays true once set.
          return found_ ? Status(fail("no need to read on")) : Status();
        });
    return found_ ? Status() : status;
  }

  Result<const EditableObject*> find_xobject(std::string_view name, const PdfObject& resources) {
    const PdfObject& xobjects = document_.resolve_or_null(resources.get("XObject"));
    // Accounts for the size of the dictionary at each lookup, as content may paint from a large
    // one many times.
    if (const Dictionary* entries = xobjects.as_dictionary()) TRY(access_.budget().poll(entries->size()));
    return document_.find_stream(xobjects.get(name));
  }

  Status enter_form(const PdfObject& operand, const PdfObject& resources) {
    const std::string_view name = operand.as_name().value_or("");
    const EditableObject* form = TRY(find_xobject(name, resources));
    // A name missing from the resources in force is looked up in those of the page.
    if (form == nullptr) form = TRY(find_xobject(name, *page_resources_));
    if (form == nullptr || !document_.resolve_or_null(form->value.get("Subtype")).is_name("Form")) return {};
    const PdfObject& own = document_.resolve_or_null(form->value.get("Resources"));
    // A form without resources of its own uses those of the content that paints it. The pair is
    // what counts as seen: a form painted under two sets of resources may be searched twice, but
    // one that paints itself is not queued again without end.
    const FormInScope entry{form, own.as_dictionary() != nullptr ? &own : &resources};
    if (seen_.insert(entry).second) pending_.push_back(entry);
    return {};
  }

  const EditableDocument& document_;
  ContentAccess access_;
  const PdfObject* page_resources_ = nullptr;
  std::set<FormInScope> seen_;
  std::vector<FormInScope> pending_;
  bool found_ = false;
};

}  // namespace

Result<bool> page_has_text(const EditableDocument& document, ObjectId page, const EditLimits& limits) {
  return TextSearch(document, TRY(ContentAccess::open(document, limits))).search_page(page);
}

}  // namespace vexa::pdf
