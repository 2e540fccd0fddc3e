/*
 * Turns the command's arguments into RenderOptions, or into a finished output for help, version
 * and usage errors. The scanner goes from left to right and stops at the first argument that
 * settles the outcome. An option's value class tells whether the next argument belongs to it and
 * which setter reads it; the remaining options are tried as a format and then as a flag. Settings
 * that depend on several options, such as the resolution, wait until the arguments have been read.
 */
#include "commands/render_options.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/number_text.h"
#include "base/text.h"
#include "base/utf8.h"

namespace vexa::commands {
namespace {

using pdf::PageFormat;

constexpr std::string_view usage_line = "Usage: vexapage [options] [PDF-file [PPM-root]]\n";
constexpr std::string_view usage_options =
    "  -png / -gray / -mono / -svg / -r <fp> / -rx <fp> / -ry <fp> / -f <int> / -l <int> / -singlefile / "
    "-x <int> / -y <int> / -W <int> / -H <int> / -cropbox / -scale-dimension-before-rotation\n";
constexpr std::string_view version_line = "vexapage version 1.0.0\n";

// Lets finish() tell a resolution that still has its default from one that was set.
constexpr double default_resolution = pdf::PageOutputOptions{}.resolution_x;
constexpr int max_jpeg_quality = 100;

constexpr std::pair<std::string_view, PageFormat> format_options[] = {
    {"-png", PageFormat::png},       {"-jpeg", PageFormat::jpeg}, {"-jpg", PageFormat::jpeg},
    {"-jpegcmyk", PageFormat::jpeg}, {"-tiff", PageFormat::tiff}, {"-ps", PageFormat::ps},
    {"-eps", PageFormat::eps},       {"-svg", PageFormat::svg},   {"-ppm", PageFormat::ppm}};

enum class ValueClass { integer, real, keyword, text };

// Nothing means that the option takes no value here. Some options are listed just so that their
// value is consumed: "-freetype" has no effect, but its value must not be taken for a file name.
std::optional<ValueClass> value_class(std::string_view option) {
  if (is_one_of(option, {"-f", "-l", "-x", "-y", "-W", "-H", "-sz", "-scale-to", "-scale-to-x", "-scale-to-y",
                         "-setpageno"})) {
    return ValueClass::integer;
  }
  if (is_one_of(option, {"-r", "-rx", "-ry"})) return ValueClass::real;
  if (is_one_of(option, {"-aa", "-aaVector", "-tiffcompression", "-thinlinemode"}))
    return ValueClass::keyword;
  if (is_one_of(option, {"-jpegopt", "-sep", "-upw", "-opw", "-freetype", "-defaultrgb", "-defaultgray",
                         "-defaultcmyk"})) {
    return ValueClass::text;
  }
  return std::nullopt;
}

// Of any size.
bool is_integer(std::string_view text) {
  // Takes one sign at most, so "+-5" and a lone "-" are refused.
  if (text.starts_with('+') || text.starts_with('-')) text.remove_prefix(1);
  return !text.empty() && std::ranges::all_of(text, is_ascii_digit);
}

CommandOutput usage_error(std::string message) {
  return error_output(std::move(message), ExitStatus::usage_error);
}

class OptionScanner {
 public:
  // Moves the options out at the end, so a scanner serves for one scan.
  std::variant<RenderOptions, CommandOutput> scan(std::span<const std::string> arguments) && {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      const std::string& argument = arguments[i];
      // A lone "-" is a positional argument, as is an empty one.
      if (argument.size() < 2 || argument.front() != '-') {
        positional_.push_back(argument);
      } else if (argument == "--") {
        // Everything after "--" is positional, even with a leading dash.
        positional_.insert(positional_.end(), &argument + 1, arguments.data() + arguments.size());
        break;
      } else if (const auto kind = value_class(argument)) {
        // The next argument is the value whatever it looks like, so "-x -5" sets -5.
        if (++i == arguments.size()) return usage_error(fmt::format("Missing value for '{}'\n", argument));
        if (!set_value(*kind, argument, arguments[i])) return bad_value(*kind, argument);
      } else if (argument == "-icc") {
        // Its value is skipped unread, and a missing one is no error.
        ++i;
      } else if (is_one_of(argument, {"-h", "-?", "-help", "--help"})) {
        return CommandOutput{fmt::format("{}{}", usage_line, usage_options)};
      } else if (is_one_of(argument, {"-v", "--version"})) {
        return CommandOutput{std::string(version_line)};
      } else if (!set_format(argument) && !set_flag(argument)) {
        return usage_error(fmt::format("Unknown option '{}'\n", argument));
      }
    }
    if (positional_.size() > 2) return usage_error(std::string(usage_line));
    finish();
    return std::move(options_);
  }

