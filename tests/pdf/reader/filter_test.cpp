/*
 * Checks stream decoding against data made by zlib, libtiff, libpng and Python, with mutool as a
 * second decoder where libtiff cannot help. A Raster fixes the geometry, yields the sample bytes
 * and writes the matching /DecodeParms. An encoder turns those samples into filtered data,
 * decode() wraps the data in a small PDF, and the test compares the result with samples() called
 * anew. The later tests use hand-written data for edge cases, the checksum callback and the memory
 * pool.
 */
#include <png.h>
#include <tiffio.h>

#include "base/arithmetic.h"
#include "fixtures.h"
#include "pdf/reader/inline_image.h"
#include "support/host.h"

namespace vexa::pdf {
namespace {

using namespace std::string_literals;

// The decoded data, or the failure after a "!".
std::string decode(std::string_view entries, std::string_view data, const ReaderContext& context = {}) {
  auto document = PdfBuilder().stream(5, entries, data).object(6, "/Fl").open(context);
  const Result<StreamData> decoded = document.load_stream_data(ObjectId{5});
  return decoded ? text_of(*decoded) : "!" + decoded.error().message;
}

struct Raster {
  int colors = 1;
  int bits = 8;
  int columns = 200;
  int rows = 30;

  // Rows start on whole bytes, so the bits round up: 3 colors of 4 bits in 203 columns make 2436
  // bits, or 305 bytes.
  std::size_t row_length() const { return ceil_div(colors * bits * columns, 8); }

  // Noise between two runs.
  std::string samples() const {
    // Both replacements keep the length only while there are at least 600 bytes; the smallest
    // raster here has 25 * 30 = 750. The noise is seeded by its size, so repeated calls return the
    // same samples, which the comparisons rely on.
    return noise(row_length() * rows).replace(0, 300, 300, '\0').replace(400, 200, 200, 'x');
  }

  std::string parameters(int predictor) const {
    return fmt::format("/DecodeParms << /Predictor {} /Colors {} /BitsPerComponent {} /Columns {} >>",
                       predictor, colors, bits, columns);
  }
};

std::string encode_with_libtiff(const Raster& raster, int compression, int predictor = PREDICTOR_NONE) {
  const test::ScratchDirectory scratch;
  const std::string path = scratch.path("strip.tif");
  TIFF* tiff = TIFFOpen(path.c_str(), "wb");  // Big-endian.
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, raster.columns);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, raster.rows);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, raster.colors);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, raster.bits);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, raster.colors == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
  // The predictor tag belongs to the codec, so it can be set only once the compression is, and
  // PackBits has no such tag.
  if (predictor != PREDICTOR_NONE) TIFFSetField(tiff, TIFFTAG_PREDICTOR, predictor);
  std::string samples = raster.samples();
  // libtiff takes 16-bit samples in host order and swaps them into file order. Swapping first on a
  // little-endian host cancels that: 12 34 goes in as 34 12 and is stored as 12 34, the big-endian
  // order PDF uses.
  if (raster.bits == 16 && TIFFIsByteSwapped(tiff) != 0) {
    for (std::size_t i = 0; i < samples.size(); i += 2) std::swap(samples[i], samples[i + 1]);
  }
  TIFFWriteEncodedStrip(tiff, 0, samples.data(), samples.size());
  TIFFClose(tiff);

  tiff = TIFFOpen(path.c_str(), "r");
  std::string strip(TIFFRawStripSize(tiff, 0), 0);
  TIFFReadRawStrip(tiff, 0, strip.data(), strip.size());
  TIFFClose(tiff);
  return strip;
}

// The data of the one IDAT chunk.
std::string encode_with_libpng(const Raster& raster, int filter) {
  std::string file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const auto write = [](png_structp p, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(p))->append(as_text({data, size}));
  };
  png_set_write_fn(png, &file, write, [](png_structp) {});
  // libpng starts a new IDAT chunk whenever this buffer is full. One MiB exceeds the largest
  // raster, 1200 * 30 = 36000 bytes, so a single chunk holds it all.
  png_set_compression_buffer_size(png, 1 << 20);
  png_set_filter(png, 0, filter);
  png_set_IHDR(png, info, raster.columns, raster.rows, raster.bits,
               raster.colors == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, 0, 0);
  png_write_info(png, info);
  const std::string samples = raster.samples();
  for (int y = 0; y < raster.rows; ++y) png_write_row(png, &as_bytes(samples)[y * raster.row_length()]);
  png_destroy_write_struct(&png, &info);
  const std::size_t type = file.find("IDAT");
  // A chunk is a four-byte big-endian length, the type, then that many bytes of data, so the
  // length sits just before the type.
  return file.substr(type + 4, load_be<std::uint32_t>(&as_bytes(file)[type - 4]));
}

