// Copies values of a source document, and all that they refer to, into a new file under new numbers.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "pdf/copy/output_objects.h"
#include "pdf/reader/destinations.h"
#include "pdf/reader/page_tree.h"

namespace vexa::pdf {

// A reference to an object of the new file, in a form that may stand in a value that is yet to be copied.
PdfObject settled_reference(std::uint64_t output_number);

// A source object is copied once, decrypted, when the first reference to it is met. The catalog, the page
// tree and the pages are never copied that way: a reference to one becomes null unless it was given a number.
// Named destinations become explicit ones, because the new file has no names.
class ObjectCopier {
 public:
  ObjectCopier(PdfDocument& document, const PageCollection& pages, NamedDestinations destinations,
               OutputObjects& output)
      : document_(document), pages_(pages), destinations_(std::move(destinations)), output_(output) {}

  // The value as it reads in the new file.
  Result<PdfObject> copy_object_graph(const PdfObject& value);

  // The same, stored as an object that has been reserved.
  Status copy_into(std::uint64_t output_number, const PdfObject& value);

  // The number that references to a source object are given, if it has one yet.
  std::optional<std::uint64_t> number_of(ObjectId id) const;
  void set_number(ObjectId id, std::optional<std::uint64_t> output_number);

  PdfDocument& document() const { return document_; }
  OutputObjects& output() const { return output_; }

  // Takes working memory for the rest of the command run.
  Status charge_memory(std::uint64_t bytes) const;

 private:
  struct PendingObject {
    ObjectId id;
    std::uint64_t output_number;
  };

  Status copy_indirect_object(PendingObject object);
  Result<PdfObject> renumber(const PdfObject& value, int depth);
  Result<PdfObject> renumber_dictionary(const PdfObject& dictionary, int depth);
  Result<PdfObject> renumber_reference(ObjectId id);
  std::optional<PdfObject> explicit_destination(const PdfObject& value);

  PdfDocument& document_;
  const PageCollection& pages_;
  NamedDestinations destinations_;
  OutputObjects& output_;
  std::map<ObjectId, std::uint64_t> renumbered_;
  std::vector<PendingObject> pending_;  // Numbered, but not copied yet.
};

}  // namespace vexa::pdf
