/*
 * Walks the objects and the content of a document and refuses it at the first thing that the part
 * of PDF/A does not allow. Names are compared as plain strings, so check_pdfa_retention first
 * makes a copy in which they are unescaped, and RetentionCheck sees only that copy. Dictionaries
 * and names are judged where they stand in an object, while forms, patterns, glyph procedures and
 * pages are also read operation by operation.
 */
#include "ocr/searchable/pdfa/retention_checks.h"

#include <set>

#include "base/text.h"
#include "pdf/edit/content_access.h"
#include "pdf/edit/object_type.h"
#include "pdf/reader/text_string.h"

namespace vexa::ocr {
namespace {

using pdf::PdfObject;

// An object itself has depth 0, so 64 levels may lie below it and a value at depth 65 is refused.
constexpr int max_depth = 64;
// The presence of one of these keys is enough for a refusal, whatever its value. The first match
// in this order is the one that the message names.
constexpr std::string_view forbidden_keys[] = {"AA",  "OpenAction",   "JavaScript", "EmbeddedFiles",
                                               "EF",  "OCProperties", "AcroForm",   "Alternates",
                                               "OPI", "PS",           "XFA"};

// The end of a refusal that names what avoids it.
std::string_view use(PdfaAdvice advice) {
  return advice == PdfaAdvice::ordinary_pdf ? "; use ordinary PDF" : "; use --force-ocr";
}

std::string_view requires_remedy(PdfaAdvice advice) {
  return advice == PdfaAdvice::ordinary_pdf ? " requires ordinary PDF" : " requires --force-ocr";
}

// Declared ahead because the two overloads call each other, for values in dictionaries and
// dictionaries in values.
void unescape_names(PdfObject& value);

void unescape_names(pdf::Dictionary& dictionary) {
  for (pdf::DictEntry& entry : dictionary) {
    entry.key = pdf::decode_name(entry.key);
    unescape_names(entry.value);
  }
}

// /Java#53cript is /JavaScript (ISO 32000-1, 7.3.5). The result is for comparing, and cannot be written.
void unescape_names(PdfObject& value) {
  if (pdf::Array* array = value.as_array()) {
    for (PdfObject& element : *array) unescape_names(element);
  } else if (pdf::Dictionary* dictionary = value.as_dictionary()) {
    unescape_names(*dictionary);
  } else if (const auto name = value.as_name()) {
    value = PdfObject::name(pdf::decode_name(*name));
  }
}

// Takes over only the pages and the objects. Each object is copied before its names are changed,
// so the document that will be written keeps its own spelling.
Result<pdf::EditableDocument> with_unescaped_names(const pdf::EditableDocument& document,
                                                   const StopTest& stop) {
  pdf::EditableDocument copy;
  copy.pages = document.pages;
  for (auto [id, object] : document.objects()) {
    TRY(stop());
    unescape_names(object.value);
    copy.set_object(id, std::move(object));
  }
  return copy;
}

// Whether the value is one of the names, or an array that holds one.
bool mentions(const PdfObject& value, std::initializer_list<std::string_view> names) {
  // A value that is neither an array nor a name counts as the empty name, which is in none of the
  // lists passed here.
  if (value.as_array() == nullptr) return is_one_of(value.as_name().value_or(""), names);
  return std::ranges::any_of(*value.as_array(),
                             [&](const PdfObject& element) { return mentions(element, names); });
}

// Inline images may use the short forms of keys and names, hence both spellings. A colour space
// that cs or CS reaches through a resource name is not seen here, but check_value meets its
// definition among the objects.
bool uses_cmyk(const pdf::ContentOperation& operation) {
  if (operation.image) return mentions(operation.image->get("ColorSpace", "CS"), {"DeviceCMYK", "CMYK"});
  if (is_one_of(operation.name, {"k", "K"})) return true;
  return is_one_of(operation.name, {"cs", "CS"}) && !operation.operands.empty() &&
         operation.operands.front().is_name("DeviceCMYK");
}

Failure forbidden_name(PdfaAdvice advice) {
  return fail("PDF/A retained color space or compression{}", requires_remedy(advice));
}

Status check_operation(pdf::ContentOperation& operation, PdfaAdvice advice) {
  // These names come from the bytes of the stream, which with_unescaped_names leaves as they are,
  // so they are unescaped here.
  for (PdfObject& operand : operation.operands) unescape_names(operand);
  if (operation.image) unescape_names(operation.image->dictionary);
  if (uses_cmyk(operation)) return fail("PDF/A CMYK page content{}", requires_remedy(advice));
  if (operation.image && mentions(operation.image->get("Filter", "F"), {"LZWDecode", "LZW"})) {
    return forbidden_name(advice);
  }
  return {};
}

Status check_content(pdf::ContentAccess& access, const pdf::StreamData& content, PdfaAdvice advice) {
  Status status = access.for_each_operation(content.view(), [advice](pdf::ContentOperation& operation) {
    return check_operation(operation, advice);
  });
  // Only syntax errors get the prefix; refusals from check_operation and exceeded limits go on
  // unchanged, so that callers can still recognise them.
  if (status || !status.error().message.starts_with(pdf::content_syntax_error)) return status;
  return fail("PDF/A content: {}", status.error().message);
}

// ISO 19005-1, 6.4.
bool has_transparency(const PdfObject& dictionary) {
  // A value that is not a name differs from every opaque one, so an /SMask that is a dictionary or
  // a reference, and a /BM that is an array, count as transparency.
  const auto differs = [&](std::string_view key, std::initializer_list<std::string_view> opaque_names) {
    const PdfObject* const value = dictionary.find(key);
    return value != nullptr && !is_one_of(value->as_name().value_or(""), opaque_names);
  };
  // A value that is not a number counts as 0 and so as translucent. A missing one is opaque.
  const auto is_translucent = [&](std::string_view key) {
    const PdfObject* const alpha = dictionary.find(key);
    return alpha != nullptr && pdf::object_as_number(*alpha).value_or(0) != 1;
  };
  return differs("SMask", {"None"}) || dictionary.get("S").is_name("Transparency") || is_translucent("ca") ||
         is_translucent("CA") || differs("BM", {"Normal", "Compatible"});
}

// Holds a reference to the document and one to the limits, so both must outlive it.
class RetentionCheck {
 public:
  RetentionCheck(const pdf::EditableDocument& document, PdfaPart part, const pdf::EditLimits& limits,
                 PdfaAdvice advice)
      : document_(document),
        part_(part),
        advice_(advice),
        limits_(limits),
        pacer_(limits.stop, values_between_polls) {}

