/*
 * Turns a text file that opens like a PDF into a DocumentModel. Version lines and property edits
 * are read first, in either variant. The header marker then picks the variant: with it, a line is
 * split at its first colon into a key and a rest whose fields are read by key; without it, the
 * text is cut into pages at the page markers. Header lines take effect in order, and the title and
 * author they give are settled last.
 */
#include "commands/page_text_document.h"

#include "base/number_text.h"
#include "base/text.h"
#include "base/utf8.h"
#include "commands/page_markup.h"

namespace vexa::commands {
namespace {

using pdf::DocumentModel;

constexpr std::string_view page_marker = "%%PAGE%%";
constexpr std::string_view header_marker = "%%KELP_PDF_V2%%";
constexpr std::string_view version_prefix = "%PDF-";
constexpr std::string_view property_prefix = "__EXIF__:";
constexpr std::uint32_t default_record_position = 24;

// Skips the pairs that are not hexadecimal.
std::string decode_hex_bytes(std::string_view text) {
  // A plus sign as the first digit of a pair counts as zero, so "+A" gives the byte 0x0A. A bad
  // pair is left out and reading goes on two characters later: "4g41" gives "A". A single
  // character left at the end is dropped.
  std::string bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const auto high = hex_digit_value(text[i] == '+' ? '0' : text[i]);
    const auto low = hex_digit_value(text[i + 1]);
    if (high && low) bytes.push_back(static_cast<char>(*high << 4 | *low));
  }
  return bytes;
}

std::string decode_hex_text(std::string_view text) { return to_valid_utf8(decode_hex_bytes(text)); }

// The last field keeps any further colons. Nothing when there are too few.
template <std::size_t count>
std::optional<std::array<std::string_view, count>> split_fields(std::string_view text) {
  // With three fields, "a:b:c:d" gives "a", "b" and "c:d".
  std::array<std::string_view, count> fields;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const auto halves = split_once(text, ':');
    if (!halves) return std::nullopt;
    std::tie(fields[i], text) = *halves;
  }
  fields.back() = text;
  return fields;
}

pdf::PageSize parse_size(std::string_view width, std::string_view height, const pdf::PageSize& fallback) {
  return {parse_f64(width).value_or(fallback.width), parse_f64(height).value_or(fallback.height)};
}

// Pieces that are no numbers are left out before the count, so "0,0,x,612,792" still makes a box,
// while "0,0,612" makes none.
std::optional<Rect> parse_box(std::string_view text) {
  std::vector<double> numbers;
  for (const std::string_view piece : split(text, ',')) {
    if (const auto number = parse_f64(piece)) numbers.push_back(*number);
  }
  if (numbers.size() != 4) return std::nullopt;
  return Rect{numbers[0], numbers[1], numbers[2], numbers[3]};
}

pdf::DocumentPage parse_page(const std::array<std::string_view, 5>& fields) {
  const auto [rotation, text, source, items, links] = fields;
  pdf::DocumentPage page{.text = decode_hex_text(text),
                         .rotation = parse_decimal_i32(rotation).value_or(0),
                         .aux_text = decode_hex_text(source)};
  // An item needs exactly three parts. A bad number costs just that number: "10,x,note" becomes
  // 10, 24 and "note".
  for (const std::string_view item : split(items, ';')) {
    const std::vector<std::string_view> parts = split(item, ',');
    if (parts.size() != 3) continue;
    page.aux_records.push_back({parse_integer<std::uint32_t>(parts[0]).value_or(default_record_position),
                                parse_integer<std::uint32_t>(parts[1]).value_or(default_record_position),
                                std::string(parts[2])});
  }
  if (links.empty()) return page;
  for (const std::string_view link : split(links, ';')) page.aux_texts.push_back(decode_hex_text(link));
  return page;
}

// An empty value is a deletion: of the named property or, for the key "all" in any letter case, of
// the whole set. With a value, "all" is a property like the others.
void edit_property(DocumentModel& model, std::string_view key, std::string_view value) {
  if (!value.empty()) {
    model.properties[std::string(key)] = value;
  } else if (to_ascii_lower(key) == "all") {
    model.properties.clear();
  } else {
    model.properties.erase(std::string(key));
  }
}

// The lines that count in both variants.
void read_common_line(DocumentModel& model, std::string_view line) {
  if (line.starts_with(version_prefix)) model.version = trim(line.substr(version_prefix.size()));
  if (!line.starts_with(property_prefix)) return;
  if (const auto edit = split_once(line.substr(property_prefix.size()), '=')) {
    edit_property(model, edit->first, edit->second);
  }
}

