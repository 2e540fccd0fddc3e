/*
 * Gathers what a form field or free-text annotation shows: its font, colour, text, options or
 * button mark. classify_field comes first and settles the kind and flags; read_form_field then
 * runs a FieldReader for one field, which reads the text style and values before the step for that
 * kind. Many entries may be inherited from parent fields. Limits on nesting, text, items and cells
 * bound the work that a document can cause, and exceeding one of them fails the field.
 */
#include "pdf/content/form_field.h"

#include <cmath>
#include <deque>
#include <set>

#include "base/arithmetic.h"
#include "base/text.h"
#include "base/utf8.h"
#include "pdf/reader/parser.h"
#include "pdf/reader/text_string.h"

namespace vexa::pdf {
namespace {

// ISO 32000-1, tables 226, 228 and 230.
constexpr std::int32_t multiline_flag = 1 << 12;
constexpr std::int32_t password_flag = 1 << 13;
constexpr std::int32_t radio_flag = 1 << 15;
constexpr std::int32_t push_button_flag = 1 << 16;
constexpr std::int32_t combo_flag = 1 << 17;
constexpr std::int32_t file_select_flag = 1 << 20;
constexpr std::int32_t comb_flag = 1 << 24;

constexpr int max_ancestors = 127;
// Limits the default appearance string by itself, and separately the sum of the texts read for one
// field.
constexpr std::size_t max_text_bytes = 65536;
constexpr std::size_t max_items = 4096;
constexpr double max_comb_cells = 65536;

// ZapfDingbats' check, cross, star, dot, square and diamond.
constexpr std::string_view button_marks = "48Hlnu";
constexpr char check_mark = '4';
constexpr char dot_mark = 'l';

// The value that a field has or inherits from one of its first 127 ancestors; null when there is none. A
// field that would need a 128th fails, so that a cycle of /Parent links ends.
Result<PdfObject> inherited_field_value(PdfDocument& document, const PdfObject& field, std::string_view key) {
  // Keeps the parent alive while `current` points at it. The next parent is fully resolved from
  // the old one before the assignment replaces it.
  PdfObject ancestor;
  const PdfObject* current = &field;
  for (int ancestors = 0;; ++ancestors) {
    PdfObject value = TRY(document.resolve_entry(*current, key));
    if (!value.is_null() || current->find("Parent") == nullptr) return value;
    if (ancestors == max_ancestors) return fail("form fields nested too deeply");
    ancestor = TRY(document.resolve_entry(*current, "Parent"));
    current = &ancestor;
  }
}

// The settings gathered so far from a default appearance string. Later operators override earlier
// ones, and what the string does not set keeps the values given here.
struct DefaultAppearance {
  std::string font_name = "Helv";
  double font_size = 12;
  AnnotationColor color{0};

