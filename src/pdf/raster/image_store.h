#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>

#include "pdf/images/decoded_image.h"
#include "pdf/reader/document.h"

namespace vexa::pdf {

// An image and its mask in the form that ImagePaint describes. Neither is empty.
struct PreparedImage {
  DecodedImage image;
  std::optional<DecodedImage> mask;
  PoolReservation memory;
};

// Decodes the images of a page, and keeps those that it paints again while working memory is plentiful.
class ImageStore {
 public:
  explicit ImageStore(std::uint64_t byte_limit) : byte_limit_(byte_limit) {}

  // Null for an XObject that marks no page.
  Result<std::shared_ptr<const PreparedImage>> load(PdfDocument& document, const ImageSource& source,
                                                    const PdfObject* color_spaces);

 private:
  struct Entry {
    std::shared_ptr<const PreparedImage> image;
    PdfObject color_spaces;  // Under others, the image's colours may differ.
    PoolReservation memory;
  };

  Status keep(ObjectId id, Entry entry, const PoolRef& pool);

  std::uint64_t byte_limit_;
  std::set<ObjectId> seen_;
  std::map<ObjectId, Entry> kept_;
  std::uint64_t kept_bytes_ = 0;
};

}  // namespace vexa::pdf
