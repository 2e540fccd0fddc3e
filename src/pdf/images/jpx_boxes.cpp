/*
 * Finds the JPEG 2000 codestream in image data, either bare or wrapped in JP2 boxes. For the
 * latter, find_jpx_codestream expects the signature and file type boxes first, then walks the rest
 * until it meets the codestream, having checked a header box on the way. The header has to agree
 * with the image dictionary and must not alter what the samples mean. Nothing is copied: boxes and
 * the result are views into the caller's data.
 */
#include "pdf/images/jpx_boxes.h"

#include "base/byte_reader.h"
#include "base/text.h"

namespace vexa::pdf {
namespace {

constexpr std::string_view malformed = "malformed JP2 file";

struct Box {
  std::string_view type;
  ByteView content;
};

// Leaves the reader at the next box. The length covers the header as well: 22 with the usual 8
// bytes of header leaves 14 of content. An extended length adds 8 more bytes, which makes the
// header 16.
Result<Box> read_box(ByteReader& reader) {
  constexpr std::uint64_t to_the_end = 0;
  constexpr std::uint64_t extended = 1;
  const std::size_t start = reader.position();
  std::uint64_t length = TRY(reader.be<std::uint32_t>());
  const std::string_view type = as_text(TRY(reader.bytes(4)));
  if (length == to_the_end) return Box{type, TRY(reader.bytes(reader.remaining()))};
  if (length == extended) length = TRY(reader.be<std::uint64_t>());
  const std::size_t header_size = reader.position() - start;
  // Otherwise the subtraction below would wrap around to a huge size.
  if (length < header_size) return fail(malformed);
  return Box{type, TRY(reader.bytes(length - header_size))};
}

// A brand, a version, and further brands.
bool names_known_brand(ByteView file_type) {
  for (std::size_t at = 0; at + 4 <= file_type.size(); at += 4) {
    // The four bytes at offset 4 are the version, so they are not compared with the brands.
    if (at != 4 && is_one_of(as_text(file_type.subspan(at, 4)), {"jp2 ", "jpx ", "jpxb", "jph "}))
      return true;
  }
  return false;
}

Status check_image_header(ByteView content, const JpxShape& shape) {
  ByteReader reader(content, malformed);
  JpxShape declared;
  // The header stores the height before the width.
  declared.height = TRY(reader.be<std::uint32_t>());
  declared.width = TRY(reader.be<std::uint32_t>());
  declared.components = TRY(reader.be<std::uint16_t>());
  if (declared != shape) return fail("JP2 header differs from its image dictionary");
  if (TRY(reader.byte()) != jpx_unsigned_8_bits) return fail("unsupported JPEG 2000 samples");
  return {};
}

Status check_color(ByteView content, const JpxShape& shape) {
  constexpr std::uint8_t enumerated = 1;
  constexpr std::uint32_t srgb = 16;
  constexpr std::uint32_t grayscale = 17;
  ByteReader reader(content, malformed);
  const std::uint8_t method = TRY(reader.byte());
  TRY(reader.skip(2));
  // The number of the colour space is read only if the method says that there is one. It must be
  // sRGB for three components and grayscale for one.
  if (method != enumerated || TRY(reader.be<std::uint32_t>()) != (shape.components == 1 ? grayscale : srgb)) {
    return fail("unsupported JPEG 2000 colour space");
  }
  return {};
}

// Of several colour boxes the first counts (I.5.3.3).
Status check_header_box(ByteView content, const JpxShape& shape, StopPacer& pacer) {
  ByteReader reader(content, malformed);
  const Box first = TRY(read_box(reader));
  if (first.type != "ihdr") return fail(malformed);
  TRY(check_image_header(first.content, shape));
  bool has_color = false;
  while (!reader.at_end()) {
    TRY(pacer.advance());
    const Box box = TRY(read_box(reader));
    // These boxes bring in a palette, reassign channels or give components depths of their own, so
    // the decoded samples could no longer be taken as plain gray or RGB.
    if (is_one_of(box.type, {"pclr", "cmap", "cdef", "bpcc"}))
      return fail("unsupported JP2 box {}", box.type);
    // The exchange sets the flag at the first colour box and skips the check for later ones.
    if (box.type == "colr" && !std::exchange(has_color, true)) TRY(check_color(box.content, shape));
  }
  return has_color ? Status{} : fail(malformed);
}

}  // namespace

Result<ByteView> find_jpx_codestream(ByteView data, const JpxShape& shape, const StopTest& stop) {
  // A bare codestream starts with its own marker, which cannot open a JP2 file, as that begins
  // with the length of the signature box.
  if (as_text(data).starts_with("\xFF\x4F")) return data;
  ByteReader reader(data, malformed);
  const Box signature = TRY(read_box(reader));
  if (signature.type != "jP  " || as_text(signature.content) != "\r\n\x87\n") return fail(malformed);
  const Box file_type = TRY(read_box(reader));
  if (file_type.type != "ftyp" || !names_known_brand(file_type.content)) return fail(malformed);

  StopPacer pacer(stop);
  bool has_header = false;
  // Ends at the codestream or with a failure: when the boxes run out, read_box has no header left
  // to read. Unknown boxes are passed over.
  while (true) {
    TRY(pacer.advance());
    const Box box = TRY(read_box(reader));
    // The header must come before the codestream, or its checks would not have been made.
    if (box.type == "jp2c") return has_header ? Result<ByteView>(box.content) : fail(malformed);
    if (box.type != "jp2h") continue;
    TRY(check_header_box(box.content, shape, pacer));
    has_header = true;
  }
}

}  // namespace vexa::pdf
