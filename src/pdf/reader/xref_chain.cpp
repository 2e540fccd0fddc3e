/*
 * Finds the last startxref, then walks the chain of cross-reference sections from the newest to
 * the oldest and merges them into one map of objects and one trailer. A section is a table or a
 * stream, and the rows of both go through add(), which settles conflicts. The update counter ties
 * the steps together: it rises only once a whole update, with the stream of a hybrid file, has
 * been read, and it decides which rows and which trailer keys prevail.
 */
#include "pdf/reader/xref_chain.h"

#include <cmath>

#include "base/arithmetic.h"
#include "base/byte_reader.h"
#include "base/number_text.h"
#include "base/text.h"
#include "pdf/reader/file_header.h"
#include "pdf/reader/parser.h"

namespace vexa::pdf {
namespace {

constexpr std::string_view invalid_xref = "invalid cross-reference section";

// A run of consecutive object numbers.
struct Subsection {
  std::uint64_t first = 0;
  std::uint64_t count = 0;
};

// Bytes in each of the three columns of a cross-reference stream's row.
struct FieldWidths {
  std::uint64_t type = 0;
  std::uint64_t second = 0;
  std::uint64_t third = 0;

  // How many rows `bytes` can hold.
  std::uint64_t rows_in(std::uint64_t bytes) const {
    // The widths come from the file, so their sum may overflow; then no row fits and charge()
    // refuses any count but 0.
    const std::optional<std::uint64_t> pair = checked_add(type, second);
    const std::optional<std::uint64_t> row = pair ? checked_add(*pair, third) : std::nullopt;
    if (!row) return 0;
    // Widths of 1, 2 and 1 make rows of 4 bytes, so 103 bytes hold 25. Rows of no bytes fit
    // without end, which leaves the budget as the only bound.
    return *row == 0 ? unlimited : bytes / *row;
  }
};

// Two numbers and a keyword, each followed by white space: "0 0 f\n".
constexpr std::uint64_t least_table_row_bytes = 6;

Result<std::uint64_t> unsigned_of(const PdfObject& value) {
  return required(value.as_unsigned(), invalid_xref);
}
Result<std::uint64_t> next_unsigned(PdfLexer& lexer) { return required(lexer.next_unsigned(), invalid_xref); }

Result<std::uint64_t> read_startxref(ByteView source) {
  constexpr std::string_view keyword = "startxref";
  // Each incremental update appends a startxref of its own, so the last is the newest.
  const std::size_t found = as_text(source).rfind(keyword);
  if (found == std::string_view::npos) return fail("no startxref");
  PdfLexer lexer(source, found + keyword.size());
  // Read as a real number, so that a whole one with a decimal point passes. A missing or
  // unreadable token becomes -1 and fails the range test below, like 12.5 or an offset at the end
  // of the file.
  const double offset = parse_f64(lexer.next_token().value_or("")).value_or(-1);
  const bool usable =
      offset >= 0 && offset < static_cast<double>(source.size()) && offset == std::floor(offset);
  if (!usable) return fail("invalid startxref");
  return saturating_cast<std::uint64_t>(offset);
}

Result<FieldWidths> read_field_widths(const PdfObject& dictionary) {
  const Array* widths = dictionary.get("W").as_array();
  if (widths == nullptr || widths->size() != 3) return fail(invalid_xref);
  return FieldWidths{TRY(unsigned_of((*widths)[0])), TRY(unsigned_of((*widths)[1])),
                     TRY(unsigned_of((*widths)[2]))};
}

Result<std::vector<Subsection>> parse_index_pairs(const PdfObject& dictionary) {
  // Needed even when Index is there and the number goes unused.
  const std::uint64_t size = TRY(unsigned_of(dictionary.get("Size")));
  if (dictionary.get("Index").is_null()) return std::vector<Subsection>{{0, size}};
  const Array* index = dictionary.get("Index").as_array();
  // Pairs of first number and count: 0 3 10 2 stands for objects 0 to 2, 10 and 11.
  if (index == nullptr || index->size() % 2 != 0) return fail(invalid_xref);
  std::vector<Subsection> subsections;
  for (std::size_t i = 0; i < index->size(); i += 2) {
    subsections.push_back({TRY(unsigned_of((*index)[i])), TRY(unsigned_of((*index)[i + 1]))});
  }
  return subsections;
}

Result<std::uint64_t> read_field(ByteReader& reader, std::uint64_t width) {
  // More than 8 bytes would shift the leading ones out of the result.
  if (width > sizeof(std::uint64_t)) return fail(invalid_xref);
  std::uint64_t value = 0;
  // The high byte comes first: 01 2C gives 1 * 256 + 44 = 300. A width of 0 reads nothing and
  // gives 0.
  for (const std::uint8_t byte : TRY(reader.bytes(width))) value = value << 8 | byte;
  return value;
}

// Gathers rows and trailer keys over all sections. Good for one read() only, which moves the
// trailer out and is therefore callable just on an rvalue.
class ChainReader {
 public:
  ChainReader(PdfDocument& document, std::size_t header) : document_(document), header_(header) {}

