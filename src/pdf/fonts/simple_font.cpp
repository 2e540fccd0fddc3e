/*
 * Fills a font from its dictionary with widths, encoding, metrics, a program to draw with and the
 * meaning of its codes. The steps share the loader's members and depend on their order: the
 * encoding is needed to load a program, and the Unicode step looks at the program that was loaded.
 * The first failure becomes NoProgram, while what earlier steps stored in the font remains. Only a
 * failure to load the program is held back until the Unicode steps have run.
 */
#include "pdf/fonts/simple_font.h"

#include "base/arithmetic.h"
#include "pdf/fonts/cff_font.h"
#include "pdf/fonts/encoding.h"
#include "pdf/fonts/font_values.h"
#include "pdf/fonts/page_resources.h"
#include "pdf/fonts/standard_faces.h"
#include "pdf/fonts/truetype_font.h"
#include "pdf/fonts/type3_font.h"

namespace vexa::pdf {
namespace {

// Bit 3 of /Flags, as the PDF standard counts from 1.
constexpr std::uint32_t symbolic_flag = 1 << 2;

class SimpleFontLoader {
 public:
  // The base name must be set by now, since the standard face is looked up by it. The match is
  // exact, so a subset name such as "ABCDEF+Helvetica" leaves the face null.
  SimpleFontLoader(PdfDocument& document, const PdfObject& dictionary, PdfFont& font)
      : document_(document),
        dictionary_(dictionary),
        font_(font),
        face_(find_standard_face(font.base_name)) {}

  void load() {
    const Status status = read_all();
    // Spaces can still be drawn as blanks without a program. They are worked out from as much of
    // the encoding as had been read before the failure.
    if (!status) font_.program = NoProgram{status.error().message, space_codes()};
  }

 private:
  Status read_all() {
    TRY(read_widths());
    descriptor_ = TRY(document_.resolve_entry(dictionary_, "FontDescriptor"));
    encoding_object_ = TRY(document_.resolve_entry(dictionary_, "Encoding"));
    encoding_ = TRY(read_encoding(document_, encoding_object_));
    // A font with a standard name gets these metrics even when it embeds a program of its own. The
    // descriptor is read afterwards, so that its descent and ascent have the last word.
    if (face_ != nullptr) apply_standard_metrics(font_, standard_program());
    read_descent_and_ascent(document_, descriptor_, font_);

    // The text of a font that we cannot draw still has its meaning.
    Result<FontProgram> program = load_program();
    // This has to precede read_unicode, which takes the code names from a CFF program if it finds
    // one here.
    if (program) font_.program = std::move(*program);
    TRY(read_unicode());
    TRY(silence_notdef_codes());
    if (!program) return fail(program.error());
    return {};
  }

  Status read_widths() {
    // A missing /FirstChar, or one that is not a number, counts as 0. A /Widths that is not an
    // array is passed over, but one with an element that is not a number fails the font.
    const double first_char = document_.entry_or_null(dictionary_, "FirstChar").as_f64().value_or(0);
    font_.first_char = saturating_cast<std::uint64_t>(first_char);
    const PdfObject widths = document_.entry_or_null(dictionary_, "Widths");
    if (const Array* elements = widths.as_array()) {
      TRY(document_.budget().charge_decoded(elements->size() * sizeof(double)));
      font_.widths = TRY(with_message(parse_number_array(*elements), "malformed /Widths"));
    }
    return {};
  }

  // Looks at the entry without following a reference. A program that is named but cannot be
  // fetched thus counts as embedded, and no standard face takes its place.
  bool embeds(std::string_view key) const { return !descriptor_.get(key).is_null(); }

  bool is_symbolic() {
    const double flags = document_.entry_or_null(descriptor_, "Flags").as_f64().value_or(0);
    return (saturating_cast<std::uint32_t>(flags) & symbolic_flag) != 0;
  }

  // An embedded program goes before a standard face, and one of an unsupported kind fails rather
  // than fall back to the face, whose shapes could differ. A TrueType font is not drawn with a
  // standard face even if it has the name of one.
  Result<FontProgram> load_program() {
    const PdfObject subtype = document_.entry_or_null(dictionary_, "Subtype");
    if (subtype.is_name("Type3")) return TRY(load_type3_font(document_, dictionary_, encoding_));
    if (embeds("FontFile2")) {
      if (!subtype.is_name("TrueType")) return fail("TrueType program in a font of another type");
      return TRY(load_truetype_program());
    }
    if (embeds("FontFile3")) {
      const PdfObject stream = TRY(document_.resolve_entry(descriptor_, "FontFile3"));
      if (!subtype.is_name("Type1") || !document_.entry_or_null(stream, "Subtype").is_name("Type1C")) {
        return fail("unsupported kind of /FontFile3");
      }
      StreamData data = TRY(load_stream_entry(document_, descriptor_, "FontFile3"));
      return TRY(load_type1c_program(std::move(data), encoding_, document_.budget()));
    }
    if (embeds("FontFile")) return fail("Type 1 font programs are not supported");
    if (face_ == nullptr || subtype.is_name("TrueType")) return fail("the font is not embedded");
    return standard_program();
  }

