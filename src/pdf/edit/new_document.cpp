/*
 * Collects pages under a page tree root that gets its object number, with an empty dictionary, at
 * construction, since each page needs it as /Parent before the list of pages is complete.
 * Finishing fills in that root, adds the catalog and enters it in the trailer.
 */
#include "pdf/edit/new_document.h"

#include "pdf/edit/object_type.h"

namespace vexa::pdf {

NewDocument::NewDocument(std::string_view version) : page_tree_(document_.add_object(Dictionary())) {
  document_.version = version;
}

ObjectId NewDocument::add_page(const Rect& media_box, const Dictionary& entries) {
  Dictionary page = {
      {"Type", PdfObject::name("Page")}, {"Parent", page_tree_}, {"MediaBox", rectangle_object(media_box)}};
  page.insert(page.end(), entries.begin(), entries.end());
  return document_.pages.emplace_back(document_.add_object(std::move(page)));
}

// Moves the document out, so the builder ends here. Without pages, /Count is 0 and /Kids is empty.
EditableDocument NewDocument::finish() && {
  const std::vector<ObjectId>& pages = document_.pages;
  document_.set_object(page_tree_, {Dictionary{{"Type", PdfObject::name("Pages")},
                                               {"Count", PdfObject::integer(std::ssize(pages))},
                                               {"Kids", Array(pages.begin(), pages.end())}}});
  const ObjectId catalog =
      document_.add_object(Dictionary{{"Type", PdfObject::name("Catalog")}, {"Pages", page_tree_}});
  dictionary_set(document_.trailer, "Root", catalog);
  return std::move(document_);
}

}  // namespace vexa::pdf
