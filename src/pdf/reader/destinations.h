// Destinations (ISO 32000-1, 12.3.2).
#pragma once

#include <map>
#include <optional>
#include <string>

#include "pdf/reader/document.h"

namespace vexa::pdf {

// By decoded name, each as the document stores it: an array, a dictionary with /D, or a reference to either.
using NamedDestinations = std::map<std::string, PdfObject>;

// From the catalog's name tree, where the first of a name counts, and its /Dests, which overrides the tree.
Result<NamedDestinations> collect_named_destinations(PdfDocument& document, const PdfObject& catalog);

// The explicit destination to which a /Dest value or a go-to action leads.
std::optional<Array> resolve_outline_destination(PdfDocument& document, const PdfObject& value,
                                                 const NamedDestinations& named);

}  // namespace vexa::pdf
