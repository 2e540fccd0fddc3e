// The resource dictionary of a page, a form or a Type 3 font (ISO 32000-1, 7.8.3).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "pdf/fonts/font.h"
#include "pdf/fonts/font_cache.h"
#include "pdf/reader/object.h"
#include "pdf/reader/text_string.h"

namespace vexa::pdf {

class PdfDocument;

// An entry of /Font. It is loaded when first asked for, since pages often share one dictionary that names
// every font of the document. The document and the cache must outlive it.
class FontResource {
 public:
  FontResource(PdfDocument& document, FontCache& cache, std::string name, PdfObject value)
      : document_(&document), cache_(&cache), name_(std::move(name)), value_(std::move(value)) {}

  // Fails only at a limit of the document. A font that is damaged or unsupported loads with NoProgram.
  Result<SharedFont> load() const;

 private:
  PdfDocument* document_;
  FontCache* cache_;
  std::string name_;
  PdfObject value_;
  mutable SharedFont font_;
};

// By name, without its "/".
template <typename Value>
using ResourceMap = std::map<std::string, Value, NameOrder>;

// Values are as the dictionary has them: references are not resolved.
struct PageResources {
  std::optional<PdfObject> color_space;  // The whole /ColorSpace value.
  ResourceMap<FontResource> fonts;
  ResourceMap<PdfObject> ext_gstates;
  ResourceMap<PdfObject> properties;
  ResourceMap<PdfObject> patterns;
  ResourceMap<PdfObject> shadings;
  ResourceMap<ObjectId> xobjects;
};

// `value` is what stands under /Resources; one that is no dictionary gives no resources. Fails when it, or a
// category that content is drawn from, cannot be fetched, and when /Pattern, /Shading or /ExtGState is
// present and not a dictionary.
Result<PageResources> load_resources_and_fonts(PdfDocument& document, const PdfObject& value,
                                               FontCache& cache);

// Fails unless every element is a direct number.
Result<std::vector<double>> parse_number_array(const Array& elements);

}  // namespace vexa::pdf
