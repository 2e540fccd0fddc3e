/*
 * Works out how large a page would be in pixels and writes an image header of that size with a
 * descriptive line. The size passes from points through resolution, scaling and cropping, in that
 * order. Extents are kept at 1 or more before scaling, so the divisions there never meet a zero.
 */
#include "commands/page_stub.h"

#include <cmath>

namespace vexa::commands {
namespace {

using pdf::PageFormat;
using pdf::PageSize;

// Tiny extents such as 0.3 become 1. So does NaN, since std::fmax then returns its other argument.
double whole_pixels(double extent) { return std::fmax(std::round(extent), 1); }

// A negative or absent target follows the other one; a target of 0 switches scaling off.
PageSize scale(PageSize size, const RenderOptions& options) {
  // The option for one axis takes precedence over the common one, and -1 stands for absent.
  const auto x = static_cast<double>(options.scale_to_x.value_or(options.scale_to.value_or(-1)));
  const auto y = static_cast<double>(options.scale_to_y.value_or(options.scale_to.value_or(-1)));
  if (x > 0 && y > 0) {
    // The smaller factor fits the page into both targets and keeps its proportions: 600 by 800
    // into 300 by 300 uses 0.375 and gives 225 by 300.
    const double factor = std::fmin(y / size.height, x / size.width);
    return {whole_pixels(factor * size.width), whole_pixels(factor * size.height)};
  }
  // The free side follows in proportion: 600 by 800 with x = 300 gives a height of 400.
  if (x > 0 && y < 0) return {x, whole_pixels(x / size.width * size.height)};
  if (x < 0 && y > 0) return {whole_pixels(size.width * (y / size.height)), y};
  return size;
}

// A limit of 0 or less means no cropping, and a limit beyond the extent does not enlarge it.
std::uint32_t crop(double extent, double limit) {
  return saturating_cast<std::uint32_t>(limit > 0 ? std::fmin(whole_pixels(limit), extent) : extent);
}

// Ends after the IHDR fields, before their checksum. The 13 is the length of those fields: two
// sizes of 4 bytes and the 5 bytes appended last.
std::string png_header(std::uint32_t width, std::uint32_t height) {
  Bytes header{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  append_be<std::uint32_t>(header, width);
  append_be<std::uint32_t>(header, height);
  append(header, Bytes{8, 2, 0, 0, 0});  // RGB, 8 bits each.
  return std::string(as_text(header));
}

}  // namespace

PageSize displayed_page_size(const pdf::DocumentModel& model, std::uint64_t page) {
  const auto media = model.page_geometry.find(page);
  const PageSize size = media != model.page_geometry.end() ? media->second.size : model.page_size;
  // A page beyond the model's list counts as not rotated.
  const std::int32_t rotation = page <= model.pages.size() ? model.pages[page - 1].rotation : 0;
  return rotation == 90 || rotation == 270 ? PageSize{size.height, size.width} : size;
}

Result<Bytes> page_text_stub(const pdf::DocumentModel& model, std::uint64_t page,
                             const RenderOptions& options) {
  const PageSize points = displayed_page_size(model, page);
  // A point is 1/72 inch: 612 by 792 points at a resolution of 150 become 1275 by 1650 pixels.
  const PageSize pixels = scale({whole_pixels(options.page.resolution_x * points.width / 72),
                                 whole_pixels(options.page.resolution_y * points.height / 72)},
                                options);
  const std::uint32_t w = crop(pixels.width, options.page.crop_width);
  const std::uint32_t h = crop(pixels.height, options.page.crop_height);

  const auto stub = [&](std::string_view header, std::string_view format, std::string_view space) {
    return to_bytes(fmt::format("{}\n__IMG__:fmt={};w={};h={};cs={}", header, format, w, h, space));
  };
  switch (options.page.format) {
    case PageFormat::ppm: return stub(fmt::format("P6\n{} {}\n255\n", w, h), "PPM", "sRGB");
    case PageFormat::pgm: return stub(fmt::format("P5\n{} {}\n255\n", w, h), "PGM", "Gray");
    // A PBM header has no maximum value, hence no 255 line.
    case PageFormat::pbm: return stub(fmt::format("P4\n{} {}\n", w, h), "PBM", "Gray");
    case PageFormat::png: return stub(png_header(w, h), "PNG", "sRGB");
    default: return fail("a page-text document has no pixels");
  }
}

}  // namespace vexa::commands
