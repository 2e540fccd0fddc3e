/*
 * Looks through what a page paints for a text operator that shows more than white space.
 * TextSearch reads the page's own operations first, then the forms that they paint, which wait in
 * a list, and stops at the first text it finds. CodeMeanings, read once for each font and kept,
 * tells which codes of a string are blank. One ContentAccess, with its budget, serves the page,
 * its forms and the CMaps of its fonts.
 */
#include "ocr/searchable/page_text.h"

#include <set>

#include "base/text.h"
#include "pdf/edit/content_access.h"
#include "pdf/fonts/to_unicode.h"

namespace vexa::ocr {
namespace {

using pdf::EditableObject;
using pdf::PdfObject;

// What the codes of one font stand for, as far as it says.
struct CodeMeanings {
  std::size_t code_length = 1;
  pdf::UnicodeMap texts;

  // A code in the map is blank if its text trims to nothing. One that is not in the map is blank
  // only if all its bytes are PDF white space: 0x0020 is, as NUL counts as white space, but 0x0041
  // is not.
  bool is_blank(ByteView code) const {
    const auto entry = texts.find(code.size() == 1 ? code[0] : load_be<std::uint16_t>(code.data()));
    return entry != texts.end() ? trim(entry->second).empty()
                                : std::ranges::all_of(code, pdf::is_pdf_whitespace);
  }

  // Of a string, or of an array that holds strings.
  bool holds_text(const PdfObject& operand) const {
    if (const pdf::Array* elements = operand.as_array())
      return std::ranges::any_of(*elements, [&](const PdfObject& element) { return holds_text(element); });
    if (operand.as_string() == nullptr) return false;
    const ByteView codes = operand.as_string()->bytes;
    // The last code may be cut short: with two-byte codes, a string of five bytes is read at 0, 2
    // and 4, the last time as a single byte.
    for (std::size_t at = 0; at < codes.size(); at += code_length) {
      if (!is_blank(codes.subspan(at, std::min(code_length, codes.size() - at)))) return true;
    }
    return false;
  }
};

class TextSearch {
 public:
  TextSearch(const pdf::EditableDocument& document, pdf::ContentAccess access)
      : document_(document), access_(std::move(access)) {}

  // `page_resources_` must be set before the first search, as enter_form falls back on it. Forms
  // are queued while a stream is read and searched after it, so their nesting does not deepen the
  // call stack.
  Result<bool> search_page(pdf::ObjectId page) {
    page_resources_ = TRY(document_.inherited_page_attribute(page, "Resources"));
    TRY(search(TRY(access_.page_content(page)), *page_resources_));
    while (!found_ && !pending_.empty()) {
      const auto [form, resources] = pending_.back();
      pending_.pop_back();
      TRY(search(TRY(access_.decode(*form)), *resources));
    }
    return found_;
  }

 private:
  using FormInScope = std::pair<const EditableObject*, const PdfObject*>;

  // Of one content stream.
  struct Scope {
    const PdfObject& resources;
    std::vector<const PdfObject*> fonts = {&pdf::null_object()};  // Those that were saved, then the current.
  };

  // Content that goes wrong after it has shown text still has text.
  Status search(const pdf::StreamData& content, const PdfObject& resources) {
    Scope scope{resources};
    const Status status = access_.for_each_operation(
        content.view(), [&](const pdf::ContentOperation& operation) { return apply(operation, scope); });
    // Once text is found, apply fails on purpose to end the reading; `found_` turns that failure
    // into success here.
    return found_ ? Status() : status;
  }

  Status apply(const pdf::ContentOperation& operation, Scope& scope) {
    const auto& [name, operands, image] = operation;
    if (name == "q") scope.fonts.push_back(scope.fonts.back());
    // An unmatched Q leaves the last entry, because back() needs one.
    if (name == "Q" && scope.fonts.size() > 1) scope.fonts.pop_back();
    if (operands.empty()) return {};
    if (name == "Do") return enter_form(operands.back(), scope.resources);
    if (name == "Tf")
      scope.fonts.back() =
          &document_.resolve_or_null(*TRY(look_up(scope.resources, "Font", operands.front())));
    if (!is_one_of(name, {"Tj", "TJ", "'", "\""})) return {};
    // The string is the last operand of all four operators; two spacing numbers come before it in
    // the case of the double quote.
    found_ = TRY(meanings_of(*scope.fonts.back()))->holds_text(operands.back());
    return found_ ? Status(fail("no need to read on")) : Status();
  }