// Evaluates the expression with the input in data, as bytes. It stands between single quotes in a
// shell command, so it may hold double quotes but no single ones.
std::string encode_with_python(std::string_view expression, std::string_view data) {
  const test::ScratchDirectory scratch;
  return test::run_program(
             fmt::format("python3 -c 'import base64, sys; data = sys.stdin.buffer.read(); print({})' < {}",
                         expression, scratch.add("data", as_bytes(data))))
      .output;
}

// The filter's name and what an independent encoder makes of Raster().samples().
std::vector<std::pair<std::string, std::string>> independent_encodings() {
  const std::string samples = Raster().samples();
  // PackBits strips and the Python texts carry no end marker, so the byte 128, > and ~> that PDF
  // expects are added here.
  return {
      {"FlateDecode", deflated(samples)},
      {"LZWDecode", encode_with_libtiff({}, COMPRESSION_LZW)},
      {"RunLengthDecode", encode_with_libtiff({}, COMPRESSION_PACKBITS) + "\x80"},
      {"ASCIIHexDecode", encode_with_python(R"(data.hex(" ", 8))", samples) + ">"},
      {"ASCII85Decode", encode_with_python("base64.a85encode(data, wrapcol=70).decode()", samples) + "~>"}};
}

TEST(Filters, UndoIndependentEncodersWithinTheAllowance) {
  const std::string samples = Raster().samples();
  for (const auto& [name, data] : independent_encodings()) {
    SCOPED_TRACE(name);
    const std::uint64_t needed = samples.size() + 33;  // With the fixed charge and the line end.
    EXPECT_EQ(decode("/Filter /" + name, data, {{.decoded_bytes = needed}}), samples);
    EXPECT_EQ(decode("/Filter /" + name, data, {{.decoded_bytes = needed - 1}}),
              "!PDF decoded byte limit exceeded");

    // The lexer starts after BI. No white space parts the data from EI, and the data must come
    // back still encoded and exact to the byte.
    const std::string content = fmt::format("/F /{} ID {}EI Q", name, data);
    PdfLexer lexer(as_bytes(content));
    PdfBudget budget;
    EXPECT_EQ(as_text(must(read_inline_image(lexer, budget)).data), data);
  }
}

const Raster rasters[] = {{1, 1}, {1, 2}, {1, 4}, {1, 8}, {1, 16}, {3, 8}, {3, 16}};

TEST(Predictors, UndoEveryPngFilterAtEveryDepth) {
  for (const Raster& raster : rasters) {
    for (const int filter :
         {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH}) {
      // Under predictor 15 each row names its own filter, so the same parameters serve all five.
      // The filter appears in the message only to tell the cases apart.
      EXPECT_EQ(decode("/Filter /Fl " + raster.parameters(15), encode_with_libpng(raster, filter)),
                raster.samples())
          << raster.parameters(filter);
    }
  }
}

TEST(Predictors, UndoTiffDifferences) {
  for (const Raster& raster : rasters) {
    if (raster.bits < 8) continue;
    const std::string data = encode_with_libtiff(raster, COMPRESSION_LZW, PREDICTOR_HORIZONTAL);
    EXPECT_EQ(decode("/Filter /LZW " + raster.parameters(2), data), raster.samples()) << raster.parameters(2);
  }
}

// libtiff does not difference samples of less than a byte, so here a second decoder is the judge.
TEST(Predictors, UndoPackedTiffDifferencesAsMutoolDoes) {
  const test::ScratchDirectory scratch;
  for (const Raster& raster :
       {Raster{1, 1, 203}, Raster{3, 1, 203}, Raster{1, 2, 203}, Raster{3, 2, 203}, Raster{3, 4, 203}}) {
    const std::string entries = "/Filter /FlateDecode " + raster.parameters(2);
    // The samples are taken as differences already, so no encoder applies them; 203 columns make
    // the rows end inside a byte.
    const std::string data = deflated(raster.samples());
    const std::string path = scratch.add("packed.pdf", PdfBuilder().stream(5, entries, data).bytes());
    EXPECT_EQ(decode(entries, data), test::run_program("mutool show -b " + path + " 5").output) << entries;
  }
}