void read_single_field(DocumentModel& model, std::string_view key, std::string_view field) {
  if (key == "VER") model.version = field;
  if (key == "TITLE") model.title = decode_hex_text(field);
  if (key == "AUTHOR") model.author = decode_hex_text(field);
  if (key == "ID0") model.file_id0 = field;
  if (key == "ID1") model.file_id1 = field;
  // A later LIN line with another value does not take the flag back, and an empty ENC leaves the
  // password as it was.
  if (key == "LIN" && field == "1") model.linearized = true;
  if (key == "ENC" && !field.empty()) model.password = decode_hex_text(field);
}

void read_four_fields(DocumentModel& model, std::string_view key,
                      const std::array<std::string_view, 4>& fields) {
  const auto [a, b, c, d] = fields;
  if (key == "PL")
    model.page_labels.push_back({std::string(a), std::string(b), decode_hex_text(c), decode_hex_text(d)});
  if (key == "ATT") {
    model.attachments.push_back(
        {decode_hex_text(a), decode_hex_text(b), decode_hex_text(c), to_bytes(decode_hex_bytes(d))});
  }
  // The fallback is the page size read so far, so a SIZE line has to stand above the PMEDIA lines
  // that rely on it.
  if (const auto page = parse_integer<std::uint64_t>(a); page && key == "PMEDIA") {
    model.page_geometry[*page] = {parse_size(b, c, model.page_size), parse_box(d)};
  }
}

// Tries the rest as one, two, three, four and five fields in turn, and the key decides which
// reading counts. A line with too few colons for its key adds nothing: PAGE needs four of them in
// the rest.
void read_header_line(DocumentModel& model, std::string_view key, std::string_view rest) {
  read_single_field(model, key, rest);
  if (const auto pair = split_once(rest, ':')) {
    // A bad number falls back to the default page size, not to that of an earlier SIZE line.
    if (key == "SIZE") model.page_size = parse_size(pair->first, pair->second, {});
    if (key == "INFO") model.info.emplace_back(decode_hex_text(pair->first), decode_hex_text(pair->second));
  }
  if (const auto fields = split_fields<3>(rest); fields && key == "BM") {
    const auto [title, level, page] = *fields;
    model.outline.push_back({decode_hex_text(title), std::string(level), std::string(page)});
  }
  if (const auto fields = split_fields<4>(rest)) read_four_fields(model, key, *fields);
  if (const auto fields = split_fields<5>(rest); fields && key == "PAGE")
    model.pages.push_back(parse_page(*fields));
}

// The information entries override the header lines, and the properties override both.
void settle_title_and_author(DocumentModel& model) {
  for (const auto& [key, value] : model.info) {
    if (value.empty()) continue;
    if (to_ascii_lower(key) == "title") model.title = value;
    if (to_ascii_lower(key) == "author") model.author = value;
  }
  if (model.properties.contains("Title")) model.title = model.properties["Title"];
  if (model.properties.contains("Author")) model.author = model.properties["Author"];
}

// Text before the first marker belongs to no page: "x%%PAGE%%a%%PAGE%%b" gives the pages "a" and
// "b". Without a marker the loop body still runs once, and the whole text becomes a single page.
void read_marked_pages(DocumentModel& model, std::string_view text) {
  std::size_t end = text.find(page_marker);
  do {
    if (end != std::string_view::npos) text.remove_prefix(end + page_marker.size());
    end = text.find(page_marker);
    const std::string_view source = text.substr(0, end);
    model.pages.push_back(
        {.text = markup_text(source), .aux_text = std::string(source), .aux_texts = markup_links(source)});
  } while (end != std::string_view::npos);
}

}  // namespace

// Looks at the raw bytes. The second line must equal a marker exactly, and an input without a line
// break is refused.
bool is_page_text_document(ByteView input) {
  const auto halves = split_once(as_text(input), '\n');
  return halves &&
         is_one_of(halves->second.substr(0, halves->second.find('\n')), {page_marker, header_marker});
}

DocumentModel parse_page_text_document(ByteView input) {
  // The line views point into this string, so it has to outlive them.
  const std::string text = to_valid_utf8(as_text(input));
  const std::vector<std::string_view> lines = split_lines(text);
  DocumentModel model;
  // Runs before the header lines are read, so that a VER line wins over a version line.
  for (const std::string_view line : lines) read_common_line(model, line);

  if (text.find(header_marker) == std::string::npos) {
    read_marked_pages(model, text);
    return model;
  }
  for (const std::string_view line : lines) {
    if (const auto halves = split_once(line, ':')) read_header_line(model, halves->first, halves->second);
  }
  if (model.pages.empty()) model.pages.emplace_back();
  settle_title_and_author(model);
  return model;
}

}  // namespace vexa::commands
