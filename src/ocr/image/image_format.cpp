/*
 * Recognises an image by its leading bytes, and tells it from a text that lists image names.
 * guess_image_format tries the table of signatures first, then BMP and PNM, whose short marks need
 * further checks. image_list reads the bytes as a list only when that guess finds nothing.
 */
#include "ocr/image/image_format.h"

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"

namespace vexa::ocr {
namespace {

using namespace std::string_view_literals;

struct Signature {
  GuessedFormat format;
  std::string_view start;
  std::string_view at_offset = {};  // A second mark, after a size field.
  std::size_t offset = 0;

  // The size test must come before substr, which throws when the offset lies past the end.
  bool matches(std::string_view file) const {
    return file.starts_with(start) && file.size() >= offset && file.substr(offset).starts_with(at_offset);
  }
};

// The sv suffix keeps zero bytes in the view. Without it the text would end at the first one, and
// a mark that begins with a zero would match every file.
constexpr Signature signatures[] = {
    {{ImageFormat::png, "PNG"}, "\x89PNG\r\n\x1A\n"},
    {{ImageFormat::jpeg, "JPEG"}, "\xFF\xD8\xFF"},
    {{ImageFormat::other, "GIF"}, "GIF89a"},
    {{ImageFormat::other, "GIF"}, "GIF87a"},
    {{ImageFormat::webp, "WebP"}, "RIFF", "WEBP", 8},
    {{ImageFormat::tiff, "TIFF"}, "MM\0*"sv},
    {{ImageFormat::tiff, "TIFF"}, "II*\0"sv},
    {{ImageFormat::other, "DDS"}, "DDS "},
    {{ImageFormat::other, "ICO"}, "\0\0\1\0"sv},
    {{ImageFormat::other, "Radiance HDR"}, "#?RADIANCE"},
    {{ImageFormat::other, "AVIF"}, "\0\0"sv, "ftypavif", 4},
    {{ImageFormat::other, "OpenEXR"}, "v/1\x01"},
    {{ImageFormat::other, "QOI"}, "qoif"},
    {{ImageFormat::other, "farbfeld"}, "farbfeld"},
};

bool is_text(std::string_view file) {
  return file.find('\0') == std::string_view::npos && is_valid_utf8(file);
}

// The signatures of these two formats are so short that file names start with them: "BMW.png",
// "P1010001.JPG".
bool is_bmp(std::string_view file) { return file.starts_with("BM") && !is_text(file); }

// The byte after the digit decides: "P6\n" passes, while "P1010001.JPG" fails on its '0'.
bool is_pnm(std::string_view file) {
  return file.size() > 2 && file[0] == 'P' && file[1] >= '1' && file[1] <= '7' &&
         " \t\n\v\f\r#"sv.find(file[2]) != std::string_view::npos;
}

}  // namespace

std::optional<GuessedFormat> guess_image_format(ByteView bytes) {
  const std::string_view file = as_text(bytes);
  for (const Signature& signature : signatures) {
    if (signature.matches(file)) return signature.format;
  }
  if (is_bmp(file)) return GuessedFormat{ImageFormat::bmp, "BMP"};
  if (is_pnm(file)) return GuessedFormat{ImageFormat::pnm, "PNM"};
  return std::nullopt;
}

Result<std::optional<std::vector<std::string_view>>> image_list(ByteView bytes) {
  if (guess_image_format(bytes)) return std::nullopt;
  if (!is_text(as_text(bytes))) return fail("Invalid OCR image or image list");
  std::vector<std::string_view> names = split_lines(as_text(bytes));
  // One empty name refuses the whole list, not just its own line.
  if (names.empty() || std::ranges::any_of(names, &std::string_view::empty)) {
    return fail("OCR image list is empty");
  }
  // The names are views into `bytes`, which must outlive them.
  return names;
}

}  // namespace vexa::ocr