TEST(Filters, HandleTheirOddCases) {
  const std::string zlib = deflated("abc");
  const std::string gzip = deflated("abc", MAX_WBITS + 16);
  const std::string lzw = encode_with_libtiff({}, COMPRESSION_LZW);
  // In RunLength data FE repeats the next byte 257 - 254 = 3 times, and a missing byte counts as
  // zero. Three ASCII85 digits give two bytes, so z!!! makes 4 + 2 zeros. With predictor 2 and 3
  // columns, 1 1 1 2 adds up to 1 2 3, and the incomplete second row is dropped.
  const std::array<std::string, 3> cases[] = {
      {"/Filter null", "abc", "abc"},
      {"/Filter [/AHx /Identity /DCTDecode]", "41 4>42", "A@"},
      {"/Filter /AHx", "4G", "!character out of range during base Hex decode: G"},
      {"/Filter /A85", "z!!!~>", "\0\0\0\0\0\0"s},
      {"/Filter /A85", "!z", "!invalid character in ASCII85 data"},
      {"/Filter /A85", "!~>", "!ASCII85 data ends in a single digit"},
      {"/Filter /RL", "\xFEx\x80y", "xxx"},
      {"/Filter /RL", "\xFE", "\0\0\0"s},
      {"/Filter /RL", "\x05xy", "xy"},
      {"/Filter /CCITTFaxDecode", "", "!unsupported stream filter"},
      {"/Filter 6 0 R", zlib + "junk", "abc"},
      {"/Filter /Fl", deflated("abc", -MAX_WBITS), "abc"},
      {"/Filter /Fl", gzip + gzip, "abcabc"},
      {"/Filter /Fl", gzip + gzip.substr(0, 12), "!unexpected end of file"},
      {"/Filter /Fl", zlib.substr(0, zlib.size() - 1) + "x", "!invalid Flate stream"},
      {"/Filter /LZW", lzw.substr(0, 100), "!Truncated LZW stream"},
      {"/Filter /LZW /DecodeParms << /EarlyChange 0 >>", lzw, "!Invalid LZW code"},
      {"/Filter [5 6 0 R] /DecodeParms [<< /Predictor 2 /Columns 3 >>]", deflated("\1\1\1\2"), "\1\2\3"},
      {"/Filter /Fl /DecodeParms << /Predictor 10 /Columns 2 >>", deflated("\2\1\2\2\1\1\2\1"), "\1\2\2\3"},
      {"/Filter /Fl /DecodeParms << /Predictor 5 >>", zlib, "!unsupported predictor 5"},
      {"/Filter /Fl /DecodeParms << /Predictor 2.5 >>", zlib, "!invalid predictor parameter"},
      {"/Filter /Fl /DecodeParms << /Predictor 2 /BPC 3 >>", zlib, "!invalid predictor sample size"},
      {"/Filter /Fl /DecodeParms << /Predictor 2 /Columns 4e9 >>", zlib, "!PDF decoded byte limit exceeded"},
  };
  for (const auto& [entries, data, expected] : cases) EXPECT_EQ(decode(entries, data), expected) << entries;
}

TEST(Flate, AsksTheContextAboutAMissingChecksum) {
  const std::string zlib = deflated("abc");
  // The last four bytes are the Adler-32 checksum. Acceptance helps only when nothing follows the
  // data: two stray bytes in its place are an error all the same.
  const std::string unchecked = zlib.substr(0, zlib.size() - 4);
  const ReaderContext accepting{.accept_missing_checksum = [] { return Status(); }};
  EXPECT_EQ(decode("/Filter /Fl", unchecked, accepting), "abc");
  EXPECT_EQ(decode("/Filter /Fl", unchecked + "xx", accepting), "!invalid Flate stream");
  EXPECT_EQ(decode("/Filter /Fl", unchecked), "!invalid Flate stream");
  EXPECT_EQ(
      decode("/Filter /Fl", unchecked, {.accept_missing_checksum = [] { return Status(fail("no room")); }}),
      "!no room");
}

TEST(Filters, ChargeThePoolForWhatIsHeld) {
  const std::size_t size = 1 << 20;
  const auto pool = std::make_shared<WorkingMemoryPool>(3 * size);
  auto document = PdfBuilder()
                      .stream(5, "/Filter /Fl", deflated(repeat("a", size)))
                      .stream(6, "/Filter /Fl", deflated(repeat("a", 4 * size)))
                      .open({{.pool = pool}});
  const std::uint64_t before = pool->charged();
  {
    const StreamData data = must(document.load_stream_data(ObjectId{5}));
    EXPECT_NEAR(pool->charged() - before, size, 4096);
  }
  EXPECT_NEAR(pool->charged(), before, 4096);
  // Four MiB do not fit the pool of three. The failure sticks to the document, as check_limits
  // shows, so this load has to come last.
  EXPECT_FALSE(document.load_stream_data(ObjectId{6}));
  EXPECT_FALSE(document.check_limits());
}

}  // namespace
}  // namespace vexa::pdf
