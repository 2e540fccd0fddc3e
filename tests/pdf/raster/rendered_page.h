// Renders fixture pages, and reads their pixels back.
#pragma once

#include <sstream>

#include "pdf/raster/page_renderer.h"
#include "support/pdf_builder.h"
#include "support/results.h"

namespace vexa::test {

struct Color {
  int red = 0;
  int green = 0;
  int blue = 0;

  bool operator==(const Color&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Color& c) {
    return out << '(' << c.red << ", " << c.green << ", " << c.blue << ')';
  }
};

constexpr Color gray(int value) { return {value, value, value}; }
inline constexpr Color white = gray(255);
inline constexpr Color black = gray(0);
inline constexpr Color red{255, 0, 0};
inline constexpr Color green{0, 255, 0};
inline constexpr Color blue{0, 0, 255};

struct Picture {
  explicit Picture(ByteView ppm) {
    std::string magic;
    std::istringstream(std::string(as_text(ppm).substr(0, 32))) >> magic >> width >> height;
    samples = to_bytes(ppm.last(std::size_t{3} * width * height));
  }

  // From the top left corner.
  Color pixel(int x, int y) const {
    const std::size_t offset = 3 * (static_cast<std::size_t>(y) * width + x);
    return {samples.at(offset), samples.at(offset + 1), samples.at(offset + 2)};
  }

  // From the bottom left corner, as the content of a page at 72 dots per inch counts.
  Color at(int x, int y) const { return pixel(x, height - 1 - y); }

  // The darkness of the red channel, summed over the page, in pixels.
  double ink() const {
    double sum = 0;
    for (std::size_t i = 0; i < samples.size(); i += 3) sum += 255 - samples[i];
    return sum / 255;
  }

  int width = 0;
  int height = 0;
  Bytes samples;
};

// With the byte limit of a call that sets none.
inline pdf::PageOutputOptions at_dpi(double resolution = 72) {
  return {.resolution_x = resolution, .resolution_y = resolution, .output_byte_limit = 160'000'000};
}

inline Result<Bytes> render_file(const PdfBuilder& file, const pdf::PageOutputOptions& options = at_dpi(),
                                 const pdf::ReaderContext& context = {}) {
  TestDocument document = file.open(context);
  pdf::FontCache fonts;
  return pdf::render_page_raster(document, fonts, must(pdf::collect_pages(document)), 0, options);
}

inline Picture render(const PdfBuilder& file, const pdf::PageOutputOptions& options = at_dpi(),
                      const pdf::ReaderContext& context = {}) {
  return Picture(must(render_file(file, options, context)));
}

// A page of 100 by 100 points.
inline PdfBuilder page(std::string_view content, std::string_view resources = "",
                       std::string_view page_entries = "") {
  return PdfBuilder::one_page(content, fmt::format("/Resources << {} >> {}", resources, page_entries));
}

inline Picture render(std::string_view content, std::string_view resources = "") {
  return render(page(content, resources));
}

}  // namespace vexa::test