  Result<XrefChain> read(std::uint64_t newest) && {
    std::set<std::uint64_t> visited;
    for (std::optional<std::uint64_t> offset = newest; offset; ++update_) {
      if (!visited.insert(*offset).second) return fail("cross-reference sections form a cycle");
      // Charged for each update, so that a long chain of sections without rows also meets the
      // budget.
      TRY(document_.budget().charge_working_memory());
      offset = TRY(read_update(*offset));
    }
    XrefChain chain{.trailer = std::move(trailer_)};
    for (const auto& [number, row] : rows_) {
      // The rows are sorted by number, so the last assignment leaves the highest. Free ones count
      // here but get no entry below.
      chain.highest_number = number;
      if (row.entry) chain.xref.emplace_hint(chain.xref.end(), ObjectId{number, row.generation}, *row.entry);
    }
    return chain;
  }

 private:
  struct Row {
    std::optional<XrefEntry> entry;  // Nothing for a free object, which hides those of older updates.
    std::uint64_t generation = 0;
    // The update that the row came from, for add() to compare.
    std::size_t update = 0;
  };

  // Reads a section, and the stream that supplements it in a hybrid file. Gives the offset of the one before.
  Result<std::optional<std::uint64_t>> read_update(std::uint64_t offset) {
    const PdfObject trailer = TRY(read_section(offset));
    TRY(merge_trailer(trailer, update_ == 0));
    if (const PdfObject& hybrid = trailer.get("XRefStm"); !hybrid.is_null()) {
      const std::uint64_t stream_offset = TRY(unsigned_of(hybrid));
      // The stream counts as part of the same update and is read after the table, so its rows
      // replace the table's, where a hybrid file lists the objects in question as free. Only the
      // table's Prev is followed. A stream at the section's own offset has just been read.
      if (stream_offset != offset) TRY(merge_trailer(TRY(read_section(stream_offset)), false));
    }
    if (trailer.get("Prev").is_null()) return std::optional<std::uint64_t>();
    return std::optional(TRY(unsigned_of(trailer.get("Prev"))));
  }

  Status merge_trailer(const PdfObject& trailer, bool every_key) {
    for (const DictEntry& entry : *TRY(required(trailer.as_dictionary(), invalid_xref))) {
      // Other keys of an older trailer, such as Prev or W, concern its own section only.
      const bool wanted = every_key || is_one_of(entry.key, {"Size", "Root", "Info", "ID", "Encrypt"});
      // The first value of a key stays, and newer trailers come first.
      if (wanted && trailer_keys_.insert(entry.key).second) trailer_.push_back(entry);
    }
    return {};
  }

  // Gives the section's trailer.
  Result<PdfObject> read_section(std::uint64_t offset) {
    const std::uint64_t position = TRY(file_position(offset));
    PdfLexer lexer(document_.source(), position);
    // Whatever does not open with the keyword must be a stream object.
    PdfObject trailer = TRY(lexer.accept_keyword("xref") ? read_table(lexer) : read_stream(lexer));
    TRY(document_.budget().poll(lexer.position() - position));
    return trailer;
  }