  // `before` holds the objects that precede the operator.
  Status apply(const PdfObject& op, const std::deque<PdfObject>& before) {
    // The font name is the second object from the end and the size is the last. An operand of the
    // wrong type leaves its setting as it was.
    if (op.is_token("Tf") && before.size() >= 2) {
      const std::string_view name = before[before.size() - 2].as_name().value_or("");
      if (!name.empty()) font_name = decode_name(name);
      font_size = before.back().as_f64().value_or(font_size);
    }
    for (const DeviceSpace space : {DeviceSpace::gray, DeviceSpace::rgb, DeviceSpace::cmyk}) {
      const auto count = static_cast<std::ptrdiff_t>(component_count(space));
      if (op.is_token(device_color_operator(space, PaintSide::fill)) && std::ssize(before) >= count) {
        // Takes just the operands nearest to the operator, so leftovers from earlier ones do no
        // harm. In "/Helv 12 Tf 1 0 0 rg", `before` holds Tf, 1, 0 and 0 when rg arrives, and the
        // last three become the colour.
        color = TRY(parse_number_array(Array(before.end() - count, before.end())));
      }
    }
    const auto is_finite = [](double value) { return std::isfinite(value); };
    if (!is_finite(font_size) || !std::ranges::all_of(color, is_finite))
      return fail("invalid default appearance");
    return {};
  }
};

Result<DefaultAppearance> parse_default_appearance(const PdfObject& value, PdfBudget& budget) {
  DefaultAppearance appearance;
  // Anything but a string, null included, gives the default font, size and colour.
  if (value.as_string() == nullptr) return appearance;
  const std::string text = decode_text_string(value.as_string()->bytes);
  if (text.size() > max_text_bytes) return fail("default appearance too long");

  PdfLexer lexer(as_bytes(text));
  std::deque<PdfObject> recent;
  for (lexer.skip_whitespace_and_comments(); !lexer.at_end(); lexer.skip_whitespace_and_comments()) {
    PdfObject object = TRY(parse_object(lexer, budget));
    TRY(appearance.apply(object, recent));
    // Four objects are enough, since k takes the most operands of the operators handled here.
    // Dropping the oldest keeps the memory constant however long the string is.
    if (recent.size() == component_count(DeviceSpace::cmyk)) recent.pop_front();
    recent.push_back(std::move(object));
  }
  return appearance;
}

class FieldReader {
 public:
  FieldReader(PaintContext& context, const PdfObject& annotation, const FieldType& type)
      : context_(context), document_(context.document()), annotation_(annotation), field_{.type = type} {}

  // Can be called only on an expiring reader, because it moves the field out at the end. Style and
  // values must be read before the switch: the steps for text fields and choices rework the text
  // that read_values stores.
  Result<FormField> read(const PdfObject& characteristics) && {
    TRY(read_text_style());
    TRY(read_values());
    switch (field_.type.kind) {
      case FieldKind::text: TRY(read_text_field()); break;
      case FieldKind::combo_box:
      case FieldKind::list_box: TRY(read_choices()); break;
      case FieldKind::push_button:
      case FieldKind::check_box:
      case FieldKind::radio_button: TRY(read_button(characteristics)); break;
    }
    return std::move(field_);
  }

 private:
  Result<PdfObject> inherited(std::string_view key) {
    return inherited_field_value(document_, annotation_, key);
  }

  bool has_flag(std::int32_t flags) const { return (field_.type.flags & flags) != 0; }

  // All the texts of one widget share one limit.
  Result<std::string> field_text_value(const PdfObject& value) {
    const PdfObject direct = TRY(document_.resolve_reference(value));
    std::string text;
    if (const PdfString* string = direct.as_string()) text = decode_text_string(string->bytes);
    // The name Off yields an empty text, as does a value that is neither a string nor a name.
    if (const auto name = direct.as_name(); name && name != "Off") text = decode_name(*name);
    // The total runs on across calls, so many short options can reach the limit as surely as one
    // long value.
    text_bytes_ += text.size();
    if (text_bytes_ > max_text_bytes) return fail("too much text in a form field");
    return text;
  }

  Status read_text_style() {
    const FormDefaults& defaults = *TRY(context_.form_defaults());
    PdfObject text = TRY(inherited("DA"));
    // The form's own default appearance is used only when neither the field nor its ancestors have
    // one.
    if (text.is_null()) text = TRY(document_.resolve_entry(defaults.dictionary, "DA"));
    DefaultAppearance appearance = TRY(parse_default_appearance(text, document_.budget()));
    field_.font = TRY(choose_font(defaults.resources, appearance.font_name));
    field_.font_size = appearance.font_size;
    field_.text_color = std::move(appearance.color);
    // A button's caption or mark is always centred.
    const bool button = field_.is_state_button() || field_.type.kind == FieldKind::push_button;
    field_.quadding = button ? 1 : TRY(inherited("Q")).as_f64().value_or(0);
    return {};
  }