  Result<const PdfObject*> look_up(const PdfObject& resources, std::string_view category,
                                   const PdfObject& name) {
    const PdfObject& named = document_.resolve_or_null(resources.get(category));
    for (const PdfObject* searched : {&resources, &named}) {
      if (const pdf::Dictionary* entries = searched->as_dictionary())
        TRY(access_.budget().poll(entries->size()));
    }
    return &named.get(name.as_name().value_or(""));
  }

  // A font whose codes cannot be read means nothing by them, unless a limit stopped the reading.
  Result<const CodeMeanings*> meanings_of(const PdfObject& font) {
    // The key is the address of the font, so a font is read once however often it is chosen. A map
    // does not move its entries, so the returned pointer survives later insertions.
    const auto [entry, is_new] = meanings_.try_emplace(&font);
    if (is_new) {
      Result<CodeMeanings> read = read_meanings(font);
      if (!read && read.error().message == pdf::content_limit_exceeded) return fail(read.error());
      // The default has one-byte codes and no texts, so any byte but white space then counts as
      // text.
      entry->second = std::move(read).value_or(CodeMeanings());
    }
    return &entry->second;
  }

  Result<CodeMeanings> read_meanings(const PdfObject& font) {
    const bool is_composite = document_.resolve_or_null(font.get("Subtype")).is_name("Type0");
    const std::string_view encoding = document_.resolve_or_null(font.get("Encoding")).as_name().value_or("");
    // An embedded CMap is a stream and has no name, so it ends here too.
    if (is_composite && !is_one_of(encoding, {"Identity-H", "Identity-V"}))
      return fail("codes of unknown length");
    const EditableObject& cmap =
        *TRY(required(document_.find_stream(font.get("ToUnicode")), "no ToUnicode CMap"));
    const pdf::StreamData data = TRY(access_.decode(cmap));
    pdf::UnicodeMap texts = TRY(access_.parse_held(
        [&](pdf::PdfBudget& budget) { return pdf::parse_to_unicode_cmap(data.view(), budget); }));
    return CodeMeanings{is_composite ? 2U : 1U, std::move(texts)};
  }

  Status enter_form(const PdfObject& name, const PdfObject& resources) {
    const EditableObject* form = document_.find_stream(*TRY(look_up(resources, "XObject", name)));
    if (form == nullptr) form = document_.find_stream(*TRY(look_up(*page_resources_, "XObject", name)));
    if (form == nullptr || !document_.resolve_or_null(form->value.get("Subtype")).is_name("Form")) return {};
    const PdfObject& own = document_.resolve_or_null(form->value.get("Resources"));
    const FormInScope entry{form, own.as_dictionary() != nullptr ? &own : &resources};
    // The resources are part of the key, because the same font name can mean another font under
    // others. A pair is queued only once, which ends the search of forms that paint themselves.
    if (seen_.insert(entry).second) pending_.push_back(entry);
    return {};
  }

  const pdf::EditableDocument& document_;
  pdf::ContentAccess access_;
  const PdfObject* page_resources_ = nullptr;
  std::map<const PdfObject*, CodeMeanings> meanings_;
  std::set<FormInScope> seen_;
  std::vector<FormInScope> pending_;
  bool found_ = false;
};

}  // namespace

Result<bool> page_has_text(const pdf::EditableDocument& document, pdf::ObjectId page,
                           const pdf::EditLimits& limits) {
  return TextSearch(document, TRY(pdf::ContentAccess::open(document, limits))).search_page(page);
}

}  // namespace vexa::ocr
