/*
 * Fills a PdfFont from a composite font dictionary and turns a failure on the way into a font that
 * may still be measured. read_font checks the encoding and the descendant, stores metrics and text
 * maps, and loads the glyph program last, so an error keeps the fields stored before it.
 * load_composite_font then puts the error's message in a NoProgram, with the blank codes worked
 * out from those fields.
 */
#include "pdf/fonts/composite_font.h"

#include "pdf/fonts/font_values.h"
#include "pdf/fonts/standard_faces.h"
#include "pdf/fonts/truetype_font.h"

namespace vexa::pdf {
namespace {

constexpr std::size_t cid_count = 65536;
constexpr std::uint64_t width_entry_bytes = 64;
constexpr std::string_view malformed_widths = "malformed CID widths";

// Reads a /W array (ISO 32000-1, 9.7.4.3): groups of "first [w w ...]" and "first last w".
class CidWidthReader {
 public:
  CidWidthReader(PdfDocument& document, const Array& elements) : document_(document), rest_(elements) {}

  Result<std::map<std::uint16_t, double>> read() && {
    while (!rest_.empty()) {
      // The element after the first CID decides the form: an array holds the widths of consecutive
      // CIDs, anything else is the last CID and the width follows it. [10 [500 600] 20 22 700]
      // gives 500 to CID 10, 600 to 11, and 700 to 20 through 22.
      const std::size_t first = TRY(required(object_as_cid(TRY(next())), malformed_widths));
      const PdfObject second = TRY(next());
      TRY(second.as_array() ? read_list(first, *second.as_array()) : read_range(first, second));
    }
    return std::move(widths_);
  }

 private:
  Result<PdfObject> next() {
    if (rest_.empty()) return fail(malformed_widths);
    const PdfObject& element = rest_.front();
    rest_ = rest_.subspan(1);
    return document_.resolve_reference(element);
  }

  // Runs before the map grows. Callers pass at most 65536 entries, so the product stays within 4
  // MiB. CIDs that repeat are charged again.
  Status charge(std::uint64_t entries) {
    TRY(document_.budget().charge_working_memory(entries));
    return document_.budget().charge_decoded(entries * width_entry_bytes);
  }

  Status read_list(std::size_t cid, const Array& list) {
    // Keeps the cast below from wrapping: a list that starts at CID 65535 may hold one width, not
    // two.
    if (cid + list.size() > cid_count) return fail(malformed_widths);
    TRY(charge(list.size()));
    for (const PdfObject& element : list) {
      const double width =
          TRY(required(TRY(document_.resolve_reference(element)).as_finite(), malformed_widths));
      widths_[static_cast<std::uint16_t>(cid++)] = width;
    }
    return {};
  }

  Status read_range(std::size_t first, const PdfObject& last_value) {
    const std::size_t last = TRY(required(object_as_cid(last_value), malformed_widths));
    // Without this check the unsigned count that is charged below would wrap.
    if (last < first) return fail(malformed_widths);
    const double width = TRY(required(TRY(next()).as_finite(), malformed_widths));
    TRY(charge(last - first + 1));
    // The counter is wider than a CID, since a 16-bit one would never pass a last CID of 65535. A
    // later group overwrites the widths of an earlier one.
    for (std::size_t cid = first; cid <= last; ++cid) widths_[static_cast<std::uint16_t>(cid)] = width;
    return {};
  }

