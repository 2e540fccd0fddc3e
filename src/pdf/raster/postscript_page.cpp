/*
 * Writes an RGBA image as the PostScript body of one page: a header that sets up the scale and the
 * colorimage operator, the samples as hexadecimal digits, and a trailer. The exact length is
 * worked out from the image's size first, so the byte limit is checked before the body is
 * allocated.
 */
#include "pdf/raster/postscript_page.h"

#include "base/geometry.h"
#include "base/number_text.h"

namespace vexa::pdf {
namespace {

constexpr std::string_view trailer = "\ngrestore\nshowpage\n";
// Three samples of two hexadecimal digits each.
constexpr std::size_t digits_per_pixel = 6;

std::string page_header(const codecs::RgbaView& image, PostScriptKind kind, Point size_in_points) {
  const std::string size = number_text(size_in_points.x) + " " + number_text(size_in_points.y);
  const std::string device =
      kind == PostScriptKind::document ? fmt::format("<< /PageSize [{}] >> setpagedevice\n", size) : "";
  // The image fills the unit square, which the scale stretches to the page's size. The negative
  // height in the image matrix puts the first row at the top. The hexadecimal data must follow
  // directly, since the procedure reads it from the current file.
  return fmt::format(
      "{0}gsave\n{1} scale\n{2} {3} 8 [{2} 0 0 -{3} 0 {3}]\n"
      "{{currentfile 3 string readhexstring pop}} false 3 colorimage\n",
      device, size, image.width, image.height);
}

}  // namespace

Result<Bytes> write_postscript_page(const codecs::RgbaView& image, PostScriptKind kind,
                                    const codecs::Resolution& resolution, std::uint64_t byte_limit,
                                    const StopTest& stop) {
  TRY(image.validate());
  // 300 pixels at a resolution of 150 make 144 points. A resolution of zero gives an infinity or a
  // NaN, which the next line turns away.
  const Point size{image.width * 72.0 / resolution.x, image.height * 72.0 / resolution.y};
  if (!size.is_finite()) return fail("page size is not finite");
  const std::string header = page_header(image, kind, size);
  // Saturates, so that a huge image exceeds the limit instead of wrapping round to a small length.
  const std::uint64_t length = saturating_add(saturating_mul(image.width, image.height, digits_per_pixel),
                                              header.size() + trailer.size());
  if (length > byte_limit) return fail("PostScript page exceeds the byte limit");

  Bytes body;
  body.reserve(length);
  append(body, header);
  StopPacer pacer(stop);
  Bytes samples(image.width * 3);
  for (std::size_t y = 0; y < image.height; ++y) {
    TRY(pacer.advance(image.width));
    const ByteView row = image.row(y);
    // Copies red, green and blue, and leaves out the fourth byte, alpha.
    for (std::size_t x = 0; x < image.width; ++x) std::copy_n(&row[4 * x], 3, &samples[3 * x]);
    append(body, hex_encode_lower(samples));
  }
  append(body, trailer);
  return body;
}

}  // namespace vexa::pdf
