#include "pdf/raster/pixel.h"

#include <bit>
#include <cstring>

namespace vexa::pdf {
namespace {

// The loops below treat a pixel as one word, which lets the compiler vectorise them.
constexpr auto alpha_bits = std::bit_cast<std::uint32_t>(Pixel{.alpha = 255});

std::uint32_t load(const Pixel& pixel) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &pixel, sizeof bits);
  return bits;
}

void store(Pixel& pixel, std::uint32_t bits) { std::memcpy(static_cast<void*>(&pixel), &bits, sizeof bits); }

}  // namespace

bool all_opaque(std::span<const Pixel> pixels) {
  std::uint32_t in_all = alpha_bits;
  for (const Pixel& pixel : pixels) in_all &= load(pixel);
  return in_all == alpha_bits;
}

void flatten_onto_white(std::span<Pixel> pixels) {
  if (all_opaque(pixels)) return;
  for (Pixel& pixel : pixels) store(pixel, (load(pixel) & alpha_bits) == 0 ? ~0U : load(pixel));
  if (all_opaque(pixels)) return;
  for (Pixel& pixel : pixels) pixel = flattened_onto_white(pixel);
}

}  // namespace vexa::pdf
