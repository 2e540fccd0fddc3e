/*
 * Builds the names of the files that rendering writes, either one for each page or one for the
 * whole document. The extension follows from the page format, except where the document's name is
 * given or fixed.
 */
#include "commands/output_names.h"

#include "base/text.h"

namespace vexa::commands {
namespace {

std::string_view extension(pdf::PageFormat format) {
  using enum pdf::PageFormat;
  switch (format) {
    case ppm: return "ppm";
    case pgm: return "pgm";
    case pbm: return "pbm";
    case jpeg: return "jpg";
    case tiff: return "tif";
    case ps: return "ps";
    case eps: return "eps";
    case svg: return "svg";
    case png:
    case rgba: break;
  }
  return "png";
}

}  // namespace

// `page` must not be below options.first_page, or the unsigned difference wraps.
std::string page_file_name(const RenderOptions& options, std::uint64_t page, std::uint64_t page_count) {
  std::string name = options.output_root.value_or("");
  if (!options.single_file || options.force_page_number) {
    // The base may itself be the largest 64-bit number.
    const __uint128_t number =
        __uint128_t{options.page_number_base.value_or(options.first_page)} + (page - options.first_page);
    // With base 5 and first page 3, page 4 gets number 6. The width comes from the page count:
    // among 120 pages it is written 006.
    name += fmt::format("{}{:0{}}", options.separator, number, std::to_string(page_count).size());
  }
  return fmt::format("{}.{}", name, extension(options.page.format));
}

std::string document_file_name(const RenderOptions& options) {
  if (options.output_root) return *options.output_root;
  if (options.copy_pages) return "out.pdf";
  constexpr std::string_view pdf_extension = ".pdf";
  std::string_view stem = options.input;
  // Only the test ignores case; the stem keeps its spelling, so Report.PDF becomes Report.ps for
  // PostScript.
  if (to_ascii_lower(stem).ends_with(pdf_extension)) stem.remove_suffix(pdf_extension.size());
  return fmt::format("{}.{}", stem, extension(options.page.format));
}

}  // namespace vexa::commands
