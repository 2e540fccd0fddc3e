// Images in SVG: each is one PNG file with an alpha channel, in a data URI.
#pragma once

#include "pdf/content/paint_op.h"
#include "pdf/images/decoded_image.h"
#include "pdf/svg/svg_state.h"

namespace vexa::pdf {

// The image with its mask, or a stencil's coverage, as its alpha. Nothing when it leaves no mark.
Result<std::optional<DecodedImage>> load_svg_image(PdfDocument& document, const DrawImage& op,
                                                   const PaintColor& fill_color, std::uint64_t byte_limit);

bool is_opaque(const DecodedImage& image);

// `to_page` maps the unit square onto the page.
Status write_image(SvgOutput& output, const SvgState& state, const DecodedImage& image, const Matrix& to_page,
                   const StopTest& stop);

}  // namespace vexa::pdf
