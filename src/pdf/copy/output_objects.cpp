/*
 * Keeps the numbered objects of a new PDF as serialised text in texts_ and joins them into a file
 * at the end. Values are written to text on the way in and, apart from store_uncharged(), their
 * size is taken from remaining_; reading one back parses that text again. Changing a dictionary
 * therefore means parsing it, writing it anew and appending the unparsed tail, where a stream has
 * its data. A number has to be reserved or appended before anything is stored under it, because
 * the stores index texts_ without a check.
 */
#include "pdf/copy/output_objects.h"

#include "base/arithmetic.h"
#include "pdf/edit/classic_file.h"
#include "pdf/reader/parser.h"
#include "pdf/reader/writer.h"

namespace vexa::pdf {
namespace {

constexpr std::string_view output_version = "1.7";

// Working memory, in bytes.
constexpr std::uint64_t cost_per_text_byte = 4;
constexpr std::uint64_t cost_per_stream = 1024;
constexpr std::uint64_t cost_per_assembled_object = 512;
constexpr std::uint64_t cost_of_assembly = 4096;

}  // namespace

PdfObject references_to(const std::vector<std::uint64_t>& output_numbers) {
  Array references;
  references.reserve(output_numbers.size());
  for (const std::uint64_t number : output_numbers) references.push_back(reference_to(number));
  return references;
}

Result<Bytes> object_text(const PdfObject& value) {
  Bytes text;
  TRY(write_object(value, text));
  return text;
}

OutputObjects::OutputObjects(std::uint64_t byte_limit, PdfBudget& budget)
    : texts_(output_info_number), byte_limit_(byte_limit), remaining_(byte_limit), budget_(budget) {}

std::uint64_t OutputObjects::reserve() {
  texts_.emplace_back();
  return texts_.size();
}

// The comparison comes before the subtraction, since the unsigned remaining_ would wrap round.
// With 100 bytes left, a charge of 100 leaves 0, and one of 101 fails and takes nothing.
Status OutputObjects::charge(std::uint64_t bytes) {
  if (bytes > remaining_) return fail(pdf_output_exceeded);
  remaining_ -= bytes;
  return budget_.poll(bytes);
}

Status OutputObjects::store(std::uint64_t number, const PdfObject& value) {
  return store_text(number, value, {});
}

Status OutputObjects::store_text(std::uint64_t number, const PdfObject& value, ByteView rest) {
  Bytes text = TRY(object_text(value));
  append(text, rest);
  Bytes& stored = texts_[number - 1];
  // The old text is given back first, so a rewrite costs just the difference: with 10 bytes left,
  // 50 stored bytes can grow to 60.
  remaining_ = saturating_add(remaining_, stored.size());
  TRY(charge(text.size()));
  // The assignment comes last because rest may point into the very text that it replaces.
  stored = std::move(text);
  return {};
}

Status OutputObjects::store_stream(std::uint64_t number, const PdfObject& dictionary, ByteView data) {
  Bytes text = TRY(object_text(dictionary));
  const std::size_t size = text.size() + stream_opening.size() + data.size() + stream_closing.size();
  TRY(charge(size));
  TRY(reserve_pool_bytes(budget_.pool(), cost_per_text_byte * data.size() + cost_per_stream));
  text.reserve(size);
  append(text, stream_opening);
  append(text, data);
  append(text, stream_closing);
  texts_[number - 1] = std::move(text);
  return {};
}

Result<std::uint64_t> OutputObjects::append_stream_object(std::string_view data) {
  const std::string text =
      fmt::format("<< /Length {} >>{}{}{}", data.size(), stream_opening, data, stream_closing);
  TRY(charge(text.size()));
  texts_.push_back(to_bytes(text));
  return texts_.size();
}

Status OutputObjects::store_uncharged(std::uint64_t number, const PdfObject& value) {
  texts_[number - 1] = TRY(object_text(value));
  return {};
}

Result<PdfObject> OutputObjects::resolve(PdfObject value) const {
  return TRY(locate(std::move(value))).value;
}

Result<OutputObjects::Located> OutputObjects::locate(PdfObject value) const {
  std::uint64_t number = 0;
  for (int hops = 0; value.as_reference() != nullptr; ++hops) {
    // Stops cycles too: 128 references are followed, and a 129th fails.
    if (hops == max_copy_depth) return fail("too many references in a row");
    number = value.as_reference()->number;
    if (number == 0 || number > texts_.size()) return fail("object {} is not in the copy", number);
    PdfLexer lexer(texts_[number - 1]);
    value = TRY(parse_object(lexer, budget_, HexForm::keep));
  }
  return Located{std::move(value), number};
}

// Parses with a budget of its own, so rereading for an edit takes no steps from the shared one.
// The rest is a view into the stored text and goes stale once that object gets another text.
Result<OutputObjects::StoredDictionary> OutputObjects::read_dictionary(std::uint64_t number) const {
  PdfBudget budget({.parser_steps = byte_limit_});
  PdfLexer lexer(texts_[number - 1]);
  PdfObject value = TRY(parse_object(lexer, budget, HexForm::keep));
  if (value.as_dictionary() == nullptr) return fail("object {} of the copy is no dictionary", number);
  return StoredDictionary{std::move(value), lexer.rest()};
}

Status OutputObjects::set_entry(std::uint64_t number, std::string_view key, PdfObject value) {
  StoredDictionary stored = TRY(read_dictionary(number));
  dictionary_set(*stored.value.as_dictionary(), key, std::move(value));
  return store_text(number, stored.value, stored.rest);
}

Status OutputObjects::replace_dictionary(std::uint64_t number, const PdfObject& dictionary) {
  return store_text(number, dictionary, TRY(read_dictionary(number)).rest);
}

Result<std::uint64_t> OutputObjects::append_variant(std::uint64_t number, const PdfObject& dictionary) {
  // Reserved before the source is read, so that texts_ does not grow while rest points into one of
  // its elements.
  const std::uint64_t variant = reserve();
  const ByteView rest = TRY(read_dictionary(number)).rest;
  TRY(reserve_pool_bytes(budget_.pool(), cost_per_text_byte * rest.size()));
  TRY(store_text(variant, dictionary, rest));
  return variant;
}

// Three objects of 100 bytes come to 4096 + 3 * (400 + 512) = 6832.
std::uint64_t OutputObjects::assembly_cost() const {
  std::uint64_t cost = cost_of_assembly;
  for (const Bytes& text : texts_) cost += cost_per_text_byte * text.size() + cost_per_assembled_object;
  return cost;
}

Result<Bytes> OutputObjects::write_pdf_file() const {
  ClassicFileWriter file = TRY(ClassicFileWriter::begin(output_version, byte_limit_));
  // Objects are added in the order of their numbers, from 1 up, which the references between them
  // and in the trailer rely on.
  for (const Bytes& text : texts_) {
    TRY(budget_.poll(text.size()));
    TRY(file.add_object({text}));
  }
  return std::move(file).finish(
      fmt::format("/Root {} 0 R\n/Info {} 0 R\n", output_catalog_number, output_info_number));
}

}  // namespace vexa::pdf
