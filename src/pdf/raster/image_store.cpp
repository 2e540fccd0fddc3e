/*
 * Decodes images into four-byte pixels ready for painting and keeps some of them for reuse.
 * Loading decodes an image with its mask, turns stencils into coverage bytes, and folds a stencil
 * mask into the image's alpha if it is no larger than the image. A kept image is found by its
 * object id and serves only requests with equal colour spaces. The reservation for the pixels
 * travels with the prepared image, which callers and the store share.
 */
#include "pdf/raster/image_store.h"

#include "base/arithmetic.h"

namespace vexa::pdf {
namespace {

constexpr std::size_t pixel_size = 4;
constexpr std::size_t alpha_offset = 3;

// Kept images take no more than this part of the working memory that the rest of the page leaves.
constexpr std::uint64_t kept_share_divisor = 4;

Result<std::optional<DecodedImage>> decode(PdfDocument& document, const ImageSource& source,
                                           std::uint64_t byte_limit, const PdfObject* color_spaces,
                                           PoolReservation& memory) {
  std::optional<DecodedImage> image = TRY(decode_image_xobject(document, source, byte_limit, color_spaces));
  if (image && image->pixels.empty()) return fail("image has no pixels");
  // Image and mask grow the same reservation, so their bytes are counted together.
  if (image) TRY(memory.grow_by(image->pixels.size()));
  return image;
}

// Writes the opposite of each pixel's red byte, which is how much a stencil paints, to one of its bytes.
void store_stencil_coverage(DecodedImage& stencil, std::size_t offset) {
  const MutableByteView bytes = stencil.pixels;
  for (std::size_t i = 0; i < bytes.size(); i += pixel_size) bytes[i + offset] = 255 - bytes[i];
}

// The stencil is not larger than the image in either direction.
Status merge_stencil(DecodedImage& image, const DecodedImage& stencil, PdfBudget& budget) {
  for (std::size_t y = 0; y < image.height; ++y) {
    TRY(budget.poll(image.width));
    // Two stencil rows spread over four image rows give 0, 0, 1, 1, and equal sizes map each row
    // to itself. Columns follow the same rule.
    const std::size_t row = ((y + 1) * stencil.height - 1) / (image.height + 1);
    for (std::size_t x = 0; x < image.width; ++x) {
      const std::size_t column = ((x + 1) * stencil.width - 1) / (image.width + 1);
      image.pixels[(y * image.width + x) * pixel_size + alpha_offset] =
          255 - stencil.pixels[(row * stencil.width + column) * pixel_size];
    }
  }
  image.has_alpha = true;
  return {};
}

Status attach_mask(PreparedImage& prepared, DecodedImage mask, PdfBudget& budget) {
  if (mask.components != 1) return fail("image mask has more than one component");
  DecodedImage& image = prepared.image;
  if (mask.image_mask && mask.width <= image.width && mask.height <= image.height) {
    TRY(merge_stencil(image, mask, budget));
    // The stencil now lives in the alpha bytes and is dropped on return, so its share of the
    // reservation is given back.
    prepared.memory.shrink_to(image.pixels.size());
    return {};
  }
  // A larger stencil stays a separate mask and so keeps its detail. Its coverage goes to the red
  // byte, where masks are read, and clearing the flag lets the scaler smooth it.
  if (std::exchange(mask.image_mask, false)) store_stencil_coverage(mask, 0);
  prepared.mask = std::move(mask);
  return {};
}

Result<std::shared_ptr<const PreparedImage>> prepare(PdfDocument& document, const ImageSource& source,
                                                     std::uint64_t byte_limit,
                                                     const PdfObject* color_spaces) {
  auto prepared = std::make_shared<PreparedImage>();
  prepared->memory = PoolReservation(document.pool());
  std::optional<DecodedImage> image =
      TRY(decode(document, source, byte_limit, color_spaces, prepared->memory));
  if (!image) return nullptr;
  prepared->image = std::move(*image);

  if (prepared->image.image_mask) {
    store_stencil_coverage(prepared->image, alpha_offset);
  } else if (const std::optional<ObjectId> id = prepared->image.mask_id) {
    std::optional<DecodedImage> mask = TRY(decode(document, *id, byte_limit, color_spaces, prepared->memory));
    if (!mask) return fail("image mask is no image");
    TRY(attach_mask(*prepared, std::move(*mask), document.budget()));
  }
  return prepared;
}

}  // namespace

Result<std::shared_ptr<const PreparedImage>> ImageStore::load(PdfDocument& document,
                                                              const ImageSource& source,
                                                              const PdfObject* color_spaces) {
  const ObjectId* id = std::get_if<ObjectId>(&source);
  // The first load of an id only records it. The second decodes again and may keep the result, so
  // images painted once take no lasting memory. A source without an id is never kept.
  if (id == nullptr || seen_.insert(*id).second) return prepare(document, source, byte_limit_, color_spaces);

  const PdfObject none;
  const PdfObject& spaces = color_spaces != nullptr ? *color_spaces : none;
  if (const auto found = kept_.find(*id); found != kept_.end() && found->second.color_spaces == spaces) {
    return found->second.image;
  }
  std::shared_ptr<const PreparedImage> image = TRY(prepare(document, source, byte_limit_, color_spaces));
  if (image) TRY(keep(*id, {image, spaces}, document.pool()));
  return image;
}

Status ImageStore::keep(ObjectId id, Entry entry, const PoolRef& pool) {
  const std::uint64_t overhead = sizeof(PreparedImage) + object_memory_cost(entry.color_spaces);
  const std::uint64_t image_bytes = entry.image->memory.bytes();
  // The new image's bytes are already reserved, so they and the kept bytes are added back before
  // the share is taken. With 60 MB available, 10 kept and a new image of 30, the allowance is 25
  // and the image is not kept.
  const std::uint64_t allowance =
      pool ? saturating_add(pool->available(), kept_bytes_ + image_bytes) / kept_share_divisor : byte_limit_;
  const std::uint64_t bytes = image_bytes + overhead;
  if (bytes > allowance) return {};
  // Everything is dropped at once, not entry by entry. Callers still holding an image keep it
  // through their shared pointer.
  if (kept_bytes_ + bytes > allowance) {
    kept_.clear();
    kept_bytes_ = 0;
  }
  // Only the overhead is acquired here, as the image's own reservation covers its pixels.
  entry.memory = TRY(PoolReservation::acquire(pool, overhead));
  kept_.insert_or_assign(id, std::move(entry));
  kept_bytes_ += bytes;
  return {};
}

}  // namespace vexa::pdf
