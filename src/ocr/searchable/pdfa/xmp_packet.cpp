/*
 * Builds the XMP metadata of a PDF/A file as one string: a fixed opening that declares the
 * namespaces, the PDF/A claim, an element for each Info entry of the table that is present, and a
 * fixed closing. Each value takes two steps in order: its bytes are decoded to UTF-8 as their
 * leading mark tells, then the text is checked and escaped for XML. A value that fails either step
 * fails the whole packet.
 */
#include "ocr/searchable/pdfa/xmp_packet.h"

#include "base/utf8.h"
#include "pdf/edit/object_type.h"
#include "pdf/reader/code_pages.h"

namespace vexa::ocr {
namespace {

struct Container {
  std::string_view opening;
  std::string_view closing;
};

constexpr Container language_alternative = {R"(<rdf:Alt><rdf:li xml:lang="x-default">)",
                                            "</rdf:li></rdf:Alt>"};
// The whole string becomes a single item: an Author of "A; B" stays one creator.
constexpr Container sequence = {"<rdf:Seq><rdf:li>", "</rdf:li></rdf:Seq>"};

// Pairs a key of the Info dictionary with the XMP element that repeats it. An empty container puts
// the text straight into the element.
struct Property {
  std::string_view info_key;
  std::string_view element;
  Container container;
};

// ISO 19005-1, 6.7.3.
constexpr Property properties[] = {
    {"Title", "dc:title", language_alternative},
    {"Author", "dc:creator", sequence},
    {"Subject", "dc:description", language_alternative},
    {"Keywords", "pdf:Keywords", {}},
    {"Creator", "xmp:CreatorTool", {}},
    {"Producer", "pdf:Producer", {}},
};

// Each prefix used in the table above or in make_xmp_packet must be declared here. The three
// elements left open are closed by packet_closing in reverse order.
constexpr std::string_view packet_opening =
    "<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    R"(<x:xmpmeta xmlns:x="adobe:ns:meta/">)"
    R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
    R"(<rdf:Description rdf:about="")"
    R"( xmlns:pdfaid="http://www.aiim.org/pdfa/ns/id/")"
    R"( xmlns:dc="http://purl.org/dc/elements/1.1/")"
    R"( xmlns:pdf="http://ns.adobe.com/pdf/1.3/")"
    R"( xmlns:xmp="http://ns.adobe.com/xap/1.0/">)";
constexpr std::string_view packet_closing = "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";

constexpr std::string_view undecodable_text = "decoding text string failed";

// A single last byte is the high half of a code unit.
Result<std::string> decode_strict_utf16be(ByteView bytes) {
  std::u16string units;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    // An odd length is padded with a zero low byte: 00 41 00 gives the units 0041 and 0000, and
    // to_character_data later drops that trailing NUL.
    units.push_back(static_cast<char16_t>(bytes[i] << 8 | (i + 1 < bytes.size() ? bytes[i + 1] : 0)));
  }
  // An unpaired surrogate, such as D800 before 0041, has no UTF-8 form, so the way back gives
  // other units and the text is refused.
  std::string text = utf16_to_utf8(units);
  if (utf8_to_utf16(text) != units) return fail(undecodable_text);
  return text;
}

std::string decode_printable_pdf_doc(ByteView bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    const char16_t c = pdf::pdf_doc_encoding[byte];
    // What fails this test is dropped without an error, so this decoder cannot fail, unlike those
    // for marked text.
    if (c >= ' ' && c != 0x7F && c != replacement_character) append_utf8(text, c);
  }
  return text;
}

// Unlike a viewer, we must not put U+FFFD into an archive's metadata for what cannot be decoded.
Result<std::string> decode_info_text(const pdf::PdfObject& value) {
  if (value.as_string() == nullptr) return pdf::wrong_type("String", value);
  const ByteView bytes = value.as_string()->bytes;
  if (as_text(bytes).starts_with(pdf::utf16be_mark)) {
    return decode_strict_utf16be(bytes.subspan(pdf::utf16be_mark.size()));
  }
  if (!as_text(bytes).starts_with(pdf::utf8_mark)) return decode_printable_pdf_doc(bytes);
  if (!is_valid_utf8(as_text(bytes))) return fail(undecodable_text);
  return std::string(as_text(bytes));
}

// XML 1.0, 2.2.
bool is_xml_character(char32_t c) {
  return c < ' ' ? c == '\t' || c == '\n' || c == '\r' : c != 0xFFFE && c != 0xFFFF;
}

Result<std::string> to_character_data(std::string_view text) {
  while (text.ends_with('\0')) text.remove_suffix(1);  // Some scanners write the terminator of a C string.
  std::string escaped;
  for (const char32_t c : decode_utf8(text)) {
    // A NUL inside the text still fails here, since only those at its end were removed.
    if (!is_xml_character(c)) return fail("PDF/A metadata contains an invalid XML character");
    // Quotes need no escape, as the text lands between tags and not in an attribute.
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: append_utf8(escaped, c);
    }
  }
  return escaped;
}

}  // namespace

Result<std::string> make_xmp_packet(const pdf::EditableDocument& document, PdfaPart part) {
  std::string packet =
      fmt::format("{}<pdfaid:part>{}</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>", packet_opening,
                  static_cast<int>(part));
  const pdf::PdfObject* const entry = dictionary_get(document.trailer, "Info");
  const pdf::PdfObject& info = entry != nullptr ? document.resolve_or_null(*entry) : pdf::null_object();
  for (const Property& property : properties) {
    const pdf::PdfObject& value = document.resolve_or_null(info.get(property.info_key));
    // An absent entry gives no element, while an empty string gives an empty one.
    if (value.is_null()) continue;
    const Result<std::string> text = decode_info_text(value);
    if (!text) return fail("PDF/A metadata: {}", text.error().message);
    const std::string content = TRY(to_character_data(*text));
    packet += fmt::format("<{0}>{1}{2}{3}</{0}>", property.element, property.container.opening, content,
                          property.container.closing);
  }
  packet += packet_closing;
  return packet;
}

}  // namespace vexa::ocr