  Status check_document() {
    for (const auto& [id, object] : document_.objects()) {
      TRY(check_value(object.value, 0));
      // Forms and patterns are found by their own dictionaries and read even if no page paints
      // them. Page content has no such mark, so the second loop reaches it through the pages.
      if (is_form_or_pattern(object)) TRY(check_content_stream(object));
    }
    for (const pdf::ObjectId page : document_.pages) {
      TRY(limits_.stop());
      pdf::ContentAccess access = TRY(pdf::ContentAccess::open(document_, limits_));
      TRY(check_content(access, TRY(access.page_content(page)), advice_));
    }
    return {};
  }

 private:
  static constexpr std::uint64_t values_between_polls = 256;

  const PdfObject& entry(const PdfObject& dictionary, std::string_view key) const {
    return document_.resolve_or_null(dictionary.get(key));
  }

  // Empty for any other value.
  std::string_view name_entry(const PdfObject& dictionary, std::string_view key) const {
    return entry(dictionary, key).as_name().value_or("");
  }

  // A shading pattern has /PatternType but no stream, and so no operations to read.
  bool is_form_or_pattern(const pdf::EditableObject& object) const {
    return object.stream &&
           (name_entry(object.value, "Subtype") == "Form" || object.value.find("PatternType") != nullptr);
  }

  bool lacks_font_program(const PdfObject& dictionary) const {
    if (name_entry(dictionary, "Type") != "Font") return false;
    // The program of a Type0 font belongs to its descendant, which is checked as a font itself,
    // and the glyphs of a Type3 font are content streams.
    if (is_one_of(name_entry(dictionary, "Subtype"), {"Type0", "Type3"})) return false;
    const PdfObject& descriptor = entry(dictionary, "FontDescriptor");
    for (const std::string_view key : {"FontFile", "FontFile2", "FontFile3"}) {
      const pdf::EditableObject* const program = document_.find_stream(descriptor.get(key));
      // An empty stream does not count as a font program. A font without a descriptor, as the
      // standard 14 may be, finds none and is refused.
      if (program != nullptr && program->stream->size() > 0) return false;
    }
    return true;
  }

