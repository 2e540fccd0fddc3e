// The command's page files, as other readers see them.
#include "base/number_text.h"
#include "command_runner.h"
#include "support/host.h"

namespace vexa::test {
namespace {

// Three channels of 40 by 80 pixels: at 288 dots per inch a point becomes 4 pixels, and the page
// is 10 by 20 points.
constexpr std::size_t sample_count = 3 * 40 * 80;

class PageFiles : public testing::Test {
 protected:
  std::string render(std::string_view options, std::string_view file) {
    EXPECT_EQ(runner_.run(fmt::format("-r 288 {} in.pdf out", options)).error_output, "") << options;
    return runner_.read(fmt::format("/{}", file));
  }

  // The PPM file that mutool makes of an image file, pixel for pixel.
  std::string read_back(const std::string& name, const std::string& file) const {
    const ProgramOutput result = run_program(fmt::format(
        "mutool draw -q -c rgb -w 40 -h 80 -F ppm -o - {} 2>/dev/null", scratch_.add(name, as_bytes(file))));
    EXPECT_EQ(result.status, 0) << name;
    return result.output;
  }

  // No flip or turn, and no exchange of channels, leaves this page the same.
  CommandRunner runner_{
      document_with_pages({"1 0 0 rg 0 0 4 12 re f 0 .4 1 rg 4 8 4 8 re f 0 g 4 0 m 10 0 l 10 5 l f"})
          .bytes()};
  ScratchDirectory scratch_;
  // The members are initialised in the order of their declaration, so runner_ must stand above
  // ppm_, and ppm_ above samples_.
  const std::string ppm_ = render("", "out-1.ppm");
  // The samples end the file, so taking the last 9600 bytes drops the header without parsing it.
  const std::string samples_ = ppm_.substr(ppm_.size() - sample_count);
};

TEST_F(PageFiles, LosslessFormatsHoldTheSamePixels) {
  // PDF counts y from the bottom, so the red corner at the origin is the first pixel of the last
  // row, after 79 rows of 120 bytes.
  EXPECT_EQ(samples_.substr(3 * 40 * 79, 3), std::string("\xFF\0\0", 3));
  EXPECT_EQ(read_back("page.ppm", ppm_), ppm_);
  EXPECT_EQ(read_back("page.png", render("-png", "out-1.png")), ppm_);
  for (const std::string compression : {"none", "packbits", "lzw", "deflate"}) {
    EXPECT_EQ(read_back("page.tif", render("-tiff -tiffcompression " + compression, "out-1.tif")), ppm_);
  }
  const std::string gray = read_back("page.pgm", render("-gray", "out-1.pgm"));
  EXPECT_NE(gray, ppm_);
  EXPECT_EQ(read_back("page.png", render("-gray -png", "out-1.png")), gray);
  EXPECT_EQ(read_back("page.png", render("-mono -png", "out-1.png")),
            read_back("page.pbm", render("-mono", "out-1.pbm")));
}

TEST_F(PageFiles, JpegComesClose) {
  const std::string decoded = read_back("page.jpg", render("-jpeg", "out-1.jpg"));
  ASSERT_EQ(decoded.size(), ppm_.size());
  std::size_t error = 0;
  for (std::size_t i = 0; i < ppm_.size(); ++i) error += std::abs(as_bytes(decoded)[i] - as_bytes(ppm_)[i]);
  // Allows a mean error below 5 levels per sample, or 48000 in all.
  EXPECT_LT(error, 5 * sample_count);
}

TEST_F(PageFiles, PostScriptHoldsTheSameSamples) {
  // The negative height in the matrix puts the first row at the top, the order in which samples_
  // holds the rows.
  const std::string image =
      "gsave\n10 20 scale\n40 80 8 [40 0 0 -80 0 80]\n"
      "{currentfile 3 string readhexstring pop} false 3 colorimage\n" +
      hex_encode_lower(as_bytes(samples_)) + "\ngrestore\nshowpage\n";
  EXPECT_THAT(render("-ps", "out"), testing::HasSubstr("<< /PageSize [10 20] >> setpagedevice\n" + image));
  const std::string encapsulated = render("-eps -transp", "out");
  EXPECT_THAT(encapsulated, testing::HasSubstr(image));
  // An encapsulated file is placed in another page, so it must not set the page size of the
  // device.
  EXPECT_THAT(encapsulated, testing::Not(testing::HasSubstr("setpagedevice")));
}

}  // namespace
}  // namespace vexa::test