  Result<PdfObject> read_table(PdfLexer& lexer) {
    while (!lexer.accept_keyword("trailer")) {
      const Subsection subsection{TRY(next_unsigned(lexer)), TRY(next_unsigned(lexer))};
      // Bounds the loop before it starts: 60 remaining bytes hold at most 10 rows, so a count of
      // 11 fails at once.
      TRY(charge(subsection, lexer.rest().size() / least_table_row_bytes));
      for (std::uint64_t i = 0; i < subsection.count; ++i) {
        const std::uint64_t offset = TRY(next_unsigned(lexer));
        const std::uint64_t generation = TRY(next_unsigned(lexer));
        const bool in_use = TRY(required(lexer.next_token(), invalid_xref)) == "n";
        // Any keyword but "n" makes a free row; its two numbers are read to get past them, then
        // dropped.
        add(subsection.first + i, in_use ? Row{AtOffset{TRY(file_position(offset))}, generation} : Row{});
      }
    }
    return parse_object(lexer, document_.budget());
  }

  Result<PdfObject> read_stream(PdfLexer& lexer) {
    const ObjectId id = TRY(required(lexer.read_object_header(), invalid_xref));
    StreamLookup stream{TRY(parse_object(lexer, document_.budget())), id};
    // The lexer now stands just behind the dictionary, where the stream's data follows.
    stream.stream_text = lexer.rest();
    const FieldWidths widths = TRY(read_field_widths(stream.object));
    const std::vector<Subsection> subsections = TRY(parse_index_pairs(stream.object));
    const ByteView raw = TRY(document_.read_stream_data(stream));
    const StreamData data = TRY(document_.decode_stream_filters(stream.object, StreamData(raw)));

    // The reader looks into the bytes of `data`, which must outlive the last row.
    ByteReader reader(data.view(), invalid_xref);
    for (const Subsection& subsection : subsections) {
      // Measured against what the earlier subsections left, not the whole stream.
      TRY(charge(subsection, widths.rows_in(reader.remaining())));
      for (std::uint64_t i = 0; i < subsection.count; ++i) {
        add(subsection.first + i, TRY(read_stream_row(reader, widths)));
      }
    }
    // A plain return would copy, since this is a member of a local and not the local itself.
    return std::move(stream.object);
  }

  // ISO 32000-1, table 18.
  Result<Row> read_stream_row(ByteReader& reader, const FieldWidths& widths) const {
    // Without a type column every row is of type 1. With widths 1, 2 and 1, the bytes 01 01 2C 00
    // give type 1, offset 300 and generation 0.
    const std::uint64_t type = widths.type == 0 ? 1 : TRY(read_field(reader, widths.type));
    const std::uint64_t second = TRY(read_field(reader, widths.second));
    const std::uint64_t third = TRY(read_field(reader, widths.third));
    switch (type) {
      case 0: return Row{};
      case 1: return Row{AtOffset{TRY(file_position(second))}, third};
      // Here the third column is an index, not a generation; objects in object streams have
      // generation 0.
      case 2: return Row{InObjectStream{second, third}};
      default: return fail(invalid_xref);
    }
  }

  // More rows than the rest of the section can hold are damage, which recovery may repair. Only the rows that
  // may be there are charged, since a refused charge ends the reading of the file.
  Status charge(const Subsection& subsection, std::uint64_t rows_that_fit) {
    if (subsection.count > rows_that_fit) return fail(invalid_xref);
    TRY(document_.budget().charge_working_memory(subsection.count));
    // Keeps first + i in the callers' loops from wrapping round.
    if (!checked_add(subsection.first, subsection.count)) return fail(invalid_xref);
    return {};
  }

  // Newer updates are read first and prevail. Within one, the later row does.
  void add(std::uint64_t number, Row row) {
    row.update = update_;
    // try_emplace leaves a row that is already there. If update 0 gave object 5, a row for it from
    // update 1 is ignored, while a second one within update 0 replaces the first.
    Row& held = rows_.try_emplace(number, row).first->second;
    if (held.update == update_) held = row;
  }

  // Offsets count from the header, before which a file may have other bytes.
  Result<std::uint64_t> file_position(std::uint64_t offset) const {
    return required(checked_add(offset, header_), invalid_xref);
  }

  PdfDocument& document_;
  // Bytes before the PDF header.
  std::size_t header_;
  std::size_t update_ = 0;
  std::map<std::uint64_t, Row> rows_;
  Dictionary trailer_;
  std::set<std::string> trailer_keys_;
};

}  // namespace

Result<XrefChain> read_xref_chain(PdfDocument& document) {
  // Every offset in the chain is counted from here, so a file without a header fails first.
  const std::size_t header = TRY(required(find_header(document.source()), "no PDF header"));
  return ChainReader(document, header).read(TRY(read_startxref(document.source())));
}

}  // namespace vexa::pdf
