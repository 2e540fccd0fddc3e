#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "pdf/fonts/page_resources.h"

namespace vexa::pdf {

struct ResourceScope {
  const PageResources* resources;
  std::optional<ObjectId> owner_form;  // The form or glyph procedure that runs in it.
  bool in_glyph_procedure = false;
};

// The resources of the page and of each form and glyph procedure that is running. An inner name hides an
// outer.
class ResourceScopes {
 public:
  static constexpr std::size_t max_depth = 100;

  // Calls `run` with one more scope. Fails when that is too many, or when its owner is already running.
  template <typename Run>
  Status within(const ResourceScope& scope, Run run) {
    if (scopes_.size() >= max_depth) return fail("forms nested too deeply");
    if (scope.owner_form && std::ranges::count(scopes_, scope.owner_form, &ResourceScope::owner_form) > 0) {
      return fail("a form or glyph paints itself");
    }
    scopes_.push_back(scope);
    Status status = run();
    scopes_.pop_back();
    return status;
  }

  // `find(&PageResources::fonts, "F1")`; null when no scope has the name.
  template <typename Value>
  const Value* find(ResourceMap<Value> PageResources::*category, std::string_view name) const {
    for (std::size_t i = scopes_.size(); i-- > 0;) {
      const ResourceMap<Value>& map = scopes_[i].resources->*category;
      if (const auto entry = map.find(name); entry != map.end()) return &entry->second;
    }
    return nullptr;
  }

  // The /ColorSpace value of the innermost scope that has one.
  const PdfObject* color_spaces() const {
    for (std::size_t i = scopes_.size(); i-- > 0;) {
      if (const auto& spaces = scopes_[i].resources->color_space) return &*spaces;
    }
    return nullptr;
  }

  bool innermost_is_glyph_procedure() const { return scopes_.back().in_glyph_procedure; }
  bool any_is_glyph_procedure() const {
    return std::ranges::any_of(scopes_, &ResourceScope::in_glyph_procedure);
  }

 private:
  std::vector<ResourceScope> scopes_;
};

}  // namespace vexa::pdf
