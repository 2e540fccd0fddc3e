// The facts about a whole document, as a plain record that borrows nothing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/geometry.h"
#include "pdf/reader/document.h"
#include "pdf/reader/outline.h"
#include "pdf/reader/page_labels.h"
#include "pdf/reader/page_tree.h"

namespace vexa::pdf {

struct PageSize {
  double width = 612;
  double height = 792;

  bool operator==(const PageSize&) const = default;
};

struct PageMedia {
  PageSize size;  // Negative where the corners of the MediaBox are reversed.
  std::optional<Rect> crop_box;

  bool operator==(const PageMedia&) const = default;
};

struct ExtraBoxes {
  std::optional<Rect> bleed_box;
  std::optional<Rect> trim_box;
  std::optional<Rect> art_box;

  bool operator==(const ExtraBoxes&) const = default;
};

struct PageRecord {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::string text;

  bool operator==(const PageRecord&) const = default;
};

struct Attachment {
  std::string key;
  std::string file_name;
  std::string description;
  Bytes data;

  bool operator==(const Attachment&) const = default;
};

struct DocumentPage {
  std::string text;
  std::int32_t rotation = 0;  // From a PDF, 0 to 359.

  // Only page-text documents have these.
  std::string aux_text;
  std::vector<PageRecord> aux_records;
  std::vector<std::string> aux_texts;
};

// The maps are keyed by page number, counted from 1.
struct DocumentModel {
  std::string version = "1.4";
  std::vector<DocumentPage> pages;
  PageSize page_size;  // Of the first page.
  std::map<std::uint64_t, PageMedia> page_geometry;
  std::map<std::uint64_t, Rect> media_boxes;  // A page's own MediaBox, unless it is [0 0 width height].
  std::map<std::uint64_t, ExtraBoxes> extra_boxes;

  // These, and the text of the pages, are read only for ModelScope::everything.
  std::string title;
  std::string author;
  std::vector<std::pair<std::string, std::string>> info;
  std::string file_id0 = std::string(32, '0');
  std::string file_id1 = std::string(32, '0');
  std::optional<Bytes> id_array;  // In PDF syntax.
  std::vector<OutlineEntry> outline;
  std::vector<PageLabelEntry> page_labels;
  bool linearized = false;
  bool has_metadata = false;
  bool marked = false;

  // Only page-text documents have these.
  std::vector<Attachment> attachments;
  std::optional<std::string> password;
  std::map<std::string, std::string> properties;
};

// Drawing needs the geometry alone, whose cost does not depend on what the pages hold.
enum class ModelScope { geometry, everything };

// Fails with the text of the limit that was passed, else, for an irregular page tree or anything else that
// cannot be read, with "Invalid PDF object graph".
Result<DocumentModel> read_document_model(PdfDocument& document, const PageCollection& pages,
                                          ModelScope scope = ModelScope::geometry);

// Opens the file, lists its pages and reads the model. The failures of parse_document pass unchanged.
Result<DocumentModel> load_document_model(ByteView source, const ReaderContext& context = {},
                                          const OpenOptions& options = {},
                                          ModelScope scope = ModelScope::geometry);

}  // namespace vexa::pdf
