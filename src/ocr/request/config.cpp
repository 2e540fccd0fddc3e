/*
 * Reads configuration lines against a fixed list of permitted names and divides them between two
 * users. parse_settings turns all entries into name and value pairs; parse_config_variables keeps
 * those for the engine, and select_outputs makes the list of outputs from the others. Both parse
 * everything, so each also fails on a bad line that concerns the other.
 */
#include "ocr/request/config.h"

#include <algorithm>
#include <map>

#include "base/text.h"
#include "base/utf8.h"

namespace vexa::ocr {
namespace {

constexpr std::uint64_t max_config_bytes = 65536;
constexpr std::size_t max_value_bytes = 1024;
constexpr std::string_view textonly_pdf_setting = "textonly_pdf";

// Divides the settings: parse_config_variables drops the names accepted here, so a new output
// setting must be known to this test.
bool selects_output(std::string_view name) {
  return name == textonly_pdf_setting ||
         std::ranges::count(output_formats, name, &OutputDescription::setting) > 0;
}

bool is_allowed(std::string_view name, std::string_view value) {
  // Character lists take any value that parse_line lets through; the switches below take only 0 or
  // 1.
  if (is_one_of(name, {"tessedit_char_whitelist", "tessedit_char_blacklist", "tessedit_char_unblacklist"})) {
    return true;
  }
  const bool is_switch =
      selects_output(name) || is_one_of(name, {"load_system_dawg", "load_freq_dawg", "load_punc_dawg",
                                               "load_number_dawg", "load_unambig_dawg", "load_bigram_dawg",
                                               "preserve_interword_spaces", "classify_bln_numeric_mode"});
  return is_switch && is_one_of(value, {"0", "1"});
}

// `line` starts with its name.
Result<EngineVariable> parse_line(std::string_view line) {
  // parse_settings trims the start and skips empty lines, so there is a first word, and its length
  // is the offset of the rest. In "load_freq_dawg 0" the name takes 14 bytes and the value is "0".
  const std::string_view name = split_white_space(line).front();
  if (name.size() == line.size()) return fail("Invalid OCR configuration");
  const std::string_view value = trim(line.substr(name.size()));
  if (value.size() > max_value_bytes || has_control_character(value)) {
    return fail("Invalid OCR configuration value");
  }
  if (!is_allowed(name, value)) return fail("Unsupported OCR configuration parameter: {}", name);
  return EngineVariable{std::string(name), std::string(value)};
}

Result<std::vector<EngineVariable>> parse_settings(std::span<const std::string> config) {
  TRY(check_config_size(config, 0));
  std::vector<EngineVariable> settings;
  for (const std::string& entry : config) {
    for (std::string_view line : split_lines(entry)) {
      line = trim_start(line);
      if (!line.empty() && !line.starts_with('#')) settings.push_back(TRY(parse_line(line)));
    }
  }
  return settings;
}

}  // namespace

Result<std::vector<EngineVariable>> parse_config_variables(std::span<const std::string> config) {
  std::vector<EngineVariable> variables = TRY(parse_settings(config));
  std::erase_if(variables, [](const EngineVariable& variable) { return selects_output(variable.name); });
  return variables;
}

Result<OutputSelection> select_outputs(std::span<const std::string> config) {
  const std::vector<EngineVariable> settings = TRY(parse_settings(config));
  std::map<std::string_view, bool> is_on;
  // A name given twice keeps its last value. The keys are views into `settings`, which must
  // outlive the map.
  for (const auto& [name, value] : settings) is_on[name] = value == "1";

  OutputSelection selection{.textonly_pdf = is_on[textonly_pdf_setting]};
  std::vector<OutputDescription>& outputs = selection.outputs;
  // Outputs follow the order of output_formats, whatever the order of the configuration. A setting
  // that was not given reads as false.
  for (const OutputDescription& output : output_formats) {
    if (is_on[output.setting]) outputs.push_back(output);
  }
  // Adds the default format when nothing is selected or the processed image would come first.
  // OutputSet needs an entry before that image when it orders the artifacts.
  if (outputs.empty() || outputs.front().format == OutputFormat::processed_image) {
    outputs.insert(outputs.begin(), output_formats.front());
  }
  // More than one format can carry this name, and the name serves as the file's extension, so two
  // would collide.
  if (std::ranges::count(outputs, "box", &OutputDescription::name) > 1) {
    return fail("Choose one box renderer per output base");
  }
  return selection;
}

Status check_config_size(std::span<const std::string> config, std::uint64_t dictionary_bytes) {
  // The dictionaries share the limit: with 65000 bytes of them, 536 are left for the
  // configuration.
  std::uint64_t total = dictionary_bytes;
  for (const std::string& entry : config) total += entry.size();
  if (total > max_config_bytes) return fail("OCR configuration byte limit exceeded");
  return {};
}

bool has_control_character(std::string_view text) {
  // Decoding first lets is_control judge whole characters instead of single bytes.
  return std::ranges::any_of(decode_utf8(text), is_control);
}

}  // namespace vexa::ocr
