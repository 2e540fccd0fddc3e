/*
 * Decodes JPEG 2000 data to opaque RGBA with OpenJPEG, which pulls its input from memory through
 * callbacks. decode_jpx goes from cheap checks to costly work: sizes first, then a pool
 * reservation for the pixels, then the survey of the codestream, and the decoder runs only once
 * its estimated memory fits the budget and is charged too. The decoded planes are then checked
 * against the expected shape and woven into pixels. A stop request during decoding travels through
 * the shared Input, as the callbacks cannot return a Status.
 */
#include "pdf/images/jpx_decoder.h"

#include <openjpeg.h>

#include <algorithm>
#include <memory>

#include "base/arithmetic.h"
#include "base/byte_reader.h"
#include "pdf/images/image_values.h"
#include "pdf/images/jpx_boxes.h"
#include "pdf/images/pixel.h"

namespace vexa::pdf {
namespace {

constexpr std::string_view damaged = "damaged JPEG 2000 data";
constexpr std::uint64_t max_codestream_bytes = std::uint64_t{1} << 31;

// Small, so that the decoder comes back for each tile even when tiles take few bytes.
constexpr std::size_t stream_buffer_size = 16;

using Codec = std::unique_ptr<opj_codec_t, decltype(&opj_destroy_codec)>;
using Stream = std::unique_ptr<opj_stream_t, decltype(&opj_stream_destroy)>;
using Image = std::unique_ptr<opj_image_t, decltype(&opj_image_destroy)>;

// The state behind the stream's user data pointer, shared by the three callbacks. It has to stay
// in place for as long as the stream is read.
struct Input {
  ByteReader reader;
  const StopTest& stop;
  Status status;  // Of the stop test.
};

OPJ_SIZE_T read_input(void* buffer, OPJ_SIZE_T size, void* user_data) {
  Input& input = *static_cast<Input*>(user_data);
  // After the first failure the stop test is not asked again, so that failure is kept and later
  // reads fail as well.
  if (input.status) input.status = input.stop();
  if (!input.status || input.reader.at_end()) return static_cast<OPJ_SIZE_T>(-1);
  // A short last read reports its real length: with 5 bytes left and 16 asked for, it returns 5.
  const ByteView bytes = *input.reader.bytes(std::min(size, input.reader.remaining()));
  std::ranges::copy(bytes, static_cast<std::uint8_t*>(buffer));
  return bytes.size();
}

OPJ_OFF_T skip_input(OPJ_OFF_T count, void* user_data) {
  return count >= 0 && static_cast<Input*>(user_data)->reader.skip(count) ? count : -1;
}

OPJ_BOOL seek_input(OPJ_OFF_T position, void* user_data) {
  return position >= 0 && static_cast<Input*>(user_data)->reader.seek(position);
}

Result<Image> decode_codestream(ByteView codestream, const StopTest& stop) {
  Input input{ByteReader(codestream), stop, {}};
  const Stream stream(opj_stream_create(stream_buffer_size, OPJ_TRUE), opj_stream_destroy);
  const Codec codec(opj_create_decompress(OPJ_CODEC_J2K), opj_destroy_codec);
  if (!stream || !codec) return fail(image_over_budget);
  // No function to free the user data, since `input` lives on this stack frame.
  opj_stream_set_user_data(stream.get(), &input, nullptr);
  opj_stream_set_user_data_length(stream.get(), codestream.size());
  opj_stream_set_read_function(stream.get(), read_input);
  opj_stream_set_skip_function(stream.get(), skip_input);
  opj_stream_set_seek_function(stream.get(), seek_input);

  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(codec.get(), &parameters)) return fail(damaged);
  opj_codec_set_threads(codec.get(),
                        0);  // Whatever the environment asks for. Fails only where there are none.

  opj_image_t* header = nullptr;
  const bool has_header = opj_read_header(stream.get(), codec.get(), &header);
  // Takes ownership before any result is checked, so that the image is freed on the failing paths
  // too.
  Image image(header, opj_image_destroy);
  const bool decoded = has_header && opj_decode(codec.get(), stream.get(), image.get());
  // Comes before the check of `decoded`, because a stopped read makes decoding fail as well and
  // would be reported as damaged data.
  TRY(input.status);
  if (!decoded) return fail(damaged);
  return image;
}

Result<Bytes> interleave(const opj_image_t& image, const JpxShape& shape, const StopTest& stop) {
  if (image.numcomps != shape.components) return fail(damaged);
  std::array<const OPJ_INT32*, 3> planes{};
  for (std::size_t channel = 0; channel < planes.size(); ++channel) {
    // One component serves as all three channels (0, 0, 0), while three map to 0, 1, 2.
    const opj_image_comp_t& component = image.comps[channel % shape.components];
    if (component.data == nullptr || component.w != shape.width || component.h != shape.height)
      return fail(damaged);
    planes[channel] = component.data;
  }

  const std::size_t count = shape.width * shape.height;
  Bytes pixels(count * bytes_per_pixel, opaque_alpha);
  StopPacer pacer(stop);
  for (std::size_t index = 0; index < count; ++index) {
    TRY(pacer.advance());
    for (std::size_t channel = 0; channel < planes.size(); ++channel) {
      // Decoded samples are 32-bit integers. One outside 0 to 255 is refused, as the cast would
      // wrap it: 256 would become 0.
      if (!std::in_range<std::uint8_t>(planes[channel][index])) return fail(damaged);
      pixels[index * bytes_per_pixel + channel] = static_cast<std::uint8_t>(planes[channel][index]);
    }
  }
  return pixels;
}

}  // namespace

Result<Bytes> decode_jpx(ByteView data, const JpxShape& shape, std::uint64_t byte_budget, const PoolRef& pool,
                         const StopTest& stop) {
  // Saturates, so that a product too large for 64 bits cannot wrap to a small number that passes
  // the budget check.
  const std::uint64_t pixel_bytes = saturating_mul(shape.width, shape.height, bytes_per_pixel);
  if (data.size() > std::min(byte_budget, max_codestream_bytes) || pixel_bytes > byte_budget) {
    return fail(image_over_budget);
  }
  PoolReservation charge = TRY(PoolReservation::acquire(pool, pixel_bytes));
  const JpxSurvey survey =
      TRY(survey_jpx_codestream(TRY(find_jpx_codestream(data, shape, stop)), shape, stop));
  if (survey.decoder_bytes > byte_budget) return fail(image_over_budget);
  TRY(charge.grow_by(survey.decoder_bytes));
  return interleave(*TRY(decode_codestream(survey.codestream, stop)), shape, stop);
}

}  // namespace vexa::pdf