 private:
  CommandOutput bad_value(ValueClass kind, std::string_view option) const {
    // Options are read in order, so the quiet flag silences a bad keyword just when it stands
    // before it. Bad values of the other classes are reported even then.
    const bool silent = options_.quiet && kind == ValueClass::keyword;
    return usage_error(silent ? "" : fmt::format("Bad '{}' value on command line\n", option));
  }

  // False for a value that the option does not take.
  bool set_value(ValueClass kind, std::string_view option, std::string_view value) {
    if (kind == ValueClass::integer) return set_integer(option, value);
    if (kind == ValueClass::real) return set_real(option, value);
    if (kind == ValueClass::keyword) return set_keyword(option, to_ascii_lower(value));
    set_text(option, value);
    return true;
  }

  // A number too large for 64 bits passes the check but leaves the value empty, and an empty value
  // compares as not above 0. Such a first page becomes 1, as 0 and -3 do, while such a last page
  // leaves the setting as it was.
  bool set_integer(std::string_view option, std::string_view text) {
    if (!is_integer(text)) return false;
    const std::optional<std::int64_t> value = parse_integer<std::int64_t>(text);
    if (option == "-f") options_.first_page = value > 0 ? *value : 1;
    if (option == "-l" && value > 0) options_.last_page = *value;
    if (option == "-scale-to") options_.scale_to = value;
    if (option == "-scale-to-x") options_.scale_to_x = value;
    if (option == "-scale-to-y") options_.scale_to_y = value;
    if (option == "-setpageno") options_.page_number_base = parse_integer<std::uint64_t>(text);
    if (is_one_of(option, {"-x", "-y", "-W", "-H", "-sz"})) set_crop(option, parse_f64(text).value_or(0));
    return true;
  }

  // The flag records that a crop was asked for, even one of 0. "-sz 300" sets both width and
  // height to 300.
  void set_crop(std::string_view option, double pixels) {
    options_.crop_given = true;
    if (option == "-x") page_.crop_x = pixels;
    if (option == "-y") page_.crop_y = pixels;
    if (option == "-W" || option == "-sz") page_.crop_width = pixels;
    if (option == "-H" || option == "-sz") page_.crop_height = pixels;
  }

  bool set_real(std::string_view option, std::string_view text) {
    // The value of "-r" is kept apart in resolution_ until finish(), since "-rx" and "-ry" may
    // still follow.
    const std::optional<double> value = parse_f64(text);
    if (!value || !std::isfinite(*value)) return false;
    (option == "-rx" ? page_.resolution_x : option == "-ry" ? page_.resolution_y : resolution_) = *value;
    return true;
  }

  bool set_keyword(std::string_view option, std::string_view keyword) {
    // The mode is checked but not stored.
    if (option == "-thinlinemode") return is_one_of(keyword, {"none", "solid", "shape"});
    if (option == "-tiffcompression") {
      const auto compression = codecs::tiff_compression_named(keyword);
      if (compression) page_.tiff_compression = *compression;
      return compression.has_value();
    }
    (option == "-aa" ? page_.antialias : page_.vector_antialias) = keyword == "yes";
    // A keyword other than these two has just been stored as "no", which does not matter because
    // the scan ends with an error.
    return is_one_of(keyword, {"yes", "no"});
  }

  void set_text(std::string_view option, std::string_view text) {
    // Keeps the first character alone, as a whole UTF-8 sequence: "ab" gives "a", and "é-" gives
    // "é". An empty separator stays empty without being decoded.
    if (option == "-sep")
      options_.separator = text.substr(0, text.empty() ? 0 : decode_utf8_step(text).length);
    // Both options write the same password, so the later one wins.
    if (option == "-upw" || option == "-opw") options_.password = text;
    if (option != "-jpegopt") return;
    for (const std::string_view piece : split(text, ',')) {
      if (const auto setting = split_once(piece, '=')) set_jpeg_option(setting->first, setting->second);
    }
  }

