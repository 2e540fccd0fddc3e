/*
 * Composes an SVG with one text element per line, has rsvg-convert render it from a scratch file
 * and returns the PNG that the command prints.
 */
#include "support/text_page.h"

#include <fmt/core.h>

#include <stdexcept>

#include "support/host.h"

namespace vexa::test {

Bytes draw_png(const TextPage& page) {
  std::string svg = fmt::format(
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}">
           <g font-family="Liberation Serif" font-size="{}" transform="rotate({} {} {})">)svg",
      page.width, page.height(), page.font_size, page.degrees, page.width / 2, page.height() / 2);
  for (std::size_t i = 0; i < page.lines.size(); ++i) {
    // Baselines lie 5/4 of the font size apart: at size 40 they are at 90, 140 and 190, which
    // leaves a margin above the first.
    svg += fmt::format(R"(<text x="{}" y="{}">{}</text>)", page.font_size,
                       (i + 2) * page.font_size * 5 / 4 - page.font_size / 4, page.lines[i]);
  }
  svg += "</g></svg>";

  const ScratchDirectory scratch;
  const ProgramOutput png =
      run_program("rsvg-convert --background-color=white " + scratch.add("page.svg", as_bytes(svg)));
  if (png.status != 0) throw std::runtime_error("rsvg-convert failed");
  return to_bytes(png.output);
}

}  // namespace vexa::test
