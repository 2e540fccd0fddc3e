/*
 * Renders a page by painting it once as SVG text and, if that cannot stand, a second time as a
 * raster picture. The layout is worked out first and serves both ways, so the document has the
 * same size in pixels either way. begin_page leaves two elements open, which render_page_svg
 * closes after painting. Whether the text is usable is known only then, since the device and the
 * output note their obstacles while painting goes on.
 */
#include "pdf/svg/svg_page.h"

#include "base/byte_reader.h"
#include "base/units.h"
#include "codecs/base64.h"
#include "pdf/content/page_painter.h"
#include "pdf/paint/page_attributes.h"
#include "pdf/raster/page_renderer.h"
#include "pdf/svg/svg_device.h"

namespace vexa::pdf {
namespace {

// The PNG signature takes 8 bytes, and the length and type of the IHDR chunk 8 more; width and
// height follow.
constexpr std::size_t png_size_offset = 16;

// Coordinates stay in points; the scale only sets the size of the document in pixels and converts
// the crop values.
struct SvgLayout {
  Matrix page_to_view;  // The view is upright, with y pointing down, and in points.
  Rect view_box;
  Point scale;  // Pixels for each point, across and down the view.
};

// `window` is not rotated, so scale.x belongs to its width until the last line swaps the two for a
// sideways page. A positive `scale_to` overrides the other settings and gives the longer side that
// many pixels: 400 for a window of 600 by 800 makes 0.5 both ways.
Point pixels_per_point(const Rect& window, bool sideways, const PageOutputOptions& options) {
  if (options.scale_to > 0) {
    const double scale = static_cast<double>(options.scale_to) / std::max(window.width(), window.height());
    return {scale, scale};
  }
  Point target{static_cast<double>(options.scale_to_x), static_cast<double>(options.scale_to_y)};
  if (sideways && options.scale_dimension_before_rotation) std::swap(target.x, target.y);
  Point scale{target.x > 0 ? target.x / window.width() : options.resolution_x / points_per_inch,
              target.y > 0 ? target.y / window.height() : options.resolution_y / points_per_inch};
  // A negative target follows the other direction: 300 and -1 for a window 600 wide give 0.5
  // twice. A target of 0 keeps the scale from the resolution.
  if (target.x > 0 && target.y < 0) scale.y = scale.x;
  if (target.y > 0 && target.x < 0) scale.x = scale.y;
  return sideways ? Point{scale.y, scale.x} : scale;
}

Result<SvgLayout> lay_out_svg(const PageAttributes& page, const PageOutputOptions& options) {
  if (page.media_box.width() == 0 || page.media_box.height() == 0) return fail("page has no area");
  const Rect window = options.use_cropbox ? page.crop_box : page.media_box;
  const Point scale = pixels_per_point(window, page.is_sideways(), options);
  // A pixel target for a window without width would give an infinite scale; it has to stop here,
  // before the divisions below.
  if (!scale.is_finite() || scale.x <= 0 || scale.y <= 0) return fail("invalid page scale");

  // Built from the media box even when the crop box is shown, so cropping moves the view box and
  // leaves the page's coordinates alone.
  const Matrix page_to_view = page_transform(page.media_box, page.rotation, 1, 1);
  const Rect shown = window.transformed(page_to_view);
  // Crop values are in pixels. At a scale of 2, a crop_x of 100 skips 50 points and leaves 550 of
  // a view 600 wide; an offset past the edge still leaves 1 point.
  const Point offset{options.crop_x / scale.x, options.crop_y / scale.y};
  const Point size{
      options.crop_width > 0 ? options.crop_width / scale.x : std::max(shown.width() - offset.x, 1.0),
      options.crop_height > 0 ? options.crop_height / scale.y : std::max(shown.height() - offset.y, 1.0)};
  const Point origin = Point{shown.x0, shown.y0} + offset;
  return SvgLayout{page_to_view, {origin.x, origin.y, origin.x + size.x, origin.y + size.y}, scale};
}

Result<std::string> document_head(const SvgLayout& layout, const Rect& view_box, bool stretched) {
  const std::string width = TRY(format_numbers({std::round(layout.scale.x * layout.view_box.width())}));
  const std::string height = TRY(format_numbers({std::round(layout.scale.y * layout.view_box.height())}));
  const std::string view =
      TRY(format_numbers({view_box.x0, view_box.y0, view_box.width(), view_box.height()}));
  return fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}" viewBox="{}"{}>)",
                     width, height, view, stretched ? R"( preserveAspectRatio="none")" : "");
}

