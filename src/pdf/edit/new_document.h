#pragma once

#include "pdf/edit/editable_document.h"

namespace vexa::pdf {

// Builds a document from nothing. The root of its flat page tree is the first object, its catalog the last.
class NewDocument {
 public:
  explicit NewDocument(std::string_view version);

  // For adding what the pages show.
  EditableDocument& document() { return document_; }

  // `entries` follow /Type, /Parent and /MediaBox.
  ObjectId add_page(const Rect& media_box, const Dictionary& entries = {});

  EditableDocument finish() &&;

 private:
  EditableDocument document_;
  ObjectId page_tree_;
};

}  // namespace vexa::pdf
