/*
 * Opens PDF files that are sound, damaged or cut short, and checks that the same objects come out,
 * or the right error. UpdatedFile writes a file revision by revision with true offsets, in three
 * cross-reference styles, and the files of equivalent_files all end in the state that newest
 * describes, so expect_newest can judge any of them. The damage is then done by editing the
 * finished text, often without changing its length so that the other offsets stay right. Further
 * tests cover streams, chains of references, and the budgets for steps, decoded bytes and working
 * memory.
 */
#include "base/text.h"
#include "fixtures.h"
#include "pdf/reader/content_streams.h"
#include "pdf/reader/page_tree.h"

namespace vexa::pdf {
namespace {

using Objects = std::map<std::uint64_t, std::string>;

// How an update is written. The last two keep all its objects that are no streams in an object stream.
enum class Style { table, xref_stream, hybrid };

// Writes a file update by update. An empty text frees its object.
class UpdatedFile {
 public:
  // Appends one revision. A row holds the type of its entry, then two fields: 0 for a free object,
  // 1 with an offset, or 2 with the number of the object stream and the index within it. Objects
  // are written first, since the section that lists them needs their places.
  UpdatedFile& update(Style style, const Objects& objects) {
    Rows rows;
    Objects members;
    for (const auto& [number, text] : objects) {
      if (text.empty()) {
        rows[number] = {0, 0, 0};
      } else if (style == Style::table || text.ends_with("endstream")) {
        rows[number] = {1, add(number, text), 0};
      } else {
        members[number] = text;
      }
    }
    // Must come before the sections are written, because it adds the rows of the members and of
    // the stream that holds them.
    if (!members.empty()) add_object_stream(members, rows);
    // An offset of 0 can stand for no earlier section, since the file header is there.
    std::string entries =
        "/Root 1 0 R /Size 200" + (previous_ != 0 ? fmt::format(" /Prev {}", previous_) : "");
    if (style == Style::hybrid) {
      // A table has no way to express rows of type 2, so these go to a stream of their own. It is
      // written before the table, whose trailer has to name its offset.
      Rows compressed = rows;
      std::erase_if(compressed, [](const auto& row) { return row.second[0] != 2; });
      entries += fmt::format(" /XRefStm {}", add_xref_stream(compressed, "/Size 200"));
    }
    // In a hybrid file the table gets all rows, and lists those in the object stream as free. The
    // offset returned here serves both startxref and the /Prev of the next update.
    previous_ = style == Style::xref_stream ? add_xref_stream(rows, entries) : add_table(rows, entries);
    text_ += fmt::format("startxref\n{}\n%%EOF\n", previous_);
    return *this;
  }

  const std::string& text() const { return text_; }

 private:
  using Rows = std::map<std::uint64_t, std::array<std::uint64_t, 3>>;

  std::size_t add(std::uint64_t number, std::string_view text) {
    const std::size_t offset = text_.size();
    text_ += fmt::format("{} 0 obj\n{}\nendobj\n", number, text);
    return offset;
  }

  void add_object_stream(const Objects& members, Rows& rows) {
    // A new number for each stream, so that an update never replaces the object stream of an
    // earlier one.
    const std::uint64_t holder = spare_number_++;
    std::string index;
    std::string body;
    std::uint64_t count = 0;
    for (const auto& [number, text] : members) {
      rows[number] = {2, holder, count++};
      // The size of the body before the text is added is the offset of the member, counted from
      // /First. Objects 1 and 2 of newest give "1 0 2 34 ", as the first has 33 characters and a
      // space.
      index += fmt::format("{} {} ", number, body.size());
      body += text + " ";
    }
    const std::string entries = fmt::format("/Type /ObjStm /N {} /First {} /Filter /Fl", count, index.size());
    rows[holder] = {1, add(holder, PdfBuilder::stream_text(entries, deflated(index + body))), 0};
  }

  std::size_t add_table(const Rows& rows, std::string_view entries) {
    const std::size_t offset = text_.size();
    text_ += "xref\n";
    for (const auto& [number, row] : rows) {
      // Each object gets a subsection of its own, so the numbers may have gaps. The entry must be
      // exactly 20 bytes, which is why a space stands before the newline.
      text_ += fmt::format("{} 1\n{:010} 00000 {} \n", number, row[1], row[0] == 1 ? 'n' : 'f');
    }
    text_ += fmt::format("trailer\n<< {} >>\n", entries);
    return offset;
  }

