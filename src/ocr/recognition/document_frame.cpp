/*
 * Supplies the text that opens and closes each kind of output document, for page fragments to be
 * placed between. document_head and document_tail must be changed together, since the tail closes
 * the elements that the head of the same format leaves open, such as Layout and alto. The hOCR and
 * PAGE heads are templates filled in on each call, and the other heads are fixed.
 */
#include "ocr/recognition/document_frame.h"

#include <fmt/chrono.h>

#include <ctime>

#include "ocr/engine/engine.h"
#include "ocr/recognition/recognition_output.h"

namespace vexa::ocr {
namespace {

// A fmt template whose one field takes the engine version, so a literal brace added here must be
// doubled.
constexpr std::string_view hocr_head = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN"
    "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">
<html xmlns="http://www.w3.org/1999/xhtml" xml:lang="en" lang="en">
 <head>
  <title></title>
  <meta http-equiv="Content-Type" content="text/html;charset=utf-8"/>
  <meta name='ocr-system' content='tesseract {}' />
  <meta name='ocr-capabilities' content='ocr_page ocr_carea ocr_par ocr_line ocrx_word ocrp_dir ocrp_lang ocrp_wconf'/>
 </head>
 <body>
)";

constexpr std::string_view alto_head =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v3#\">"
    "<Description><MeasurementUnit>pixel</MeasurementUnit>"
    "<sourceImageInformation><fileName></fileName></sourceImageInformation></Description><Layout>\n";

// Both fields are number 0, so one argument gives Created and LastChange the same time.
constexpr std::string_view page_xml_head =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\">"
    "<Metadata><Creator>Tesseract</Creator><Created>{0}</Created><LastChange>{0}</LastChange></Metadata>\n";

std::string time_stamp() { return fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", fmt::gmtime(std::time(nullptr))); }

}  // namespace

std::string document_head(OutputFormat format) {
  switch (format) {
    case OutputFormat::hocr: return fmt::format(hocr_head, engine_version());
    case OutputFormat::alto: return std::string(alto_head);
    case OutputFormat::page_xml: return fmt::format(page_xml_head, time_stamp());
    case OutputFormat::tsv: return std::string(tsv_header);
    // Formats without a case, such as txt and pdf, get an empty head, which callers can append
    // without a test.
    default: return {};
  }
}

std::string_view document_tail(OutputFormat format) {
  switch (format) {
    case OutputFormat::hocr: return " </body>\n</html>\n";
    case OutputFormat::alto: return "</Layout></alto>\n";
    case OutputFormat::page_xml: return "</PcGts>\n";
    default: return {};
  }
}

}  // namespace vexa::ocr