  // /Type is optional in annotations and actions, so their required entries are looked for as well.
  bool is_interactive(const PdfObject& dictionary) const {
    return is_one_of(name_entry(dictionary, "Type"), {"Annot", "Action"}) ||
           is_one_of(name_entry(dictionary, "S"), {"JavaScript", "Launch"}) ||
           (!name_entry(dictionary, "Subtype").empty() && entry(dictionary, "Rect").as_array() != nullptr);
  }

  // References are not followed: what they lead to is checked as an object of its own.
  Status check_value(const PdfObject& value, int depth) {
    TRY(pacer_.advance());
    // Since references are not followed, only direct nesting adds depth, and objects that refer to
    // each other cannot make this loop.
    if (depth > max_depth) return fail("PDF/A object depth limit exceeded");
    if (const pdf::Array* array = value.as_array()) {
      for (const PdfObject& element : *array) TRY(check_value(element, depth + 1));
    } else if (const pdf::Dictionary* dictionary = value.as_dictionary()) {
      TRY(check_dictionary(value));
      for (const pdf::DictEntry& element : *dictionary) TRY(check_value(element.value, depth + 1));
      TRY(check_glyph_procedures(value));
    } else if (mentions(value, {"LZWDecode", "DeviceCMYK"}) ||
               (part_ == PdfaPart::one && value.is_name("JPXDecode"))) {
      return forbidden_name(advice_);
    }
    return {};
  }

  // Does not look into nested values, which check_value visits by itself. Fonts come first, so a
  // font without a program is reported as such even if it also has a forbidden key.
  Status check_dictionary(const PdfObject& dictionary) const {
    if (lacks_font_program(dictionary)) return fail("PDF/A requires embedded source fonts{}", use(advice_));
    for (const std::string_view key : forbidden_keys) {
      if (dictionary.find(key) == nullptr) continue;
      if (advice_ == PdfaAdvice::ordinary_pdf) return fail("PDF/A cannot retain {}; use ordinary PDF", key);
      return fail("PDF/A cannot retain {}; use ordinary PDF or --force-ocr", key);
    }
    if (is_interactive(dictionary))
      return fail("PDF/A cannot retain interactive annotations{}", use(advice_));
    if (part_ == PdfaPart::one && has_transparency(dictionary)) {
      return fail("PDF/A-1 transparency{}", requires_remedy(advice_));
    }
    return {};
  }

  // Of a Type 3 font; nothing in their own dictionaries marks them as content.
  Status check_glyph_procedures(const PdfObject& dictionary) {
    const pdf::Dictionary* const procedures = entry(dictionary, "CharProcs").as_dictionary();
    if (procedures == nullptr) return {};
    for (const pdf::DictEntry& glyph : *procedures) {
      TRY(pacer_.advance());
      if (const pdf::EditableObject* stream = document_.find_stream(glyph.value))
        TRY(check_content_stream(*stream));
    }
    return {};
  }

  Status check_content_stream(const pdf::EditableObject& stream) {
    // A procedure that two fonts share, or one that is also marked as a form, is read only once.
    // The addresses stay valid as keys because the copy does not change during the check.
    if (!checked_streams_.insert(&stream).second) return {};
    TRY(limits_.stop());
    pdf::ContentAccess access = TRY(pdf::ContentAccess::open(document_, limits_));
    return check_content(access, TRY(access.decode(stream)), advice_);
  }

  const pdf::EditableDocument& document_;
  PdfaPart part_;
  PdfaAdvice advice_;
  const pdf::EditLimits& limits_;
  StopPacer pacer_;
  std::set<const pdf::EditableObject*> checked_streams_;
};

}  // namespace

Status check_pdfa_retention(const pdf::EditableDocument& document, PdfaPart part,
                            const pdf::EditLimits& limits, PdfaAdvice advice) {
  // This copy must live until check_document returns, and is then dropped.
  const pdf::EditableDocument unescaped = TRY(with_unescaped_names(document, limits.stop));
  return RetentionCheck(unescaped, part, limits, advice).check_document();
}

}  // namespace vexa::ocr