Status begin_page(SvgOutput& output, const SvgLayout& layout, bool transparent) {
  // Left to itself, a viewer scales both directions alike and leaves margins.
  const bool stretched = layout.scale.x != layout.scale.y;
  TRY(output.append_limited(TRY(document_head(layout, layout.view_box, stretched))));
  if (!transparent)
    TRY(output.append_limited(fmt::format(R"(<rect {} fill="white"/>)", TRY(format_box(layout.view_box)))));
  // The white rectangle stays outside this group, in view coordinates. Isolation keeps blend modes
  // on the page from mixing with it.
  TRY(output.append_limited(fmt::format(R"svg(<g style="isolation:isolate" transform="matrix({})">)svg",
                                        TRY(format_matrix(layout.page_to_view)))));
  output.open_elements(2);  // The document and this group.
  return {};
}

// The raster device multiplies its resolution by /UserUnit, which plays no part in the layout.
PageOutputOptions fallback_options(PageOutputOptions options, const SvgLayout& layout, double user_unit) {
  options.format = PageFormat::rgba;
  // With a scale of 2 and a user unit of 2 this asks for 72 dpi, which the device doubles to 144,
  // or 2 pixels a point. The pixel targets are cleared because the scale already includes them.
  options.resolution_x = layout.scale.x * points_per_inch / user_unit;
  options.resolution_y = layout.scale.y * points_per_inch / user_unit;
  options.scale_to = options.scale_to_x = options.scale_to_y = 0;
  options.scale_dimension_before_rotation = true;
  return options;
}

Result<Bytes> embed_picture(ByteView png, const SvgLayout& layout, std::uint64_t byte_limit) {
  // The view box has to match the picture's real size, so that is read from the PNG and not
  // derived from the layout.
  ByteReader header(png);
  TRY(header.seek(png_size_offset));
  const auto width = TRY(header.be<std::uint32_t>());
  const auto height = TRY(header.be<std::uint32_t>());
  BoundedBuffer text(byte_limit, svg_output_exceeded);
  TRY(text.append(
      TRY(document_head(layout, {0, 0, static_cast<double>(width), static_cast<double>(height)}, false))));
  TRY(text.append(
      fmt::format(R"(<image width="{}" height="{}" href="data:image/png;base64,)", width, height)));
  TRY(text.append(codecs::base64_encode(png)));
  TRY(text.append("\"/></svg>\n"));
  return std::move(text).take();
}

}  // namespace

Result<Bytes> render_page_svg(PdfDocument& document, FontCache& fonts, const PageCollection& pages,
                              std::size_t index, const PageOutputOptions& options) {
  if (index >= pages.page_ids.size()) return fail("no such page");
  const PdfObject page = TRY(fetch_page(document, pages, index));
  const PageAttributes attributes = read_page_attributes(document, pages, index, page);
  const SvgLayout layout = TRY(lay_out_svg(attributes, options));
  const PdfObject resources = TRY(inherited_attribute(document, pages, index, page, "Resources"));

  SvgOutput output(options.output_byte_limit,
                   WorkBudget(options.work_limit(), document.pool(), document.stop_test()));
  TRY(begin_page(output, layout, options.transparent));
  SvgDevice device(output, attributes.media_box, std::max(layout.scale.x, layout.scale.y));
  TRY(paint_page(document, fonts, {page, &resources, !options.hide_annotations}, device));
  TRY(device.check_no_open_clip());
  TRY(document.check_limits());
  TRY(output.append_limited("</g></svg>\n"));
  // An error in the steps above is returned as it is and does not lead to the picture. Only these
  // two conditions do, and the text written so far is then dropped.
  if (!device.needs_raster_fallback() && !output.too_deep()) return std::move(output).take();

  const Bytes png = TRY(render_page_raster(document, fonts, pages, index,
                                           fallback_options(options, layout, attributes.user_unit)));
  return embed_picture(png, layout, options.output_byte_limit);
}

}  // namespace vexa::pdf
