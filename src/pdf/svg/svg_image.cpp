/*
 * Decodes a PDF image to pixels of four bytes and writes them as an embedded PNG. load_svg_image
 * decodes the image, then fills its alpha channel, either by painting a stencil in the fill colour
 * or by merging a second decoded image as its mask. write_image encodes the resulting pixels and
 * puts them on the page inside the groups that the current state needs.
 */
#include "pdf/svg/svg_image.h"

#include "base/arithmetic.h"
#include "base/number_text.h"
#include "codecs/base64.h"
#include "codecs/png_writer.h"
#include "pdf/images/pixel.h"
#include "pdf/paint/color_bytes.h"
#include "pdf/reader/document.h"

namespace vexa::pdf {
namespace {

constexpr std::size_t alpha_offset = 3;

void paint_stencil(DecodedImage& stencil, const Rgb8& color) {
  for (std::size_t i = 0; i < stencil.pixels.size(); i += bytes_per_pixel) {
    // The first byte of a pixel holds the stencil's sample until the colour overwrites it, so
    // alpha has to be taken first. A sample of 0 gives full alpha: that is where the stencil
    // paints.
    stencil.pixels[i + alpha_offset] = opaque_alpha - stencil.pixels[i];
    std::ranges::copy(color, &stencil.pixels[i]);
  }
}

// The pixel of `image` that lies under a pixel of `grid`, when both cover the same area.
const std::uint8_t* pixel_under(const DecodedImage& image, const DecodedImage& grid, std::size_t x,
                                std::size_t y) {
  // Multiplying before dividing keeps the fraction: in a grid 5 wide, x = 4 falls on pixel 4 * 2 /
  // 5 = 1 of an image 2 wide. As x and y stay below the grid's size, the result stays inside the
  // image.
  const std::size_t row = y * image.height / grid.height;
  return &image.pixels[(row * image.width + x * image.width / grid.width) * bytes_per_pixel];
}

// In each direction the result is as fine as the finer of the two. An image and its mask cover the same
// square but need not have the same size (ISO 32000-1, 8.9.6.3 and 11.6.5.2), and a mask may hold all of a
// scan's text over an image of a few pixels.
Result<DecodedImage> apply_mask(const DecodedImage& image, const DecodedImage& mask, std::uint64_t byte_limit,
                                PdfDocument& document) {
  if (image.pixels.empty() || mask.components != 1 || mask.pixels.empty()) return fail("invalid image mask");
  DecodedImage masked{.width = std::max(image.width, mask.width),
                      .height = std::max(image.height, mask.height)};
  // The product saturates, and the limit is divided rather than the count multiplied, so huge
  // sizes fail here and count * bytes_per_pixel cannot overflow below.
  const std::uint64_t count = saturating_mul(masked.width, masked.height);
  if (count > byte_limit / bytes_per_pixel) return fail(svg_output_exceeded);
  const PoolReservation memory = TRY(PoolReservation::acquire(document.pool(), count * bytes_per_pixel));
  masked.pixels.resize(count * bytes_per_pixel);

  std::uint8_t* target = masked.pixels.data();
  for (std::size_t y = 0; y < masked.height; ++y) {
    TRY(document.budget().poll(masked.width));
    for (std::size_t x = 0; x < masked.width; ++x, target += bytes_per_pixel) {
      std::copy_n(pixel_under(image, masked, x, y), alpha_offset, target);
      const std::uint8_t value = *pixel_under(mask, masked, x, y);
      // A stencil used as a mask marks what to hide, so its samples are inverted; those of other
      // masks are alpha already.
      target[alpha_offset] = mask.image_mask ? opaque_alpha - value : value;
    }
  }
  return masked;
}

}  // namespace

Result<std::optional<DecodedImage>> load_svg_image(PdfDocument& document, const DrawImage& op,
                                                   const PaintColor& fill_color, std::uint64_t byte_limit) {
  const auto decode = [&](const ImageSource& source) -> Result<DecodedImage> {
    return required(TRY(decode_image_xobject(document, source, byte_limit, op.color_spaces)),
                    "XObject is not an image");
  };
  DecodedImage image = TRY(decode(op.source));
  if (image.image_mask) {
    const std::optional<Rgb> color = TRY(fill_color.solid());
    // A fill without a solid colour gives an empty result, not an error.
    if (!color) return std::optional<DecodedImage>();
    paint_stencil(image, to_rgb8(*color));
  } else if (image.mask_id) {
    const DecodedImage mask = TRY(decode(*image.mask_id));
    image = TRY(apply_mask(image, mask, byte_limit, document));
  }
  return std::optional(std::move(image));
}

bool is_opaque(const DecodedImage& image) {
  for (std::size_t i = alpha_offset; i < image.pixels.size(); i += bytes_per_pixel) {
    if (image.pixels[i] != opaque_alpha) return false;
  }
  return true;
}

Status write_image(SvgOutput& output, const SvgState& state, const DecodedImage& image, const Matrix& to_page,
                   const StopTest& stop) {
  const std::string matrix = TRY(format_matrix(concat_matrix(first_row_on_top, to_page)));
  // Base64 makes 4 characters of 3 bytes, so a PNG above three quarters of the limit could not
  // fit: a limit of 1000 leaves 750 bytes.
  const Bytes png = TRY(codecs::encode_png_or_pnm({image.width, image.height, image.pixels},
                                                  {.format = codecs::ImageFormat::png_rgba},
                                                  output.byte_limit() / 4 * 3, stop));
  return write_wrapped_element(
      output, state,
      fmt::format(
          R"svg(<image width="1" height="1" preserveAspectRatio="none" opacity="{}" transform="matrix({})" )svg"
          R"(href="data:image/png;base64,{}"/>)",
          format_real(state.fill_alpha), matrix, codecs::base64_encode(png)));
}

}  // namespace vexa::pdf
