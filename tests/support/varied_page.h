// A page whose resources hold one of every kind of thing that content can use.
#pragma once

#include "support/pdf_builder.h"

namespace vexa::test {

// Uses all of them that both devices can draw.
inline constexpr std::string_view varied_content =
    "q 5 5 90 90 re W n /Spot cs 0.5 scn 10 10 m 50 90 70 90 90 10 c h f* [3 2] 1 d 1 J 2 w 5 50 m 95 55 l "
    "S\n"
    "BT /Sans 12 Tf 10 70 Td 2 Tr [(Ab) -90 (c)] TJ /Shapes 9 Tf 0 Tr (aa) ' /Sans 40 Tf 7 Tr (W) Tj ET "
    "/Axial sh Q\n"
    "q /Masked gs /Group Do Q q /Blend gs 30 0 0 30 60 60 cm /Picture Do /Fax Do\n"
    "BI /W 8 /H 2 /IM true /F /AHx ID a55a> EI Q /Tag /Props BDC /Palette CS 1 SC 0 0 9 9 re s EMC\n";

// The rest, which only the raster device draws.
inline constexpr std::string_view raster_only_content = "/Pattern cs /Tiles scn 0 0 30 30 re f /Radial sh\n";

// The resource names and object numbers must match those that the two content strings use; objects
// 1 to 4 come from PdfBuilder. Some objects serve several users, so a change to one reaches them
// all: form 7 is an XObject, the stamp's appearance and the soft mask of /Masked, function 12
// colours /Spot and both shadings, and widget 20 is both an annotation and a form field. Stream
// data must fit its dictionary: picture 8 needs 2 * 1 * 3 = 6 bytes, which its run-length code
// makes by repeating one byte 257 - 0xFB = 6 times. A zero byte in such a literal would cut it
// short.
inline PdfBuilder varied_page(std::string_view content) {
  return PdfBuilder::one_page(content, R"(
    /Annots [20 0 R << /Subtype /Highlight /Rect [0 0 9 9] /QuadPoints [0 9 9 9 0 0 9 0] >>
      << /Subtype /Stamp /Rect [80 0 99 19] /AP << /N 7 0 R >> >>]
    /Resources <<
      /Font << /Sans << /Subtype /Type1 /BaseFont /Helvetica >> /Shapes 5 0 R >>
      /XObject << /Group 7 0 R /Picture 8 0 R /Fax 10 0 R >>
      /Pattern << /Tiles 11 0 R >> /Properties << /Props << /A 1 >> >>
      /ColorSpace << /Spot [/Separation /Blue /DeviceRGB 12 0 R] /Palette [/Indexed /DeviceRGB 1 <000000ff0000>] >>
      /ExtGState << /Blend << /BM /Multiply /ca 0.5 /LW 2 >> /Masked << /SMask << /S /Luminosity /G 7 0 R >> >> >>
      /Shading << /Axial << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 99 9] /Function 12 0 R >>
        /Radial << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [9 9 0 9 9 9] /Function 12 0 R >> >> >>)")
      .catalog("/AcroForm << /Fields [20 0 R] /DA (/Helv 0 Tf) >>")
      .object(5,
              "<< /Subtype /Type3 /FontMatrix [0.1 0 0 0.1 0 0] /FirstChar 97 /Widths [9] "
              "/Encoding << /Differences [97 /a] >> /CharProcs << /a 6 0 R >> >>")
      .stream(6, "", "9 0 0 0 8 8 d1 0 0 8 8 re f")
      .stream(7, "/Subtype /Form /BBox [0 0 50 50] /Group << /S /Transparency /I true >>",
              "0.8 g 9 9 30 30 re f")
      .stream(8,
              "/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 9 0 R "
              "/Filter /RunLengthDecode",
              "\xFB\x40\x80")
      .stream(9, "/Subtype /Image /Width 1 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray", "\x40\xC0")
      .stream(10,
              "/Subtype /Image /Width 8 /Height 8 /ImageMask true /Filter /CCITTFaxDecode "
              "/DecodeParms << /K -1 /Columns 8 >>",
              "\xFF")
      .stream(11,
              "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 5 /YStep 5 /Resources << >>",
              "1 0 0 rg 0 0 3 3 re f")
      .object(12, "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0 1] /N 1 >>")
      .object(20, "<< /Subtype /Widget /FT /Tx /T (name) /V (text) /Rect [0 80 60 99] /MK << /BC [0] >> >>");
}

}  // namespace vexa::test