  // Unknown keys and unusable values are passed over without an error. For "optimize" a value
  // other than "y" or "n" changes nothing, while for "progressive" it switches the setting off. A
  // quality of 101 is ignored.
  void set_jpeg_option(std::string_view key, std::string_view value) {
    if (key == "optimize" && is_one_of(value, {"y", "n"})) page_.jpeg_optimize = value == "y";
    if (key == "progressive") page_.jpeg_progressive = value == "y";
    const auto quality = parse_integer<std::uint8_t>(value);
    if (key == "quality" && quality && *quality <= max_jpeg_quality) page_.jpeg_quality = *quality;
  }

  bool set_format(std::string_view option) {
    if (option == "-gray") return set_colour_mode(codecs::ColorMode::gray, PageFormat::pgm);
    if (option == "-mono") return set_colour_mode(codecs::ColorMode::mono, PageFormat::pbm);
    // The assignments give true, which marks the option as known.
    if (option == "-pdf") return options_.copy_pages = format_chosen_ = true;
    for (const auto& [name, format] : format_options) {
      if (option != name) continue;
      page_.format = format;
      // The later option wins: "-pdf -png" renders and "-png -pdf" copies.
      options_.copy_pages = false;
      // "-ppm" does not count as a choice, so "-ppm -gray" still turns to PGM. A choice made
      // earlier is not undone by it.
      format_chosen_ |= format != PageFormat::ppm;
      if (option == "-jpegcmyk") page_.jpeg_colour = codecs::JpegColor::cmyk;
      return true;
    }
    return false;
  }

  // Changes the format just while it is PPM by default, so "-png -gray" gives a gray PNG.
  bool set_colour_mode(codecs::ColorMode mode, PageFormat default_format) {
    page_.colour_mode = mode;
    if (!format_chosen_ && page_.format == PageFormat::ppm) page_.format = default_format;
    return true;
  }

  bool set_flag(std::string_view option) {
    // Each name is bound to the option itself, so the assignment in the loop below sets it. A flag
    // cannot be switched off again.
    const std::pair<std::string_view, bool&> flags[] = {
        {"-singlefile", options_.single_file},
        {"-o", options_.odd_only},
        {"-odd", options_.odd_only},
        {"-e", options_.even_only},
        {"-even", options_.even_only},
        {"-forcenum", options_.force_page_number},
        {"-progress", options_.progress},
        {"-q", options_.quiet},
        {"-cropbox", page_.use_cropbox},
        {"-transp", page_.transparent},
        {"-hide-annotations", page_.hide_annotations},
        {"-scale-dimension-before-rotation", page_.scale_dimension_before_rotation}};
    for (const auto& [name, flag] : flags) {
      if (option == name) return flag = true;
    }
    // Accepted, to no effect.
    return is_one_of(option, {"-noshrink", "-nocenter", "-overprint", "-duplex", "-level2", "-level3",
                              "-nocrop", "-expand", "-origpagesizes"});
  }

  void finish() {
    // One side at its default is enough for "-r" to replace both, so "-r 300 -rx 100" gives 300 by
    // 300. It gives way when both sides were set to other values. A value of 0 counts as not
    // given.
    if (resolution_ != 0 &&
        (page_.resolution_x == default_resolution || page_.resolution_y == default_resolution)) {
      page_.resolution_x = page_.resolution_y = resolution_;
    }
    // Comes after the step above, so that a negative "-r" is raised to 1 as well.
    if (page_.resolution_x < 0) page_.resolution_x = 1;
    if (page_.resolution_y < 0) page_.resolution_y = 1;
    page_.scale_to = options_.scale_to.value_or(0);
    page_.scale_to_x = options_.scale_to_x.value_or(0);
    page_.scale_to_y = options_.scale_to_y.value_or(0);
    if (!positional_.empty()) options_.input = positional_[0];
    if (positional_.size() > 1) options_.output_root = positional_[1];
  }

  RenderOptions options_;
  // Refers into this object's own options, so a copied scanner would still write to the first one.
  pdf::PageOutputOptions& page_ = options_.page;
  std::vector<std::string> positional_;
  double resolution_ = 0;
  // Set by "-pdf" and by a format other than PPM, and not reset; it keeps "-gray" and "-mono" from
  // changing the format.
  bool format_chosen_ = false;
};

}  // namespace

std::variant<RenderOptions, CommandOutput> parse_render_options(std::span<const std::string> arguments) {
  return OptionScanner().scan(arguments);
}

}  // namespace vexa::commands
