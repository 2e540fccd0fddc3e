/*
 * Opens a PDF by its own cross-reference chain, or rebuilds it by recovery when that chain gives
 * no usable start. The loader fills one document step by step: the budget first, because all later
 * work is charged to it, then the cross-references and trailer, then the security handler. A false
 * from open_by_xref means "try recovery", while an error from it ends the load.
 */
#include "pdf/reader/document_loader.h"

#include "base/arithmetic.h"
#include "pdf/reader/security/security_handler.h"
#include "pdf/reader/xref_chain.h"

namespace vexa::pdf {
namespace {

constexpr std::uint64_t pool_bytes_per_source_byte = 2;
constexpr std::uint64_t pool_bytes_per_document = 1024;

}  // namespace

Status PdfDocument::adopt_context(ReaderContext context) {
  // Read before the limits are moved away on the next line.
  const bool may_decode = context.limits.decoded_bytes != 0;
  budget_ = PdfBudget(std::move(context.limits));
  accept_missing_checksum_ = std::move(context.accept_missing_checksum);
  // Charged up front for the source: a file of 1,000 bytes reserves 2 * 1,000 + 1,024 = 3,024
  // bytes. The sums saturate instead of wrapping round to a small figure.
  TRY(budget_.reserve(
      saturating_add(saturating_mul(source_.size(), pool_bytes_per_source_byte), pool_bytes_per_document)));
  if (!may_decode) return budget_.refuse_decoded();
  // Asked after the reservation, so the allowance is what the pool has left once that is paid.
  if (pool()) budget_.set_decoded_allowance(pool()->available());
  return {};
}

Status PdfDocument::renew(ReaderContext context) {
  object_stream_cache_.clear();  // It is charged to the old pool.
  charged_streams_.clear();
  // A reconstruction that a limit cut short may succeed under the new ones.
  if (!recovered_ && !check_limits() && reconstruction_state_ == Reconstruction::unavailable) {
    reconstruction_state_ = Reconstruction::available;
  }
  // This replaces the budget, so the check above has to question the old one first.
  TRY(adopt_context(std::move(context)));
  // The cross-references stay in memory across the renewal, so the new budget must pay for them
  // again.
  return budget_.reserve(xref_.size() * PdfBudget::bytes_per_step);
}

Result<PdfDocument> DocumentLoader::load(const ReaderContext& context) && {
  TRY(document_.adopt_context(context));
  const Status opened = open();
  // A passed limit is reported ahead of whatever error it caused in open().
  TRY(document_.check_limits());
  TRY(opened);
  return std::move(document_);
}

Status DocumentLoader::open() {
  // Noted before the first attempt spends any of it, so that recovery can start with the full
  // amount.
  const std::uint64_t allowance = document_.budget_.decoded_allowance();
  if (TRY(open_by_xref())) return {};
  // Without this, a limit passed in the first attempt would be taken for a damaged file and start
  // a recovery.
  TRY(document_.check_limits());

  // Nothing of the failed attempt is kept but the steps and the memory that it cost.
  PdfDocument fresh(document_.source_);
  fresh.budget_ = std::move(document_.budget_);
  fresh.budget_.set_decoded_allowance(allowance);
  fresh.accept_missing_checksum_ = std::move(document_.accept_missing_checksum_);
  document_ = std::move(fresh);
  TRY(recover_document());
  if (document_.trailer_.get("Root").as_reference() == nullptr) {
    return fail("Unable to repair PDF: no /Type /Catalog object found");
  }
  return {};
}

// False when the file must be recovered.
Result<bool> DocumentLoader::open_by_xref() {
  Result<XrefChain> chain = read_xref_chain(document_);
  if (!chain) return false;
  const std::optional<std::uint64_t> size = chain->trailer.get("Size").as_unsigned();
  // Objects count from 0, so a highest number of 9 calls for a /Size of 10. A mismatch only leaves
  // a warning.
  if (size && *size != chain->highest_number + 1) {
    document_.warnings_.push_back(
        {.message =
             fmt::format("reported number of objects ({}) is not one plus the highest object number ({})",
                         *size, chain->highest_number)});
  }
  document_.xref_ = std::move(chain->xref);
  document_.trailer_ = std::move(chain->trailer);
  // The handler's setup reads the document through the cross-references and trailer just
  // installed, and it must be finished before the catalog is fetched.
  TRY(install_security_handler());
  document_.reconstruction_state_ = PdfDocument::Reconstruction::available;

  if (document_.trailer_.get("Root").as_reference() == nullptr) return false;
  const Result<PdfObject> catalog = document_.fetch_catalog();
  // A /Root reference that leads to no dictionary is an error, whereas a missing reference, above,
  // leads to recovery.
  if (!catalog || catalog->as_dictionary() == nullptr) return fail("unable to find /Root dictionary");
  return true;
}

Status DocumentLoader::install_security_handler() {
  if (document_.trailer_.get("Encrypt").is_null()) return {};
  if (options_.refuse_encrypted) return fail(encrypted_pdf_refused);
  SecurityHandler handler =
      TRY(setup_security_handler(document_, document_.trailer_, as_bytes(options_.password)));
  if (!handler.authentication) return fail(invalid_pdf_password);
  document_.security_handler_ = std::make_shared<const SecurityHandler>(std::move(handler));
  document_.object_stream_cache_.clear();  // Whatever it holds was read without decryption.
  return {};
}

Result<PdfDocument> parse_document(ByteView source, const ReaderContext& context,
                                   const OpenOptions& options) {
  return DocumentLoader(source, options).load(context);
}

}  // namespace vexa::pdf
