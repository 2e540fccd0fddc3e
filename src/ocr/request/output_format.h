// The outputs that a configuration line can ask for.
#pragma once

#include <array>
#include <string_view>

namespace vexa::ocr {

// Tells outputs apart where their extensions cannot: `lstm_box`, `box` and `wordstr_box` all have
// the extension "box".
enum class OutputFormat {
  txt,
  hocr,
  alto,
  page_xml,
  tsv,
  pdf,
  unlv,
  lstm_box,
  box,
  wordstr_box,
  processed_image
};

struct OutputDescription {
  OutputFormat format;
  std::string_view setting;  // Selects the output when set to 1.
  std::string_view name;     // The artifact's extension.
};

// A new row needs a larger array size, or it does not compile. A size larger than the number of
// rows would add entries that read as `txt` with empty texts. The row order is also the order of
// the selected outputs.
inline constexpr std::array<OutputDescription, 11> output_formats = {{
    {OutputFormat::txt, "tessedit_create_txt", "txt"},
    {OutputFormat::hocr, "tessedit_create_hocr", "hocr"},
    {OutputFormat::alto, "tessedit_create_alto", "xml"},
    {OutputFormat::page_xml, "tessedit_create_page_xml", "page.xml"},
    {OutputFormat::tsv, "tessedit_create_tsv", "tsv"},
    {OutputFormat::pdf, "tessedit_create_pdf", "pdf"},
    {OutputFormat::unlv, "tessedit_write_unlv", "unlv"},
    {OutputFormat::lstm_box, "tessedit_create_lstmbox", "box"},
    {OutputFormat::box, "tessedit_create_boxfile", "box"},
    {OutputFormat::wordstr_box, "tessedit_create_wordstrbox", "box"},
    {OutputFormat::processed_image, "tessedit_write_images", "processed.tif"},
}};

}  // namespace vexa::ocr