  PdfDocument& document_;
  std::span<const PdfObject> rest_;
  std::map<std::uint16_t, double> widths_;
};

Result<CidMetrics> read_cid_metrics(PdfDocument& document, const PdfObject& descendant) {
  CidMetrics metrics;
  if (const PdfObject value = TRY(document.resolve_entry(descendant, "DW")); !value.is_null()) {
    metrics.default_width = TRY(required(value.as_finite(), malformed_widths));
  }
  if (const PdfObject value = TRY(document.resolve_entry(descendant, "W")); !value.is_null()) {
    const Array* elements = TRY(required(value.as_array(), malformed_widths));
    metrics.cid_widths = TRY(CidWidthReader(document, *elements).read());
  }
  return metrics;
}

Result<PdfObject> read_descendant(PdfDocument& document, const PdfObject& dictionary) {
  const PdfObject value = TRY(document.resolve_entry(dictionary, "DescendantFonts"));
  const Array* descendants = value.as_array();
  if (descendants == nullptr || descendants->size() != 1) return fail("malformed /DescendantFonts");
  return document.resolve_reference_chain(descendants->front());
}

Result<CidTrueTypeProgram> load_program(PdfDocument& document, const PdfObject& descendant,
                                        const PdfObject& descriptor) {
  if (descriptor.get("FontFile2").is_null()) return fail("the font is not embedded");
  CidTrueTypeProgram program;
  program.file =
      TRY(load_truetype_file(TRY(load_stream_entry(document, descriptor, "FontFile2")), document.budget()));

  const PdfObject mapping = TRY(document.resolve_entry(descendant, "CIDToGIDMap"));
  if (mapping.is_null() || mapping.is_name("Identity")) return program;
  StreamData map = TRY(load_stream_entry(document, descendant, "CIDToGIDMap"));
  // Two bytes for each CID make 131072 at most. A shorter map is accepted, so it need not cover
  // every CID.
  if (map.size() % 2 != 0 || map.size() > 2 * cid_count) return fail("malformed /CIDToGIDMap");
  if (map.is_borrowed()) TRY(document.budget().charge_decoded(map.size()));
  program.cid_to_gid = std::move(map).take();
  return program;
}

Status read_font(PdfDocument& document, const PdfObject& dictionary, PdfFont& font) {
  const PdfObject encoding = document.entry_or_null(dictionary, "Encoding");
  const auto cmap = predefined_cmap(encoding.as_name().value_or(""));
  if (!cmap && !encoding.is_name("Identity-H")) return fail("unsupported CMap");

  const PdfObject descendant = TRY(read_descendant(document, dictionary));
  const PdfObject subtype = document.entry_or_null(descendant, "Subtype");
  if (!subtype.is_name("CIDFontType2") && !(cmap && subtype.is_name("CIDFontType0"))) {
    return fail("unsupported kind of CIDFont");
  }
  const PdfObject descriptor = TRY(document.resolve_entry(descendant, "FontDescriptor"));

  font.cid_metrics = TRY(read_cid_metrics(document, descendant));
  font.cmap = cmap;
  font.to_unicode = read_to_unicode(document, dictionary);
  // A predefined CMap gives the codes a meaning only when the dictionary has no /ToUnicode at all.
  // With one that cannot be read, this is false.
  font.has_unicode = font.to_unicode || (cmap && dictionary.find("ToUnicode") == nullptr);
  read_descent_and_ascent(document, descriptor, font);
  // Comes after the metrics and the text map are stored, so that this failure costs only the
  // glyphs.
  if (cmap) return fail("glyphs under a predefined CMap are not supported");
  font.program = TRY(load_program(document, descendant, descriptor));
  return {};
}

// Under a predefined CMap, U+0020 and U+3000 are looked up from UTF-16 text, and the loop relies
// on each lookup taking what it read off `text`. Otherwise only codes whose text is exactly one
// space count.
std::set<std::uint16_t> space_cids(const PdfFont& font) {
  std::set<std::uint16_t> cids;
  if (font.cmap) {
    static constexpr std::array<std::uint8_t, 4> space_and_ideographic_space = {0x00, 0x20, 0x30, 0x00};
    ByteView text = space_and_ideographic_space;
    while (const auto space = next_cid_from_utf16(*font.cmap, text)) cids.insert(space->cid);
  } else if (font.to_unicode) {
    for (const auto& [code, text] : *font.to_unicode) {
      if (text == " ") cids.insert(code);
    }
  }
  return cids;
}

}  // namespace

void load_composite_font(PdfDocument& document, const PdfObject& dictionary, PdfFont& font) {
  const Status status = read_font(document, dictionary, font);
  if (status) return;
  font.program = NoProgram{status.error().message, space_cids(font)};
  // The metrics are absent when the failure came before they were stored. The face is looked up
  // first because standard_font_from_name would answer an unknown name with a substitute's widths.
  if (!font.cid_metrics && find_standard_face(font.base_name) != nullptr) {
    font.standard_widths = standard_font_from_name(font.base_name)->standard_widths;
  }
}

}  // namespace vexa::pdf