  Result<TrueTypeProgram> load_truetype_program() {
    const bool is_win_ansi = encoding_object_.is_name("WinAnsiEncoding");
    // Two cases are handled: /WinAnsiEncoding by name, and no /Encoding at all in a font flagged
    // symbolic. An encoding dictionary, even one based on WinAnsiEncoding, belongs to neither.
    if (!is_win_ansi && !(encoding_object_.is_null() && is_symbolic())) {
      return fail("unsupported encoding of a TrueType font");
    }
    StreamData data = TRY(load_stream_entry(document_, descriptor_, "FontFile2"));
    return is_win_ansi ? load_win_ansi_truetype(std::move(data), document_.budget())
                       : load_symbolic_truetype(std::move(data), document_.budget());
  }

  // No Latin encoding applies to Symbol and ZapfDingbats, though producers often name one. A name that we do
  // not know is mostly PDFDocEncoding, to which WinAnsiEncoding comes nearest.
  BuiltinProgram standard_program() const {
    const CodeNames* base = face_->encoding;
    if (face_->is_latin()) base = encoding_.base_is_unknown ? &win_ansi_encoding : &encoding_.base_or(*base);
    return builtin_program(*face_, encoding_.apply_differences(*base));
  }

  Status read_unicode() {
    // A /ToUnicode entry settles the matter even if it cannot be read: has_unicode is then false,
    // and the encoding is not tried instead.
    if (dictionary_.find("ToUnicode") != nullptr) {
      font_.to_unicode = read_to_unicode(document_, dictionary_);
      font_.has_unicode = font_.to_unicode.has_value();
      return {};
    }
    const auto* cff = std::get_if<std::shared_ptr<const CffProgram>>(&font_.program);
    if (cff != nullptr || encoding_object_.is_name("MacRomanEncoding")) {
      // A CFF program brings its own names for the codes, and these are used even if the
      // dictionary names MacRomanEncoding.
      const CodeNames& own = cff != nullptr ? (*cff)->font.code_names : mac_roman_encoding;
      font_.to_unicode = TRY(encoding_unicode_map(encoding_, own, document_.budget()));
      font_.has_unicode = true;
      return {};
    }
    // No map is stored on this path, only whether the codes have a known meaning. Symbol and
    // ZapfDingbats are left out because their codes do not stand for Latin text.
    font_.has_unicode = (encoding_object_.is_null() || encoding_object_.is_name("WinAnsiEncoding")) &&
                        (face_ == nullptr || face_->is_latin());
    return {};
  }

  Status silence_notdef_codes() {
    for (const auto& [code, difference] : encoding_.differences) {
      if (difference.name != notdef_name) continue;
      if (!font_.to_unicode) font_.to_unicode.emplace();
      // What /ToUnicode says about a code goes before the empty text given to .notdef here.
      if (font_.to_unicode->contains(code)) continue;
      TRY(document_.budget().charge_decoded(unicode_entry_bytes));
      font_.to_unicode->emplace(code, "");
    }
    return {};
  }

  // What a symbolic font's own encoding has at code 32 is anyone's guess.
  std::set<std::uint16_t> space_codes() {
    static constexpr CodeNames unknown{};
    // Differences apply on top of the base. If one puts "space" at code 160 of a font that is not
    // symbolic and names no base, both 32 and 160 are blank.
    const CodeNames names =
        encoding_.apply_differences(encoding_.base_or(is_symbolic() ? unknown : standard_encoding));
    std::set<std::uint16_t> codes;
    for (std::uint16_t code = 0; code < simple_code_count; ++code) {
      if (names[code] == "space") codes.insert(code);
    }
    return codes;
  }

  PdfDocument& document_;
  const PdfObject& dictionary_;
  PdfFont& font_;
  const StandardFace* face_;
  PdfObject descriptor_;
  PdfObject encoding_object_;
  FontEncoding encoding_;
};

}  // namespace

void load_simple_font(PdfDocument& document, const PdfObject& dictionary, PdfFont& font) {
  SimpleFontLoader(document, dictionary, font).load();
}

}  // namespace vexa::pdf
