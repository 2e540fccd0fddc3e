/*
 * Carries out a copy as one CopyRun, whose ordered stages share an output, a copier and a growing
 * catalog. Pages get their numbers, first occurrences are copied, the form is merged, and then
 * repeated pages are added, which are handed that form. Annotations and patterns are fitted to a
 * crop after that, when the pages stand in the output. The catalog, the form and the page tree are
 * stored last, once nothing adds to them any more.
 */
#include "pdf/copy/page_copier.h"

#include <set>

#include "pdf/copy/duplicate_page.h"
#include "pdf/copy/page_crop.h"

namespace vexa::pdf {
namespace {

constexpr std::uint64_t cost_of_a_run = 4096;

struct SelectedPage {
  std::size_t index;
  ObjectId id;
  std::uint64_t output_number;
  bool is_duplicate;  // The same page object was selected before.
};

// output_ has to be declared before copier_, because members are initialised in that order and the
// copier is built on the output. run() takes an rvalue, as the lists that it fills serve a single
// copy.
class CopyRun {
 public:
  CopyRun(const CopySource& source, const CopyOptions& options, NamedDestinations destinations)
      : source_(source),
        crop_(options.crop),
        output_(options.output_byte_limit, source.document.budget()),
        copier_(source.document, source.pages, std::move(destinations), output_) {}

  Result<Bytes> run(const PageSelection& selection, const PdfObject& source_form) && {
    TRY(number_pages(selection));
    TRY(copier_.copy_into(output_info_number, source_.info));
    for (const SelectedPage& page : pages_) {
      if (!page.is_duplicate) TRY(copier_.copy_into(page.output_number, TRY(prepare_page(page))));
    }
    form_ = TRY(merge_acroform(copier_, source_form));
    // The catalog names the form by number already, but its dictionary is stored in
    // finish_copied_pdf(), after the duplicates have had access to it.
    if (form_) catalog_.push_back({"AcroForm", reference_to(form_->number)});
    TRY(copy_optional_content());
    for (const SelectedPage& page : pages_) {
      if (!page.is_duplicate) continue;
      TRY(copy_duplicate_page(copier_, page.id, TRY(prepare_page(page)), page.output_number,
                              form_ ? &*form_ : nullptr));
    }
    TRY(follow_cropped_content(output_, crop_placements_));
    return finish_copied_pdf();
  }

 private:
  // All pages have their numbers before anything is copied, so that links to later pages survive.
  Status number_pages(const PageSelection& selection) {
    std::set<ObjectId> seen;
    for (std::uint64_t index = selection.first; index < selection.end; ++index) {
      TRY(source_.document.budget().poll());
      // Index 0 is page 1, so even indexes are odd page numbers: indexes 0 to 3 with odd_only
      // leave 0 and 2.
      if (index % 2 == 0 ? selection.even_only : selection.odd_only) continue;
      if (index >= source_.pages.page_ids.size()) return fail("no such page");
      const ObjectId id = source_.pages.page_ids[index];
      // A repeated page gets another number, but its source identifier stays mapped to the first,
      // so links to it lead to the first copy.
      const bool is_first = seen.insert(id).second;
      pages_.push_back({index, id, output_.reserve(), !is_first});
      // A page that stood directly in the tree has a made-up identifier, which no reference means.
      if (is_first && source_.document.xref().contains(id))
        copier_.set_number(id, pages_.back().output_number);
    }
    return {};
  }

  Result<Dictionary> prepare_page(const SelectedPage& selected) {
    FlatPage page = TRY(flatten_page_attributes(source_.document, source_.pages, selected.index));
    if (crop_) {
      // Keyed by output number, so that duplicates of a page have placements of their own.
      crop_placements_[selected.output_number] =
          TRY(apply_crop_area(source_.document, output_, page, *crop_));
    }
    return std::move(page.entries);
  }

  Status copy_optional_content() {
    const PdfObject* const properties = source_.catalog.find("OCProperties");
    if (properties == nullptr) return {};
    const PdfObject copy =
        TRY(copier_.copy_object_graph(TRY(source_.document.resolve_reference(*properties))));
    const std::uint64_t number = output_.reserve();
    catalog_.push_back({"OCProperties", reference_to(number)});
    // The catalog itself is stored without a charge, so its extra entry is paid for here: with
    // number 12, that is 21 bytes.
    TRY(output_.charge(fmt::format("/OCProperties {} 0 R\n", number).size()));
    return output_.store(number, copy);
  }

  // A single flat node: however deep the source tree was, the pages become its direct kids, in the
  // order of selection and with repeats.
  PdfObject page_tree() const {
    std::vector<std::uint64_t> numbers;
    numbers.reserve(pages_.size());
    for (const SelectedPage& page : pages_) numbers.push_back(page.output_number);
    return Dictionary{{"Type", PdfObject::name("Pages")},
                      {"Count", PdfObject::integer(std::ssize(numbers))},
                      {"Kids", references_to(numbers)}};
  }

  Result<Bytes> finish_copied_pdf() {
    // A read that was forgiven on the way may have failed for a limit, and left the copy incomplete.
    TRY(source_.document.check_limits());
    TRY(output_.store_uncharged(output_catalog_number, catalog_));
    TRY(copier_.charge_memory(output_.assembly_cost()));
    if (form_) TRY(output_.store_uncharged(form_->number, form_->dictionary()));
    TRY(output_.store_uncharged(output_page_tree_number, page_tree()));
    return output_.write_pdf_file();
  }

  CopySource source_;
  std::optional<CropArea> crop_;
  OutputObjects output_;
  ObjectCopier copier_;
  std::vector<SelectedPage> pages_;
  std::map<std::uint64_t, CropPlacement> crop_placements_;
  std::optional<OutputAcroForm> form_;
  Dictionary catalog_{{"Type", PdfObject::name("Catalog")}, {"Pages", reference_to(output_page_tree_number)}};
};

}  // namespace

Result<Bytes> copy_pages_to_pdf(const CopySource& source, const PageSelection& selection,
                                const CopyOptions& options) {
  PdfDocument& document = source.document;
  const PdfObject form = document.entry_or_null(source.catalog, "AcroForm");
  if (!TRY(document.resolve_entry(form, "XFA")).is_null()) return fail("an XFA form cannot be copied");
  // Charged before the named destinations are collected, so that an exhausted pool stops the copy
  // ahead of that work.
  TRY(reserve_pool_bytes(document.pool(), cost_of_a_run));
  NamedDestinations destinations = TRY(collect_named_destinations(document, source.catalog));
  return CopyRun(source, options, std::move(destinations)).run(selection, form);
}

}  // namespace vexa::pdf