  Result<SharedFont> choose_font(const PageResources& resources, std::string_view name) {
    // The button marks are character codes of this font, so the font named by the appearance
    // string is not used for them.
    if (field_.is_state_button()) return context_.standard_font("ZapfDingbats");
    const auto entry = resources.fonts.find(name);
    // A name that the form's resources do not list is tried as the name of a standard font.
    if (entry == resources.fonts.end()) return context_.standard_font(name);
    SharedFont font = TRY(entry->second.load());
    // Field text is laid out in WinAnsi codes and drawn from outlines, which these two kinds cannot serve.
    if (font->cid_metrics || font->type3() != nullptr) return context_.standard_font("Helvetica");
    // A standard font may have any other encoding, under which those codes would draw other letters or none.
    if (std::holds_alternative<BuiltinProgram>(font->program)) return context_.recoded_font(font);
    return font;
  }

  Status read_values() {
    const PdfObject value = TRY(inherited(field_.type.free_text ? "Contents" : "V"));
    const Array elements = value.as_array() != nullptr ? *value.as_array() : Array{value};
    if (elements.size() > max_items) return fail("too many values in a form field");
    for (const PdfObject& element : elements) values_.push_back(TRY(field_text_value(element)));
    // A null value still leaves one empty text in `values_`, so a separate flag records whether
    // there is a real value. When it is set, `values_.front()` exists.
    has_value_ = !value.is_null() && !values_.empty();
    if (has_value_) field_.text = values_.front();
    return {};
  }

  void normalize_line_ends() {
    // Pairs are replaced first; otherwise "a\r\nb" would end up with two line feeds. The result is
    // "a\nb", or "a b" in a single-line field, so `multiline` must be set before this is called.
    field_.text = replace_all(replace_all(field_.text, "\r\n", "\n"), "\r", "\n");
    if (!field_.multiline) std::ranges::replace(field_.text, '\n', ' ');
  }

  Status read_text_field() {
    // Counts decoded characters, not UTF-8 bytes: a two-byte letter gives one asterisk.
    if (has_flag(password_flag)) field_.text.assign(decode_utf8(field_.text).size(), '*');
    field_.multiline = has_flag(multiline_flag);
    normalize_line_ends();

    const double cells = TRY(inherited("MaxLen")).as_f64().value_or(0);
    const bool comb = has_flag(comb_flag) && !has_flag(multiline_flag | password_flag | file_select_flag);
    // A missing, fractional or too small /MaxLen just turns the comb off, leaving `comb_cells` at
    // 0. Only a count above the limit is an error.
    if (!comb || cells < 1 || cells != std::floor(cells)) return {};
    if (cells > max_comb_cells) return fail("too many cells in a comb field");
    field_.comb_cells = saturating_cast<std::size_t>(cells);
    return document_.budget().charge_working_memory(field_.comb_cells);
  }

  // An element of /Opt is a text, or a pair of an export text and a display text.
  Result<std::pair<std::string, std::string>> read_option(const PdfObject& element) {
    const PdfObject option = TRY(document_.resolve_reference(element));
    const Array texts = option.as_array() != nullptr ? *option.as_array() : Array{option};
    const std::string exported = texts.empty() ? "" : TRY(field_text_value(texts[0]));
    // A lone text serves as both export and display text and is counted once against the text
    // limit.
    const std::string display = texts.size() < 2 ? exported : TRY(field_text_value(texts[1]));
    return std::pair{exported, display};
  }

