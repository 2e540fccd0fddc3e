/*
 * Reads the configuration text out of a trained-data file and accepts it only if each setting is
 * on a fixed list. The component table is checked first, to find where component 0 begins and
 * ends; its text is then tested line by line and split into name and value. The result views the
 * model's bytes, which must outlive it.
 */
#include "ocr/request/model_config.h"

#include <algorithm>
#include <utility>

#include "base/byte_reader.h"
#include "base/text.h"
#include "base/utf8.h"
#include "ocr/request/language.h"

namespace vexa::ocr {
namespace {

constexpr std::string_view invalid_table = "Invalid Tesseract model component table";
constexpr std::string_view invalid_config = "Invalid Tesseract model configuration";
constexpr std::string_view unsupported_config = "Unsupported Tesseract model configuration";

constexpr std::uint32_t max_components = 1000;
constexpr std::int64_t absent_component = -1;
constexpr std::size_t max_line_bytes = 128;
constexpr std::string_view blanks = " \t";

using Setting = std::pair<std::string_view, std::string_view>;

// Name and value must both match as text, so "4.0" is accepted where "4" is not. A setting with
// two permitted values has two rows.
constexpr Setting accepted_settings[] = {
    {"preserve_interword_spaces", "0"},
    {"preserve_interword_spaces", "1"},
    {"tessedit_ocr_engine_mode", "1"},
    {"segment_nonalphabetic_script", "1"},
    {"pageseg_devanagari_split_strategy", "1"},
    {"tessedit_char_blacklist", "1"},
    {"tosp_old_to_method", "T"},
    {"tosp_use_pre_chopping", "T"},
    {"tosp_old_to_constrain_sp_kn", "T"},
    {"tosp_only_small_gaps_for_kern", "T"},
    {"tosp_old_sp_kn_th_factor", "4.0"},
    {"classify_misfit_junk_penalty", "0.125"},
    {"merge_fragments_in_matrix", "F"},
};

// The body of component 0, which is empty when the component is absent.
Result<ByteView> config_component(ByteView model) {
  ByteReader reader(model, invalid_table);
  std::uint32_t count = TRY(reader.le<std::uint32_t>());
  // The count reveals the byte order. A big-endian 24 read as little-endian is 402653184, far
  // above the maximum, so it is read again the other way; no big-endian count from 1 to 1000 looks
  // small when reversed.
  const bool big_endian = count > max_components;
  if (big_endian) count = load_be<std::uint32_t>(model.data());
  if (count > max_components) return fail(invalid_table);

  std::vector<std::size_t> starts;
  bool has_config = false;
  for (std::uint32_t component = 0; component < count; ++component) {
    const std::int64_t offset = TRY(big_endian ? reader.be<std::int64_t>() : reader.le<std::int64_t>());
    if (offset == absent_component) continue;
    const auto start = static_cast<std::size_t>(offset);
    // A negative offset other than -1 becomes huge in the cast and fails here. Strictly rising
    // offsets below the file size give each component at least one byte.
    if (start >= model.size() || (!starts.empty() && start <= starts.back())) return fail(invalid_table);
    starts.push_back(start);
    has_config |= component == 0;
  }
  // The first component present must start right after the table: at byte 196 for 24 components,
  // from 4 bytes of count and 24 offsets of 8. A table with no component present fails.
  if (starts.empty() || starts.front() != reader.position()) return fail(invalid_table);
  // The end of the file closes the last component, so `starts[1]` exists even when component 0 is
  // the only one.
  starts.push_back(model.size());
  return has_config ? model.subspan(starts[0], starts[1] - starts[0]) : ByteView();
}

Result<Setting> split_setting(std::string_view line) {
  // Once trailing blanks are gone, a blank after the name proves that a value follows. A line that
  // starts with a blank, or holds only blanks, is refused.
  line = line.substr(0, line.find_last_not_of(blanks) + 1);
  const std::size_t name_end = line.find_first_of(blanks);
  if (name_end == 0 || name_end == std::string_view::npos) return fail(unsupported_config);
  // A third word stays part of the value, which is then none of the accepted ones.
  return Setting{line.substr(0, name_end), line.substr(line.find_first_not_of(blanks, name_end))};
}

}  // namespace

Result<std::vector<std::string_view>> read_model_config(ByteView model) {
  const std::string_view config = as_text(TRY(config_component(model)));
  if (!is_valid_utf8(config)) return fail(invalid_config);

  std::vector<std::string_view> sublanguages;
  for (const std::string_view line : split_lines(config)) {
    // The unsigned type keeps bytes of multi-byte UTF-8 characters from comparing as negative.
    // Comment lines are tested as well.
    const auto is_forbidden = [](unsigned char c) { return c < ' ' && c != '\t'; };
    if (line.size() > max_line_bytes || std::ranges::any_of(line, is_forbidden)) return fail(invalid_config);
    if (line.empty() || line.starts_with('#')) continue;
    const Setting setting = TRY(split_setting(line));
    if (setting.first == "tessedit_load_sublangs" && is_valid_language_identifier(setting.second)) {
      // A later line replaces an earlier one, so at most one name is returned. A value such as
      // "deu+fra" is no single identifier and falls through to the refusal below.
      sublanguages = {setting.second};
    } else if (std::ranges::count(accepted_settings, setting) == 0) {
      return fail(unsupported_config);
    }
  }
  return sublanguages;
}

}  // namespace vexa::ocr
