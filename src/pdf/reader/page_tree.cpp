/*
 * Walks the page tree with a stack and records pages, intermediate nodes and the parent links that
 * were really followed. The map of nodes doubles as the record of visited references. The lookups
 * at the end work on the finished collection: fetch_page reads one page, and inherited_attribute
 * climbs the recorded branches, not the /Parent entries.
 */
#include "pdf/reader/page_tree.h"

#include "base/arithmetic.h"
#include "base/text.h"

namespace vexa::pdf {
namespace {

bool is_geometry_attribute(std::string_view key) {
  return is_one_of(key, {"MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox", "Rotate"});
}

// The node must be a dictionary. visit() ensures it, having found a key in the node or tested its
// kind before a branch or page is added.
PdfObject select_entries(const PdfObject& node, bool (*wanted)(std::string_view)) {
  Dictionary selected;
  for (const DictEntry& entry : *node.as_dictionary()) {
    if (wanted(entry.key)) selected.push_back(entry);
  }
  return selected;
}

class PageWalk {
 public:
  // The cross-references must not be empty, which collect_pages checks first. The catalog is
  // entered as visited, so a /Kids entry that points back to it is ignored.
  PageWalk(PdfDocument& document, ObjectId catalog_id)
      : document_(document), last_number_(document.xref().rbegin()->first.number) {
    pages_.nodes.try_emplace(catalog_id);
  }

  Result<PageCollection> run(const PdfObject& root) && {
    stack_.push_back({root, std::nullopt});
    while (!stack_.empty()) {
      Item item = std::move(stack_.back());
      stack_.pop_back();
      TRY(visit(std::move(item)));
      TRY(document_.check_limits());
    }
    return std::move(pages_);
  }

 private:
  struct Item {
    PdfObject node;
    std::optional<std::size_t> parent;
    std::optional<ObjectId> id;  // Once a reference has been replaced by its object.
  };

  Status visit(Item item) {
    if (const ObjectId* id = item.node.as_reference()) {
      item.id = *id;
      // The failed insertion marks a node that was met before, which ends cycles and keeps a page
      // from being listed twice.
      if (!pages_.nodes.try_emplace(*id).second) return {};
      // An unreadable object becomes null, which fits no case below: it is noted as an
      // irregularity and skipped.
      item.node = document_.fetch_object(*item.id).value_or(PdfObject());
    }
    const PdfObject type = document_.entry_or_null(item.node, "Type");
    PdfObject kids = take_kids(item.node);
    // /Type is required, but readers take a dictionary without it for a list of pages when it has /Kids and
    // for a page otherwise, as several producers expect.
    const bool untyped = type.is_null() && item.node.as_dictionary() != nullptr;
    const bool listed = kids.as_array() != nullptr;
    const bool regular =
        type.is_name("Page") || ((type.is_name("Pages") || untyped) && listed) || (untyped && kids.is_null());
    if (!regular && !pages_.irregularity) {
      pages_.irregularity = Error{"a node of the page tree is neither a page nor a list of pages"};
    }
    // An array of kids outweighs the type, so even a /Page that has one is taken as a branch. A
    // /Pages node without an array becomes a branch with no children.
    if (type.is_name("Pages") || listed) {
      add_branch(item, kids.as_array());
    } else if (type.is_name("Page") || (untyped && kids.is_null()) || !item.node.get("MediaBox").is_null() ||
               !item.node.get("Contents").is_null()) {
      TRY(add_page(std::move(item)));
    }
    return {};
  }

  // A direct array is moved out of the node: copying it would copy nested nodes once for every level.
  PdfObject take_kids(PdfObject& node) {
    // The node loses its array here. That does no harm, since a node with such an array goes to
    // add_branch, which does not keep /Kids.
    PdfObject* kids = node.find("Kids");
    if (kids != nullptr && kids->as_array() != nullptr) return std::move(*kids);
    return document_.entry_or_null(node, "Kids");
  }

  void add_branch(const Item& item, Array* kids) {
    // Taken before the push, so it is the new branch's own index. A parent thus has a lower index
    // than its children.
    const std::size_t index = pages_.branches.size();
    pages_.branches.push_back({select_entries(item.node, is_page_tree_attribute), item.parent});
    if (item.id) pages_.nodes[*item.id] = pages_.branches.back().attributes;
    if (kids == nullptr) return;
    // Pushed in reverse, so that the first kid is popped first and pages come out in tree order.
    for (auto kid = kids->rbegin(); kid != kids->rend(); ++kid) stack_.push_back({std::move(*kid), index});
  }

  Status add_page(Item item) {
    // page_parents, page_geometry_entries and page_ids share one index, so each page must add to
    // all three.
    pages_.page_parents.push_back(item.parent);
    pages_.page_geometry_entries.push_back(select_entries(item.node, is_geometry_attribute));
    if (!item.id) {
      // Numbers for direct pages go on from the highest one in the cross-references: after 57, the
      // first such page becomes 58 0.
      last_number_ = TRY(required(checked_add(last_number_, 1), invalid_object_graph));
      item.id = ObjectId{last_number_, 0};
      pages_.nodes[*item.id] = std::move(item.node);
    }
    pages_.page_ids.push_back(*item.id);
    return {};
  }

  PdfDocument& document_;
  std::uint64_t last_number_;
  std::vector<Item> stack_;
  PageCollection pages_;
};

}  // namespace

bool is_page_tree_attribute(std::string_view key) {
  return is_geometry_attribute(key) || key == "Resources" || key == "Parent";
}

Result<PageCollection> collect_pages(PdfDocument& document, ObjectId catalog_id, const PdfObject& catalog) {
  if (document.xref().empty()) return fail(invalid_object_graph);
  return PageWalk(document, catalog_id).run(catalog.get("Pages"));
}

Result<PageCollection> collect_pages(PdfDocument& document) {
  return collect_pages(document, document.catalog_id(), TRY(document.fetch_catalog()));
}

Result<PdfObject> fetch_page(PdfDocument& document, const PageCollection& pages, std::size_t index) {
  if (index >= pages.page_ids.size()) return fail("no such page");
  const ObjectId id = pages.page_ids[index];
  // Every listed page has a key in the map, from visit() or add_page(), so at() finds it.
  const std::optional<PdfObject>& held = pages.nodes.at(id);
  if (held) return *held;
  return document.fetch_object(id);
}

Result<PdfObject> inherited_attribute(PdfDocument& document, const PageCollection& pages, std::size_t index,
                                      const PdfObject& page, std::string_view key) {
  if (index >= pages.page_ids.size()) return fail("no such page");
  PdfObject value = TRY(document.resolve_entry(page, key));
  // Climbs from the page's own branch to the root and stops at the first value that is not null.
  // Branches hold just the entries selected by is_page_tree_attribute, so any other key is found
  // on the page alone.
  for (auto branch = pages.page_parents[index]; branch && value.is_null();
       branch = pages.branches[*branch].parent) {
    value = TRY(document.resolve_entry(pages.branches[*branch].attributes, key));
  }
  return value;
}

}  // namespace vexa::pdf