  Status read_choices() {
    const std::vector<double> indices = TRY(read_number_list(document_, TRY(inherited("I"))));
    const PdfObject options = TRY(inherited("Opt"));
    const Array elements = options.as_array() != nullptr ? *options.as_array() : Array{};
    if (elements.size() > max_items) return fail("too many options in a form field");

    const std::set<std::string> values(values_.begin(), values_.end());
    // Starts out true when there is no value, so that no option replaces the text and
    // `values_.front()` is not reached on an empty list.
    bool matched = !has_value_;
    for (const PdfObject& element : elements) {
      const auto [exported, display] = TRY(read_option(element));
      // The value names an export text, but the field shows the display text of the first option
      // that matches. If none does, the value itself stays as the text.
      if (!matched && exported == values_.front()) {
        field_.text = display;
        matched = true;
      }
      // The position that this option is about to take, counted from 0. When /I is given it alone
      // decides the selection: [0 2] selects the first and third options whatever the value is.
      const auto index = static_cast<double>(field_.options.size());
      const bool selected =
          indices.empty() ? values.contains(exported) : std::ranges::count(indices, index) > 0;
      field_.options.push_back({display, selected});
    }
    normalize_line_ends();
    field_.top_index = saturating_cast<std::size_t>(TRY(inherited("TI")).as_f64().value_or(0));
    return document_.budget().charge_working_memory(field_.options.size() + text_bytes_);
  }

  Status read_button(const PdfObject& characteristics) {
    // Replaces the text that read_values took from the field's value; a button shows its caption
    // or mark instead.
    field_.text = TRY(field_text_value(characteristics.get("CA")));
    if (!field_.is_state_button()) {
      normalize_line_ends();
      return {};
    }
    const bool radio = field_.type.kind == FieldKind::radio_button;
    char mark = radio ? dot_mark : check_mark;
    // Only the first character counts, and it must be one of the known marks. A caption of "8"
    // gives a cross and "Hello" a star, while an empty one keeps the default mark.
    if (field_.text.find_first_of(button_marks) == 0) mark = field_.text.front();
    field_.round = radio && mark == dot_mark;

    // Read from the annotation itself, without looking at its ancestors.
    const PdfObject state = TRY(document_.resolve_entry(annotation_, "AS"));
    const bool on = !is_one_of(state.as_name().value_or(""), {"", "Off"});
    // A button that is off gets an empty text and so shows no mark.
    field_.text.assign(on ? 1 : 0, mark);
    return {};
  }

  PaintContext& context_;
  PdfDocument& document_;
  const PdfObject& annotation_;
  FormField field_;
  std::vector<std::string> values_;
  bool has_value_ = false;
  std::size_t text_bytes_ = 0;
};

// Any type other than Tx and Ch is taken for a button, so the caller filters the names first. The
// push-button flag wins over the radio flag.
FieldKind field_kind(std::string_view field_type, std::int32_t flags) {
  if (field_type == "Tx") return FieldKind::text;
  if (field_type == "Ch") return (flags & combo_flag) != 0 ? FieldKind::combo_box : FieldKind::list_box;
  if ((flags & push_button_flag) != 0) return FieldKind::push_button;
  return (flags & radio_flag) != 0 ? FieldKind::radio_button : FieldKind::check_box;
}

}  // namespace

Result<std::optional<FieldType>> classify_field(PdfDocument& document, const PdfObject& annotation) {
  const PdfObject subtype = TRY(document.resolve_entry(annotation, "Subtype"));
  if (subtype.is_name("FreeText"))
    return std::optional(FieldType{.flags = multiline_flag, .free_text = true});
  if (!subtype.is_name("Widget")) return std::optional<FieldType>();

  const PdfObject type = TRY(inherited_field_value(document, annotation, "FT"));
  const std::string_view name = type.as_name().value_or("");
  if (!is_one_of(name, {"Tx", "Ch", "Btn"})) return std::optional<FieldType>();
  const auto flags = saturating_cast<std::int32_t>(
      TRY(inherited_field_value(document, annotation, "Ff")).as_f64().value_or(0));
  return std::optional(FieldType{.kind = field_kind(name, flags), .flags = flags});
}

// `characteristics` is used only for the button kinds, as the source of the caption or mark.
Result<FormField> read_form_field(PaintContext& context, const PdfObject& annotation,
                                  const PdfObject& characteristics, const FieldType& type) {
  return FieldReader(context, annotation, type).read(characteristics);
}

}  // namespace vexa::pdf
