// Default appearance strings (ISO 32000-1, 12.7.3.3).
#pragma once

#include <functional>
#include <map>
#include <string>

#include "base/bytes.h"
#include "pdf/reader/pdf_budget.h"

namespace vexa::pdf {

// By resource category, from a decoded name to the key that the resource has now.
using ResourceRenames = std::map<std::string, std::map<std::string, std::string>, std::less<>>;

// Replaces the names of renamed fonts, graphics states, colour spaces and patterns, and keeps every other
// byte. Fails for bad syntax.
Result<Bytes> rename_appearance_resources(ByteView appearance, const ResourceRenames& renames,
                                          PdfBudget& budget);

}  // namespace vexa::pdf
