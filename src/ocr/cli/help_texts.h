/*
 * Holds the help texts of the two command lines as constants that are ready to print. They are raw
 * strings, so line breaks and alignment appear exactly as typed, and each text starts right after
 * the opening parenthesis to avoid a blank first line. Nothing is generated from the parsers: a
 * change to an option, a range or a default has to be made here as well.
 */
#pragma once

#include <string_view>

namespace vexa::ocr {

// The parser returns this text whole for -h or --help. The limits in it repeat checks made in
// ocrmypdf_command.cpp, for example 256 for --jobs and 0 to 2 for --verbose, and the two have to
// be changed together. A closing parenthesis directly followed by a double quote would end the
// literal early. The dashes in ranges such as 3–11 are not ASCII: in UTF-8 each takes three bytes,
// so the size of the view exceeds the number of characters shown.
inline constexpr std::string_view ocrmypdf_help = R"(Usage: ocrmypdf [options] INPUT OUTPUT.pdf

Add searchable text to scanned PDFs or PNG/JPEG images.

  -l, --language LANG  OCR languages, joined by + or repeated (default: eng)
  --tessdata-dir DIR    Read language models from DIR
  --tesseract-pagesegmode N  Page segmentation (3–11 or 13)
  --tesseract-oem N     OCR engine mode (0–3, default: 3)
  --tesseract-config FILE  Read supported recognition settings; repeatable
  -s, --skip-text       Skip pages that already contain text
  -f, --force-ocr       Rasterize all content and replace existing OCR
  --redo-ocr           Replace invisible OCR, retaining visible text
  --pages LIST         Select one-based pages and ranges (1,3-5)
  -r, --rotate-pages   Correct sideways and upside-down pages
  --rotate-pages-threshold N  Minimum orientation confidence (15)
  -c, --clean          Remove isolated scan noise before OCR
  --clean-final        Also clean the output page image
  --remove-background  Normalize scanned page backgrounds
  -d, --deskew          Straighten scanned page images
  --sidecar [FILE]      Write recognized text (default: OUTPUT.pdf.txt)
  --image-dpi DPI       Resolution of an input image (1 through 5000)
  --oversample DPI      Minimum image resolution for OCR
  --output-type TYPE   pdfa (default, PDF/A-2b), auto, pdfa-1, pdfa-2, pdfa-3, pdf, none
  -O, --optimize N      Optimization level, 0 through 3 (default: 1)
  --jpeg-quality Q     JPEG quality, 0–100 (0 selects level default)
  --png-quality Q      Palette quality, 0–100 (100 requires exact colors)
  --jbig2-lossy        Unavailable: no sandboxed JBIG2 encoder
  --jbig2-threshold T  Classification threshold, 0.4–0.9
  --title TEXT         Set document title (also --author, --subject, --keywords)
  -j, --jobs N          Worker ceiling, 0 through 256 (engine runs serially)
  -q, --quiet           Suppress informational logging
  -v, --verbose [0-2]   Report processing summary on stderr
  --pdf-renderer TYPE  auto or sandwich; hocr is unavailable
  --[no-]progress-bar  Accepted; this engine has no interactive progress display
  --use-threads        Accepted; this engine runs serially
  --plugin MODULE      Unavailable: Python plugins cannot run in this sandbox
  --version            Show OCRmyPDF compatibility version
  --help               Show this help
)";

// Gives only the defaults for --psm and --oem and leaves the meaning of the numbers to the two
// tables below. Both defaults are 3 and have to agree with the entries marked as default there.
// The names under output configs are typed as operands after OUTPUTBASE, as the CONFIGFILE part of
// the first line shows.
inline constexpr std::string_view tesseract_usage =
    R"(Usage: tesseract INPUT OUTPUTBASE [options] [CONFIGFILE ...]

Recognize text using the original Tesseract engine.
Use stdin for INPUT and stdout or - for OUTPUTBASE to pipe bytes.

  -l LANG             Language (default: eng)
  --tessdata-dir DIR  Read LANG.traineddata from this directory
  --psm MODE          Page segmentation mode (default: 3)
  --oem MODE          OCR engine mode (0–3, default: 3)
  -c NAME=VALUE       Set a supported recognition parameter; repeatable
  --user-words FILE   Read additional words from FILE
  --user-patterns FILE  Read recognition patterns from FILE
  --dpi DPI           Override image resolution in DPI
  --list-langs        List available language models
  --version          Show the Tesseract engine version
  --help             Show this help
  --help-extra       Show options and segmentation/engine modes
  --help-psm         Show page segmentation modes
  --help-oem         Show OCR engine modes
  --print-parameters  Print Tesseract parameters

English is bundled. Additional languages require model files.
Output configs (combine to write multiple artifacts):
  txt, tsv, hocr, pdf, alto, page, makebox, lstmbox, wordstrbox,
  unlv, get.images
Config files accept bounded recognition and renderer settings.
)";

// Lists modes 0 through 13, which is more than ocrmypdf takes: its parser refuses 0, 1, 2 and 12
// and names 3–11 and 13 as supported.
inline constexpr std::string_view tesseract_psm_help = R"(Page segmentation modes (PSM):
  0  Orientation and script detection (OSD) only.
  1  Automatic page segmentation with OSD.
  2  Automatic page segmentation, but no OSD or OCR.
  3  Fully automatic page segmentation, but no OSD. (Default)
  4  Assume a single column of text of variable sizes.
  5  Assume a single uniform block of vertically aligned text.
  6  Assume a single uniform block of text.
  7  Treat the image as a single text line.
  8  Treat the image as a single word.
  9  Treat the image as a single word in a circle.
 10  Treat the image as a single character.
 11  Sparse text. Find as much text as possible in no particular order.
 12  Sparse text with OSD.
 13  Raw line. Treat the image as a single text line, bypassing Tesseract-specific hacks.
)";

// The closing line concerns modes 0 and 2, the two that name the legacy engine. The range 0 to 3
// is the one that both usage texts state.
inline constexpr std::string_view tesseract_oem_help = R"(OCR Engine modes (OEM):
  0  Legacy engine only.
  1  Neural nets LSTM engine only.
  2  Legacy + LSTM engines.
  3  Default, based on what is available.
Legacy modes require a compatible supplied model.
)";

}  // namespace vexa::ocr
