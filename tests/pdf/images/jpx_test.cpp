/*
 * Tests the JPEG 2000 decoder on images encoded here with OpenJPEG and on codestreams assembled
 * byte by byte. The lossless round trip gives exact pixels to compare; patched copies of such a
 * file then check that unsupported or damaged input is refused for the expected reason. The
 * handmade streams are tiny but declare costly structures, which tests the memory budget, the
 * shared pool and the stop callback.
 */
#include <openjpeg.h>

#include "pdf/images/jpx_decoder.h"
#include "support/host.h"
#include "support/results.h"

namespace vexa::pdf {
namespace {

using namespace test;
using testing::HasSubstr;

constexpr std::uint64_t budget = 16 << 20;
// Neither 37 nor 21 is a multiple of 16, so the tiled case also has partial tiles at the right and
// bottom edges.
constexpr JpxShape gray{37, 21, 1};
constexpr JpxShape rgb{37, 21, 3};

// The sum wraps modulo 256 on return, and the 50 per component keeps the channels distinct, so
// swapped channels would show.
std::uint8_t sample(std::size_t index, std::size_t component) { return index * 7 + component * 50; }

Bytes encode_losslessly(const JpxShape& shape, OPJ_CODEC_FORMAT format, int tile_size = 0) {
  std::vector<opj_image_cmptparm_t> components(
      shape.components,
      {.dx = 1, .dy = 1, .w = OPJ_UINT32(shape.width), .h = OPJ_UINT32(shape.height), .prec = 8});
  opj_image_t* image = opj_image_create(components.size(), components.data(),
                                        shape.components == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
  image->x1 = shape.width;
  image->y1 = shape.height;
  for (std::size_t c = 0; c < shape.components; ++c) {
    for (std::size_t i = 0; i < shape.width * shape.height; ++i) image->comps[c].data[i] = sample(i, c);
  }
  opj_cparameters_t parameters;
  // OpenJPEG's default settings are lossless, which the exact comparison of pixels depends on.
  opj_set_default_encoder_parameters(&parameters);
  parameters.numresolution = 3;
  parameters.tile_size_on = tile_size != 0;
  parameters.cp_tdx = parameters.cp_tdy = tile_size;

  const ScratchDirectory scratch;
  opj_codec_t* codec = opj_create_compress(format);
  opj_stream_t* stream = opj_stream_create_default_file_stream(scratch.path("image").c_str(), OPJ_FALSE);
  EXPECT_TRUE(opj_setup_encoder(codec, &parameters, image) && opj_start_compress(codec, image, stream) &&
              opj_encode(codec, stream) && opj_end_compress(codec, stream));
  // Destroying the stream closes its file, so this has to come before the file is read back.
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  return read_file(scratch.path("image"));
}

// Overwrites bytes at an offset from the first occurrence of a box type or a marker.
Bytes patched(Bytes data, std::string_view anchor, std::size_t offset, const Bytes& replacement) {
  // The anchor must occur in the data, and the replacement must fit after it, since bytes are
  // overwritten in place and the length stays the same.
  std::ranges::copy(replacement, data.begin() + as_text(data).find(anchor) + offset);
  return data;
}

TEST(Jpx, DecodesFilesAndCodestreamsExactly) {
  const auto pool = std::make_shared<WorkingMemoryPool>(budget);
  for (const JpxShape& shape : {gray, rgb}) {
    Bytes expected;
    for (std::size_t i = 0; i < shape.width * shape.height; ++i) {
      // With one component both remainders are 0, so the gray sample is repeated in red, green and
      // blue.
      append(expected,
             Bytes{sample(i, 0), sample(i, 1 % shape.components), sample(i, 2 % shape.components), 255});
    }
    EXPECT_EQ(must(decode_jpx(encode_losslessly(shape, OPJ_CODEC_JP2), shape, budget, pool)), expected);
    EXPECT_EQ(must(decode_jpx(encode_losslessly(shape, OPJ_CODEC_J2K, 16), shape, budget, pool)), expected);
  }
  // Results and temporary memory must have returned their whole charge to the pool by now.
  EXPECT_EQ(pool->charged(), 0);
}

TEST(Jpx, RefusesOtherKindsOfImageAndIncompleteOnes) {
  const Bytes file = encode_losslessly(rgb, OPJ_CODEC_JP2);
  // Offsets after FF 51 count from the size marker: 40 is the first component's depth, stored less
  // one, so 11 means 12 bits; 44 is the second component's horizontal spacing; 22 is the tile
  // width. A tile width of 32 splits the 37 columns into two tiles, of which the file holds one.
  // The 21 by 37 image has the right number of pixels but the wrong shape.
  const std::pair<Bytes, std::string> cases[] = {
      {encode_losslessly(gray, OPJ_CODEC_JP2), "differs"},
      {encode_losslessly({21, 37, 3}, OPJ_CODEC_J2K), "differs"},
      {patched(file, "ftyp", 4, to_bytes("abcd....abcd")), "malformed"},
      {patched(file, "colr", 4, {2}), "colour space"},
      {patched(file, "colr", 0, to_bytes("pclr")), "pclr"},
      {patched(file, "\xFF\x51", 40, {11}), "samples"},
      {patched(file, "\xFF\x51", 44, {2}), "samples"},
      {patched(file, "\xFF\x51", 22, {0, 0, 0, 32}), "tiles are missing"},
      {patched(file, "\xFF\x64", 1, {0x30}), "marker"},
      {Bytes(file.begin(), file.end() - 30), "malformed"},
  };
  for (const auto& [data, reason] : cases)
    EXPECT_THAT(error_of(decode_jpx(data, rgb, budget, {})), HasSubstr(reason));
}

// Every tile is present, and empty.
Bytes tiny_codestream(std::uint32_t size, std::uint32_t tile_size, std::uint16_t layers,
                      std::uint8_t precinct) {
  Bytes data = {0xFF, 0x4F, 0xFF, 0x51, 0, 41, 0, 0};
  for (const std::uint32_t field : {size, size, 0u, 0u, tile_size, tile_size, 0u, 0u})
    append_be<std::uint32_t>(data, field);
  append(data, Bytes{0, 1, 7, 1, 1, 0xFF, 0x52, 0, 13, 1, 0});
  append_be<std::uint16_t>(data, layers);
  append(data, Bytes{0, 0, 4, 4, 0, 1, precinct, 0xFF, 0x5C, 0, 4, 0x40, 0x40});
  // The size must be a multiple of tile_size, or the partial tiles would not be written. Tile
  // numbers are 16 bits wide, which still suffices for 255 * 255 = 65025 tiles.
  for (std::uint32_t tile = 0; tile < (size / tile_size) * (size / tile_size); ++tile) {
    append(data, Bytes{0xFF, 0x90, 0, 10});
    append_be<std::uint16_t>(data, tile);
    append(data, Bytes{0, 0, 0, 15, 0, 1, 0xFF, 0x93, 0});
  }
  append(data, Bytes{0xFF, 0xD9});
  return data;
}

TEST(Jpx, ASmallFileCannotMakeTheDecoderExceedItsAllowance) {
  const JpxShape shape{255, 255, 1};
  const auto error = [&](const Bytes& data) { return error_of(decode_jpx(data, shape, budget, {})); };
  // The same stream with modest settings decodes, so the failures below come from the one value
  // each changes.
  EXPECT_EQ(error(tiny_codestream(255, 255, 1, 0xFF)), "(no error)");

  Bytes declares_many_tiles = tiny_codestream(255, 1, 1, 0xFF);
  EXPECT_EQ(error(declares_many_tiles), "image exceeds memory budget");
  // The headers take 66 bytes and each tile 15, so 81 bytes keep just the first tile.
  declares_many_tiles.resize(81);
  EXPECT_EQ(error(declares_many_tiles), "JPEG 2000 tiles are missing");
  EXPECT_EQ(error(tiny_codestream(255, 255, 1, 0x00)), "image exceeds memory budget")
      << "one-pixel precincts";
  EXPECT_EQ(error(tiny_codestream(255, 255, 65535, 0x44)), "image exceeds memory budget") << "layers";

  // The RGBA output alone needs 255 * 255 * 4 bytes, and the rest of the pool is too small for the
  // decoder's work. The separate budget is ample, so exhausted() shows which limit was hit.
  const auto pool = std::make_shared<WorkingMemoryPool>(255 * 255 * 6);
  EXPECT_FALSE(decode_jpx(tiny_codestream(255, 255, 1, 0xFF), shape, budget, pool));
  EXPECT_TRUE(pool->exhausted());
}

TEST(Jpx, StopsBetweenTiles) {
  int polls = 0;
  const StopTest stop([&] { return ++polls < 100 ? Status{} : fail("stopped"); });
  // A tile size of 15 gives 17 * 17 = 289 tiles, enough for the hundredth poll to come before the
  // end.
  EXPECT_EQ(error_of(decode_jpx(tiny_codestream(255, 15, 1, 0xFF), {255, 255, 1}, budget, {}, stop)),
            "stopped");
}

}  // namespace
}  // namespace vexa::pdf
