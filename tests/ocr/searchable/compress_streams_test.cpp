/*
 * Checks which streams of an editable document get deflated. Of the four added here, one call
 * changes just the first; the filtered one, the metadata packet and the 25-byte one keep their
 * size.
 */
#include "pdf/edit/compress_streams.h"

#include "pdf/edit/content_access.h"
#include "support/pdf_builder.h"
#include "support/results.h"

namespace vexa::pdf {
namespace {

using test::must;

TEST(CompressStreams, OnlyUnfilteredStreamsThatShrinkAreChanged) {
  const auto entries = [](std::string_view text) { return *test::parse_value(text).as_dictionary(); };
  const Bytes long_run(1000, 'a');
  EditableDocument document;
  // These parameters have no filter to belong to. If they stayed beside a newly added one, a
  // reader would undo a predictor that was never applied, and the decoded bytes below would
  // differ.
  const ObjectId plain = document.add_stream(entries("<< /DecodeParms << /Predictor 12 >> >>"), long_run);
  const ObjectId filtered = document.add_stream(entries("<< /Filter /ASCIIHexDecode >>"), long_run);
  const ObjectId packet = document.add_stream(entries("<< /Type /Metadata >>"), long_run);
  const ObjectId brief = document.add_stream({}, Bytes(25, 'a'));
  ASSERT_OK(compress_unfiltered_streams(document, {}));

  const EditableObject& compressed = document.objects().at(plain);
  EXPECT_LT(compressed.stream->size(), 50U);
  EXPECT_EQ(compressed.unfiltered_length, 1000U);
  EXPECT_EQ(must(must(ContentAccess::open(document, {})).decode(compressed)).take(), long_run);
  EXPECT_EQ(document.objects().at(filtered).stream->size(), 1000U);
  EXPECT_EQ(document.objects().at(packet).stream->size(), 1000U);
  EXPECT_EQ(document.objects().at(brief).stream->size(), 25U);
}

}  // namespace
}  // namespace vexa::pdf
