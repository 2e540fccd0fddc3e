/*
 * Loads the render command's input and readies a PDF for drawing or copying. Loading tries the PDF
 * reader first and turns to the page-text reader when that fails for a reason other than a limit
 * or the password; either way the input ends up with a model. For a PDF, read_document_info then
 * fetches the catalog, checks the page tree and gathers the information entries. Where a limit was
 * passed, its message takes the place of the error that it led to.
 */
#include "commands/render_document.h"

#include "base/arithmetic.h"
#include "base/text.h"
#include "commands/page_text_document.h"
#include "pdf/reader/text_string.h"
#include "vfs/escaped_bytes.h"

namespace vexa::commands {
namespace {

using pdf::PdfDocument;
using pdf::PdfObject;

constexpr std::string_view default_producer = "@vexa-code/pdf-ast";
constexpr std::uint64_t cached_object_overhead = 48;

// A limit that was passed on the way is the true cause of whatever failed.
template <typename T>
Result<T> or_limit_message(Result<T> result, const PdfDocument& document,
                           std::string_view otherwise = pdf::invalid_object_graph) {
  // The failed result's own message is dropped, for the limit's message or for the given one.
  if (!result) return fail(pdf::document_limit_message(document, otherwise));
  return result;
}

// Leaves a catalog alone that is no dictionary or has the right type already. Otherwise the mended
// object is charged for and put into the document's cache under the catalog's id, so that the copy
// in hand and the cached one agree.
Status repair_catalog(PdfDocument& document, PdfObject& catalog) {
  pdf::Dictionary* const entries = catalog.as_dictionary();
  if (entries == nullptr || document.entry_or_null(catalog, "Type").is_name("Catalog")) return {};
  TRY(document.budget().charge_working_memory());
  // Removes each entry of that name, in case a damaged file has several.
  std::erase_if(*entries, [](const pdf::DictEntry& entry) { return entry.key == "Type"; });
  pdf::dictionary_set(*entries, "Type", PdfObject::name("Catalog"));
  TRY(document.budget().charge_decoded(
      saturating_add(pdf::object_byte_size(catalog), cached_object_overhead)));
  document.cache_object(document.catalog_id(), catalog);
  return {};
}

// The root must be a plain dictionary, not a stream. A lack of pages is an error just for a file
// that is both recovered and encrypted; other files without pages pass.
Status check_page_tree(RenderDocument& pdf) {
  PdfDocument& document = pdf.document;
  const auto root = document.resolve_object_or_stream(pdf.catalog.get("Pages"));
  if (!root || root->is_stream() || root->object.as_dictionary() == nullptr) {
    return fail(pdf::document_limit_message(document, "unable to find page tree"));
  }
  if (document.recovered() && document.is_encrypted() && pdf.pages.page_ids.empty()) {
    return fail(
        pdf::document_limit_message(document, "unable to find any pages while recovering damaged file"));
  }
  return {};
}

Result<pdf::Dictionary> read_info_entries(PdfDocument& document) {
  const pdf::ObjectId* const id = document.trailer().get("Info").as_reference();
  // An Info entry that is no reference is not followed, which leaves the default producer as the
  // one entry.
  const PdfObject source = id != nullptr ? TRY(document.fetch_object(*id)) : PdfObject();
  pdf::Dictionary info{{"Producer", pdf::encode_text_string(default_producer)}};
  for (const std::string_view key : {"Producer", "Title", "Author", "Subject", "Keywords", "Creator"}) {
    const PdfObject value = TRY(document.resolve_reference(source.get(key)));
    // Values that are missing, empty or no strings are skipped, so an empty Producer keeps the
    // default.
    if (value.as_string() == nullptr || value.as_string()->bytes.empty()) continue;
    pdf::dictionary_set(info, key,
                        pdf::encode_text_string(pdf::decode_text_string(value.as_string()->bytes)));
  }
  return info;
}

// These say nothing against the file being a PDF.
bool is_limit_or_password(const Error& error) {
  // Compares messages, so the reader has to fail with these very constants.
  return is_one_of(error.message, {working_memory_exceeded, pdf::parser_steps_exceeded,
                                   pdf::decoded_bytes_exceeded, pdf::invalid_pdf_password});
}

}  // namespace

Status read_document_info(RenderDocument& pdf) {
  PdfDocument& document = pdf.document;
  pdf.catalog = TRY(or_limit_message(document.fetch_catalog(), document));
  if (document.recovered()) TRY(or_limit_message(repair_catalog(document, pdf.catalog), document));
  TRY(check_page_tree(pdf));
  pdf.info = TRY(or_limit_message(read_info_entries(document), document));
  // Catches a limit that was passed without making a step above fail.
  return document.check_limits();
}

Result<std::unique_ptr<RenderInput>> RenderInput::load(pdf::StreamData source, std::string password,
                                                       const pdf::ReaderContext& context) {
  // Built in its final place before parsing, because the document will point into source_.
  std::unique_ptr<RenderInput> input(new RenderInput(std::move(source), std::move(password)));
  const Status loaded = input->load_pdf(context);
  if (loaded) return input;
  // The PDF error is the one reported when the input is no page-text document either.
  if (!is_page_text_document(input->source_.view()) || is_limit_or_password(loaded.error()))
    return fail(loaded.error());
  TRY(context.limits.stop());

  input->pdf_error_ = loaded.error();
  input->model_ = parse_page_text_document(input->source_.view());
  const std::string required_password = input->model_.password.value_or("");
  // Compared with the password as it was given, without the unescaping that load_pdf does.
  if (!required_password.empty() && required_password != input->password_)
    return fail(pdf::invalid_pdf_password);
  return input;
}

Status RenderInput::load_pdf(const pdf::ReaderContext& context) {
  PdfDocument document =
      TRY(pdf::parse_document(source_.view(), context, {.password = vfs::decode_escaped_bytes(password_)}));
  pdf::PageCollection pages =
      TRY(or_limit_message(pdf::collect_pages(document), document, "Invalid PDF object graph"));
  model_ = TRY(pdf::read_document_model(document, pages));
  // Filled last, so a PDF that fails halfway leaves it empty, and its presence tells a PDF from a
  // page-text document.
  pdf_.emplace(RenderDocument{std::move(document), std::move(pages)});
  return {};
}

bool RenderInput::matches(ByteView source, std::string_view password) const {
  // Contents are not compared, so the bytes must not change while the input is kept.
  return source.data() == source_.view().data() && source.size() == source_.size() && password == password_;
}

Status RenderInput::renew(const pdf::ReaderContext& context) {
  if (!pdf_) return {};
  pdf_->fonts.clear();
  return pdf_->document.renew(context);
}

Result<RenderDocument*> RenderInput::pdf() {
  if (!pdf_) return fail(pdf_error_);
  return &*pdf_;
}

}  // namespace vexa::commands