  std::size_t add_xref_stream(const Rows& rows, std::string_view entries) {
    constexpr char png_up = 2;
    std::string index;
    std::string data;
    std::array<std::uint64_t, 4> above{};
    for (const auto& [number, row] : rows) {
      index += fmt::format("{} 1 ", number);
      // The columns follow /W [1 2 1]: the type, the high and low byte of the second field, and
      // the third field. Two bytes limit offsets to 65535.
      const std::array<std::uint64_t, 4> bytes = {row[0], row[1] >> 8, row[1], row[2]};
      data += png_up;
      // Stores the difference from the row above, which the predictor adds back. The cast keeps
      // the lowest eight bits, so values over 255 and negative differences wrap as they should: an
      // offset of 300 is stored as 1 and 44 in the first row.
      for (std::size_t i = 0; i < bytes.size(); ++i) data += static_cast<char>(bytes[i] - above[i]);
      above = bytes;
    }
    const std::string dictionary = fmt::format(
        "/Type /XRef /W [1 2 1] /Index [{}] /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 4 >> "
        "{}",
        index, entries);
    // The stream gets no row for itself, as its index is finished by now.
    return add(spare_number_++, PdfBuilder::stream_text(dictionary, deflated(data)));
  }

  std::string text_ = "%PDF-1.5\n";
  std::size_t previous_ = 0;
  // Far above the numbers the tests give to their own objects, and below the /Size of 200.
  std::uint64_t spare_number_ = 100;
};

// The stream takes its length from object 5, so reading it also tests a second lookup. As its text
// ends in endstream, it stays outside object streams in every style.
const Objects newest = {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                        {2, "<< /Type /Pages /Kids [] >>"},
                        {3, "(third)"},
                        {4, "<< /Length 5 0 R >>\nstream\nq Q\nendstream"},
                        {5, "3"},
                        {6, "[/last 3 0 R]"}};

// Object 3 changes in every revision, and each value tells which one was read. Objects 4 and 6
// change once, in different updates, so a reader that follows only the latest section misses them.
std::string updated_three_times(const std::array<Style, 4>& styles) {
  Objects original = newest;
  original[3] = "(original)";
  original[4] = PdfBuilder::stream_text("", "old");
  original[6] = "(original)";
  return UpdatedFile()
      .update(styles[0], original)
      .update(styles[1], {{3, "(first)"}, {4, newest.at(4)}})
      .update(styles[2], {{3, "(second)"}, {6, newest.at(6)}})
      .update(styles[3], {{3, newest.at(3)}})
      .text();
}

// Each style alone, and every two styles taking turns over three updates.
std::vector<std::string> equivalent_files() {
  std::vector<std::string> files;
  for (const Style a : {Style::table, Style::xref_stream, Style::hybrid}) {
    files.push_back(UpdatedFile().update(a, newest).text());
    for (const Style b : {Style::table, Style::xref_stream, Style::hybrid}) {
      files.push_back(updated_three_times({a, b, a, b}));
    }
  }
  return files;
}

TestDocument open(std::string_view file, const ReaderContext& context = {}) {
  // The copy gives the document bytes of its own, so a temporary string can be passed.
  return TestDocument(to_bytes(file), context);
}

std::string open_error(std::string_view file, const ReaderContext& context = {}) {
  return error_of(parse_document(as_bytes(file), context));
}

std::string file_of(const PdfBuilder& builder) { return std::string(as_text(builder.bytes())); }

void expect_newest(PdfDocument& document) {
  for (const auto& [number, text] : newest)
    EXPECT_EQ(must(document.fetch_object({number})), parse_value(text));
  EXPECT_EQ(text_of(must(document.load_stream_data(ObjectId{4}))), "q Q");
}

TEST(Load, GivesTheSameObjectsHoweverTheFileIsWritten) {
  for (const std::string& file : equivalent_files()) {
    // Nothing, or 1000 bytes, before the header. The offsets then count from the header and not
    // from the start of the file, and that must not pass for damage.
    for (const std::string& junk : {repeat(" ", 0), repeat("junk", 250)}) {
      auto document = open(junk + file);
      expect_newest(document);
      EXPECT_FALSE(document.recovered());
      EXPECT_EQ(document.warnings().size(), 1);  // For /Size.
    }
  }
}

TEST(Load, ReadsAFreedOrAbsentObjectAsNull) {
  for (const Style style : {Style::table, Style::xref_stream}) {
    auto document = open(UpdatedFile().update(style, newest).update(style, {{3, ""}}).text());
    // A freed object, a generation that does not exist and a number that was never used. They are
    // null by right, so none of them is lost.
    for (const ObjectId id : {ObjectId{3}, ObjectId{6, 1}, ObjectId{77}}) {
      EXPECT_TRUE(must(document.fetch_object(id)).is_null());
      EXPECT_FALSE(document.is_lost(id));
    }
  }
  // An object that is there but cannot be parsed is an error, not null.
  EXPECT_FALSE(PdfBuilder().object(5, "<< /Unreadable").open().fetch_object({5}));
}

TEST(Recovery, FindsTheNewestRevision) {
  for (const std::string& file : equivalent_files()) {
    // The added line has 25 bytes, so each offset in the file is 25 too small. The other damage
    // keeps the offsets right, but hides the section to start from.
    const std::string shifted = replace_all(file, "%PDF-1.5\n", "%PDF-1.5\n% pushes everything back\n");
    const std::string zeroed = file.substr(0, file.rfind("startxref")) + "startxref\n0\n%%EOF\n";
    for (const std::string& damaged : {shifted, zeroed}) {
      auto document = open(damaged);
      EXPECT_TRUE(document.recovered());
      expect_newest(document);
    }
  }
}

TEST(Recovery, TakesACutFileAsItsLastWholeRevision) {
  for (const Style style : {Style::table, Style::xref_stream, Style::hybrid}) {
    const std::string file = updated_three_times({style, style, style, style});
    // The cut falls inside the trailer or cross-reference stream of the last update. In table
    // style the last "(third)" is still whole in the file, but it belongs to an unfinished
    // revision and must not be taken.
    auto document = open(file.substr(0, file.rfind("startxref") - 20));
    EXPECT_EQ(must(document.fetch_object({3})), parse_value("(second)"));
  }
}

// Has no cross-reference section, so files that start with it can only be read by a scan. Its
// catalog lacks /Type, so it is found only through a trailer.
const std::string body = "%PDF-1.4\n1 0 obj << /Pages 2 0 R >> endobj 2 0 obj << >> endobj\n";

TEST(Recovery, ChoosesATrailerOrMakesOne) {
  // The later trailer wins, unless only the earlier one has an /ID. One whose /Root is absent or
  // has no /Pages is passed over. With no trailer, one is made from a catalog, even one inside an
  // object stream, and from an object with a /Title.
  const std::pair<std::string, std::string> cases[] = {
      {"trailer << /Root 1 0 R /N 1 >> trailer << /Root 1 0 R /N 2 >>", "<< /Root 1 0 R /N 2 >>"},
      {"trailer << /Root 1 0 R /ID [] >> trailer << /Root 1 0 R >>", "<< /Root 1 0 R /ID [] >>"},
      {"trailer << /Root 1 0 R >> trailer << /Root 9 0 R >> trailer << /Root 2 0 R >>", "<< /Root 1 0 R >>"},
      {"trailer << /Root 1 0 R /Prev 73 >> startxref 73", "<< /Root 1 0 R /Prev 73 >>"},
      {"3 0 obj << /Type /Catalog >> endobj 4 0 obj << /Title () >> endobj", "<< /Root 3 0 R /Info 4 0 R >>"},
      {"3 0 obj << /Type /ObjStm /N 1 /First 4 >> stream\n7 0 << /Type /Catalog >> endstream endobj",
       "<< /Root 7 0 R >>"}};
  for (const auto& [tail, trailer] : cases)
    EXPECT_EQ(open(body + tail).trailer(), parse_value(trailer)) << tail;
}

TEST(Recovery, TellsWhatWasLost) {
  auto document = open(body + "3 0 obj (no end) 4 0 obj (whole) endobj trailer << /Root 1 0 R >>");
  // The object has no endobj before the next begins. It reads as null like an absent one, and only
  // is_lost tells them apart.
  EXPECT_TRUE(must(document.fetch_object({3})).is_null());
  EXPECT_TRUE(document.is_lost({3}));
  // Content that was lost must fail, where a reference to an object that never existed gives an
  // empty page.
  EXPECT_FALSE(load_page_content(document, parse_value("<< /Contents 3 0 R >>")));
  EXPECT_EQ(must(document.fetch_object({4})), parse_value("(whole)"));
}

TEST(Load, SaysWhyItFails) {
  const std::string file = file_of(PdfBuilder());
  EXPECT_EQ(open_error(""), "invalid PDF object graph");
  // The header starts 1020 bytes in, past the 1000 bytes of junk that another test has accepted.
  EXPECT_EQ(open_error(repeat(" ", 1020) + file), "invalid PDF object graph");
  EXPECT_EQ(open_error(body), "Unable to repair PDF: no /Type /Catalog object found");
  EXPECT_EQ(open_error(body + "trailer << /Root 2 0 R >>"), "unable to find page tree");
  // Encryption counts even if a different trailer supplies the usable /Root.
  EXPECT_EQ(open_error(body + "trailer << /Root 1 0 R >> trailer << /Encrypt 2 0 R >>"),
            "invalid PDF object graph");
  EXPECT_EQ(open_error(body + repeat("9 0 obj (", 1000)), "invalid PDF object graph");
  EXPECT_EQ(open_error(file_of(PdfBuilder().object(1, "[]"))), "unable to find /Root dictionary");
  EXPECT_EQ(open_error(file, {{.parser_steps = 5}}), parser_steps_exceeded);
  EXPECT_EQ(open_error(file, {{.decoded_bytes = 0}}), decoded_bytes_exceeded);
  EXPECT_EQ(open_error(file, {{.pool = std::make_shared<WorkingMemoryPool>(2 * file.size() + 1023)}}),
            working_memory_exceeded);
}

TEST(Load, RecoversFromSectionsThatFormACycle) {
  // The trailer comes after the table, so adding /Prev leaves the table where it is in the plain
  // file. The section thus names itself as its predecessor.
  const std::size_t table = file_of(PdfBuilder()).find("xref");
  EXPECT_TRUE(PdfBuilder().trailer(fmt::format("/Prev {}", table)).open().recovered());
}

// A count that the rest of the file cannot hold is damage to repair, not work to refuse.
TEST(Load, RecoversFromASubsectionLongerThanTheFile) {
  const std::string table = file_of(PdfBuilder::one_page("q Q"));
  const std::string stream = UpdatedFile().update(Style::xref_stream, newest).text();
  const std::string files[] = {replace_all(table, "xref\n0 1\n", "xref\n0 99999999\n"),
                               replace_all(stream, "/Index [1 1 ", "/Index [1 99999999 ")};
  for (const std::string& file : files) {
    // Tells a replacement that found nothing from a reader that did not recover.
    ASSERT_NE(file.find("99999999"), std::string::npos);
    auto document = open(file);
    EXPECT_TRUE(document.recovered());
    EXPECT_EQ(must(document.fetch_catalog()).get("Pages"), parse_value("2 0 R"));
  }
}

// Swaps the headers of two objects, whose numbers have one digit.
std::string swap_objects(const std::string& file, int a, int b) {
  std::string swapped = file;
  // Only one digit changes places, so no offset moves, but the entries for a and b each lead to
  // the header of the other. The leading newline keeps the search from matching the end of a
  // longer number.
  std::swap(swapped[file.find(fmt::format("\n{} 0 obj", a)) + 1],
            swapped[file.find(fmt::format("\n{} 0 obj", b)) + 1]);
  return swapped;
}

TEST(Reconstruction, RunsOnceWhenAnObjectIsNotAtItsOffset) {
  // The scan meets a /Length that is misplaced too.
  std::string file = file_of(PdfBuilder()
                                 .object(4, "<< /Length 6 0 R >>\nstream\nabc\nendstream")
                                 .object(5, "3")
                                 .object(6, "(five)")
                                 .object(7, "(gone)"));
  // After the swap, 5 is "(five)" and 6 is "3", so the stream has a sound length again once its
  // objects are found by their headers. The header of 7 gives way to as many blanks, which keeps
  // the offsets and leaves that object nowhere to be found.
  file = replace_all(swap_objects(file, 5, 6), "7 0 obj", "       ");
  auto document = open(file);
  EXPECT_EQ(must(document.fetch_object({5})), parse_value("(five)"));
  EXPECT_EQ(text_of(must(document.load_stream_data(ObjectId{4}))), "abc");
  // The second fetch must not scan again or repeat the warning, as the exact list below shows.
  for (int again = 0; again < 2; ++again) EXPECT_TRUE(must(document.fetch_object({7})).is_null());
  EXPECT_TRUE(document.is_lost({7}));
  EXPECT_THAT(
      document.warnings(),
      testing::ElementsAre(
          DocumentWarning{"", "file is damaged"},
          DocumentWarning{fmt::format(" (object 5 0, offset {})", file.find("6 0 obj")), "expected 5 0 obj"},
          DocumentWarning{"", "Attempting to reconstruct cross-reference table"},
          DocumentWarning{"", "object 7 0 not found in file after regenerating cross reference table"}));
}

TEST(Reconstruction, KeepsWhatALaterObjectStreamReplaced) {
  // Fetching 6 starts the reconstruction. The scan then meets the plain "3 0 obj" of the first
  // revision, which must not replace the later value kept in an object stream.
  auto document = open(swap_objects(
      UpdatedFile().update(Style::table, newest).update(Style::xref_stream, {{3, "(edited)"}}).text(), 5, 6));
  EXPECT_EQ(must(document.fetch_object({6})), parse_value("3"));
  EXPECT_EQ(must(document.fetch_object({3})), parse_value("(edited)"));
}

TEST(ObjectStream, NeedsASoundIndex) {
  // Puts object 3 in a file that has to be scanned, and fetches 8 from it. Its /Type is a
  // reference, so the scan has to resolve it to recognize an object stream.
  const auto member = [](std::string_view entries, std::string_view data) {
    const std::string stream = PdfBuilder::stream_text(fmt::format("/Type 4 0 R {}", entries), data);
    const std::string others = "4 0 obj /ObjStm endobj 5 0 obj 2 endobj trailer << /Root 1 0 R >>";
    return must(open(fmt::format("{}3 0 obj {} endobj {}", body, stream, others)).fetch_object({8}));
  };
  // The index "7 0 8 2 " fills the 8 bytes up to /First, and offset 2 of "/A/B" is "/B". The
  // others break one rule each: an offset that does not increase, one at the end of the data, an
  // index with more than its /N pairs, and a /First beyond the data.
  EXPECT_EQ(member("/N 5 0 R /First 8", "7 0 8 2 /A/B"), parse_value("/B"));
  EXPECT_TRUE(member("/N 2 /First 8", "7 0 8 0 /A/B").is_null());
  EXPECT_TRUE(member("/N 2 /First 8", "7 0 8 4 /A/B").is_null());
  EXPECT_TRUE(member("/N 1 /First 8", "8 0 9   /A/B").is_null());
  EXPECT_TRUE(member("/N 1 /First 99", "8 0 /A").is_null());
}

TEST(StreamData, EndsWhereTheStreamReallyDoes) {
  // A length counts if endstream follows the data there, even if the word also occurs earlier: "a
  // endstream b" has 13 bytes. If it is too short, too long or absent, the data runs to the first
  // endstream, or else to the end of the object. One line end after the keyword is skipped, so the
  // second case keeps its other newline.
  const std::pair<std::string, std::string> cases[] = {
      {"<< /Length 13 >> stream \t\r\na endstream b\nendstream", "a endstream b"},
      {"<< /Length 3 >> stream\n\nab endstream", "\nab"},
      {"<< /Length 2 >> stream\rabcd\nendstream", "abcd\n"},
      {"<< /Length 9999 >> stream\na endstream b endstream", "a endstream b "},
      {"<< /Length 77 0 R >> stream\nab endstream junk", "ab "},
      {"<< /Length 2 >> stream\nab", "ab\n"}};
  for (const auto& [text, data] : cases) {
    auto document = PdfBuilder().object(5, text).open();
    EXPECT_EQ(text_of(must(document.load_stream_data(ObjectId{5}))), data) << text;
  }
  // With neither a length nor an endstream there is nothing to go by. Objects 2 and 77 are a plain
  // dictionary and an absent object.
  auto document = PdfBuilder().object(5, "<< >> stream\nendless").open();
  for (const std::uint64_t number : {2, 5, 77}) EXPECT_FALSE(document.load_stream_data(ObjectId{number}));
}

TEST(Resolve, BoundsChainsOfReferences) {
  PdfBuilder builder;
  // A chain from 101 to the stream 200. From 102 it has 99 objects, which is still allowed, and
  // from 101 it has 100, which only the lookup that accepts streams follows to the end.
  for (int number = 101; number < 200; ++number) builder.object(number, fmt::format("{} 0 R", number + 1));
  auto document = builder.stream(200, "", "end").object(5, "6 0 R").object(6, "5 0 R").open();
  EXPECT_OK(document.resolve_reference_chain(ObjectId{102}));
  EXPECT_FALSE(document.resolve_reference_chain(ObjectId{101}));
  const StreamLookup stream = must(document.resolve_object_or_stream(ObjectId{101}));
  EXPECT_TRUE(stream.is_stream());
  EXPECT_EQ(stream.id, ObjectId{200});
  EXPECT_FALSE(document.resolve_object_or_stream(ObjectId{5}));

  // A cached value goes before the one in the file, which breaks the loop between 5 and 6.
  document.cache_object({6}, parse_value("/Cached"));
  EXPECT_TRUE(document.resolve_or_null(ObjectId{5}).is_name("Cached"));
}

TEST(Limits, AFetchThatScansMuchPollsTheStopTest) {
  const std::string blanks = repeat(" ", 100'000);
  // The long scan comes before the value, after it, after a dictionary that might begin a stream,
  // and inside a string without an end.
  for (const std::string& text : {blanks + "1", "1" + blanks, "<< >>" + blanks, "(" + blanks}) {
    bool stopped = false;
    auto document = PdfBuilder().object(5, text).open({{.stop = stop_when(stopped)}});
    // Set only now, so that opening the file succeeds and the stop falls in the fetch.
    stopped = true;
    EXPECT_EQ(error_of(document.fetch_object({5})), "stopped");
  }
}

TEST(Limits, ARefusedObjectStreamFailsTheWalkInsteadOfLosingPages) {
  const Objects pages = {{2, "<< /Type /Pages /Kids [3 0 R] >>"}, {3, "<< /Type /Page >>"}};
  // The first revision has no pages, and the one page comes from the object stream of the second.
  // Reading a refused stream as null or falling back to the older object would give a count of 0.
  const std::string file =
      UpdatedFile().update(Style::table, newest).update(Style::xref_stream, pages).text();
  for (std::uint64_t allowance = 0; allowance < 300; ++allowance) {
    auto document = open(file);
    // Set after opening, which has to decode the cross-reference stream itself. Trying each
    // allowance lets the refusal fall at different points of the walk.
    document.budget().set_decoded_allowance(allowance);
    const Result<PageCollection> collected = collect_pages(document);
    EXPECT_TRUE(collected ? collected->page_ids.size() == 1
                          : collected.error().message == decoded_bytes_exceeded);
  }
}

TEST(Limits, ARenewedDocumentMovesToItsNewPool) {
  const auto first = std::make_shared<WorkingMemoryPool>(1 << 20);
  const auto second = std::make_shared<WorkingMemoryPool>(1 << 20);
  const std::string file = UpdatedFile().update(Style::xref_stream, newest).text();
  {
    auto document = open(file, {{.pool = first}});
    // More than the 1,048,576 bytes of the pool. The refusal sticks, so the fetch after it fails
    // too, until the document is renewed.
    EXPECT_FALSE(document.budget().charge_working_memory(2'000'000));
    EXPECT_FALSE(document.fetch_object({3}));
    ASSERT_OK(document.renew({{.pool = second}}));
    expect_newest(document);
    // Renewing must give back all that the first pool was charged and charge the second for what
    // the document still holds. The end of the block then destroys the document and empties the
    // second.
    EXPECT_EQ(first->charged(), 0);
    EXPECT_GT(second->charged(), 2 * file.size());
  }
  EXPECT_EQ(second->charged(), 0);
}

}  // namespace
}  // namespace vexa::pdf
