/*
 * Carries out one rendering command, from its arguments to its output. A run reads the input file,
 * loads it or reuses the one kept in the session, cuts the page range to the document, and then
 * copies pages, builds one PostScript file, or renders pages to standard output or to separate
 * files. Output is gathered in memory and checked against the limits before it is handed over or
 * written. Steps return early with an error that becomes the error output, while the more exact
 * reason for a failed page or copy is kept beside it.
 */
#include "commands/render_command.h"

#include <cmath>

#include "base/bounded_buffer.h"
#include "base/number_text.h"
#include "commands/command_context.h"
#include "commands/output_names.h"
#include "commands/page_stub.h"
#include "commands/render_options.h"
#include "pdf/copy/page_copier.h"
#include "pdf/raster/page_renderer.h"
#include "pdf/reader/file_header.h"
#include "pdf/svg/svg_page.h"
#include "vfs/escaped_bytes.h"
#include "vfs/path_text.h"
#include "vfs/runtime/command_files.h"

namespace vexa::commands {
namespace {

using pdf::PageFormat;

// As the input name it counts as an empty document; as the output root it means standard output,
// which is also the default.
constexpr std::string_view standard_stream = "-";
constexpr std::string_view empty_document = "Syntax Error: Document stream is empty";
constexpr std::string_view raster_output_exceeded = "PDF raster output exceeds byte limit\n";
constexpr std::string_view postscript_output_exceeded = "PostScript output exceeds byte limit\n";
constexpr std::string_view postscript_trailer = "%%Trailer\n%%EOF\n";

bool is_postscript(PageFormat format) { return format == PageFormat::ps || format == PageFormat::eps; }

// One run, after its command line has been read. A step that fails gives the whole error output as its
// message.
class RenderRun {
 public:
  // The context takes the quiet flag from the member, because the parameter has been moved from by
  // then. This relies on options_ being declared before context_.
  RenderRun(RenderOptions options, vfs::FileSystem& file_system, ExecutionBudget& budget,
            RenderSession& session)
      : options_(std::move(options)),
        file_system_(file_system),
        budget_(budget),
        limits_(budget.limits()),
        session_(session),
        context_(budget, options_.quiet) {
    const bool is_text = is_postscript(format()) || format() == PageFormat::svg;
    // Text formats are held to the smaller of the two limits already while a page is made. For
    // raster formats just the input limit applies here, and the output limit is checked on the
    // gathered pages.
    options_.page.output_byte_limit =
        std::min(limits_.max_input_bytes, is_text ? limits_.max_output_bytes : unlimited);
    options_.page.png_compression = session.png_compression;
  }

  CommandOutput run() {
    // Outcomes with an exit status of their own, such as usage errors, come back as a result; a
    // real failure is turned into the general failure status here.
    Result<CommandOutput> result = produce();
    if (result) return std::move(*result);
    return {.error_output = result.error().message, .status = ExitStatus::failure, .cause = cause_};
  }

 private:
  PageFormat format() const { return options_.page.format; }
  // Valid once load_input has succeeded, since it dereferences the session's input.
  RenderInput& input() const { return *session_.last_input; }
  // A document without pages counts as having one, so page 1 can still be asked for.
  std::uint64_t page_count() const { return std::max<std::uint64_t>(input().model().pages.size(), 1); }

  // A failure that the quiet flag silences.
  Failure refuse(std::string_view message) const { return fail(context_.report(message).error_output); }

  Result<CommandOutput> produce() {
    TRY(load_input(TRY(read_input())));
    // For a file of five pages, a last page of 9 becomes 5, and a first page of 6 is then refused.
    last_page_ = std::min(options_.last_page, page_count());
    if (options_.first_page > last_page_) {
      return context_.report(
          fmt::format("Command Line Error: Wrong page range given: the first page ({}) can not be "
                      "after the last page ({}).",
                      options_.first_page, last_page_),
          ExitStatus::usage_error);
    }
    // Comes before the EPS check and the reading of the document information: the format does not
    // matter to a copy, and copy_pages reads that information itself to report its failures in its
    // own way.
    if (options_.copy_pages) return copy_pages();
    if (format() == PageFormat::eps && options_.first_page != last_page_) {
      return error_output("EPS files can only contain one page.\n", ExitStatus::usage_error);
    }

    // A page-text document has no PDF to check, and its pages are drawn as stubs.
    if (const auto pdf = input().pdf()) {
      const Status opened = read_document_info(**pdf);
      if (!opened) return refuse("PDF Error: " + opened.error().message);
    }
    const std::vector<std::uint64_t> pages = select_pages();
    if (is_postscript(format())) return render_postscript(pages);
    if (options_.output_root.value_or(std::string(standard_stream)) == standard_stream)
      return render_to_output(pages);
    return render_to_files(pages);
  }

  bool is_directory(std::string_view path) {
    const auto attributes = vfs::prepare_output_path(file_system_, budget_, path);
    return attributes && attributes->kind == vfs::NodeKind::Directory;
  }

  Result<pdf::StreamData> read_file(std::string_view path) {
    constexpr auto link = vfs::FinalLink::DoNotFollow;
    const ByteView expected = session_.expected_input;
    // Handing out the caller's own bytes keeps their address the same from run to run, which is
    // what RenderInput::matches looks for. A comparison that fails counts as a difference and
    // leads to a plain read.
    if (!expected.empty() && vfs::input_equals(file_system_, budget_, path, link, expected).value_or(false)) {
      return pdf::StreamData(expected);
    }
    return pdf::StreamData(TRY(vfs::read_input_limited(file_system_, budget_, path, link)), {});
  }

  Result<pdf::StreamData> read_input() {
    if (options_.input == standard_stream) return refuse(empty_document);
    const std::string path = vfs::make_absolute_path(options_.input);
    const std::string unreadable = fmt::format("I/O Error: Couldn't open file '{}'", options_.input);
    if (is_directory(path)) return refuse(unreadable);
    Result<pdf::StreamData> bytes = read_file(path);
    if (!bytes) return refuse(unreadable);
    if (bytes->size() == 0) return refuse(empty_document);
    // This holds for page-text documents too, so they need a PDF header as well.
    if (!pdf::find_header(bytes->view()))
      return refuse("PDF Error: Invalid PDF header: missing %PDF- signature");
    return bytes;
  }

  Status load_input(pdf::StreamData bytes) {
    const Status loaded = reuse_or_load(std::move(bytes));
    if (loaded) return {};
    // Exhausted memory can surface as some other loading error, so it is asked about first.
    if (context_.pool_exhausted()) return refuse(working_memory_exceeded);
    return refuse("PDF Error: " + loaded.error().message);
  }

  Status reuse_or_load(pdf::StreamData bytes) {
    // A reused document still has to be renewed, because its reader context came from an earlier
    // run.
    if (session_.last_input && input().matches(bytes.view(), options_.password))
      return input().renew(context_.reader_context());
    // Lets go of the old document before the new one is parsed, so the two are not held together
    // and a failed load leaves no stale input behind.
    session_.last_input.reset();
    session_.last_input =
        TRY(RenderInput::load(std::move(bytes), options_.password, context_.reader_context()));
    return {};
  }

  // Odd-only drops the even pages and even-only the odd ones, so pages 2 to 5 with odd-only give 3
  // and 5. Both flags together, or a single file whose one page is filtered out, give an empty
  // list, which callers must accept.
  std::vector<std::uint64_t> select_pages() const {
    std::vector<std::uint64_t> pages;
    const std::uint64_t last = options_.single_file ? options_.first_page : last_page_;
    for (std::uint64_t page = options_.first_page; page <= last; ++page) {
      if (!(page % 2 == 0 ? options_.odd_only : options_.even_only)) pages.push_back(page);
    }
    return pages;
  }

  Result<Bytes> render_page_output(RenderDocument& pdf, std::uint64_t page) const {
    const auto render = format() == PageFormat::svg ? pdf::render_page_svg : pdf::render_page_raster;
    // Page numbers count from 1 up to here, and the renderers count from 0.
    return render(pdf.document, pdf.fonts, pdf.pages, page - 1, options_.page);
  }

  // The budget is checked again after drawing, so that a run that was stopped halfway is reported
  // as stopped and not as a broken page. Exhausted memory comes next, and the general message for
  // the format last. The page's own error goes to cause_ before these messages replace it.
  Result<Bytes> render_page(std::uint64_t page) {
    constexpr std::string_view stopped = "PDF raster cancelled or timed out\n";
    TRY(with_message(budget_.check_budget(), stopped));
    const auto pdf = input().pdf();
    Result<Bytes> bytes =
        pdf ? render_page_output(**pdf, page) : page_text_stub(input().model(), page, options_);
    if (!bytes) cause_ = bytes.error().message;

    TRY(with_message(budget_.check_budget(), stopped));
    if (context_.pool_exhausted()) return fail("{}\n", working_memory_exceeded);
    return with_message(std::move(bytes),
                        pdf && format() == PageFormat::svg
                            ? "PDF SVG limit or invalid content stream\n"
                            : "PDF raster limit or invalid or unsupported content stream\n");
  }

  // Gathers lines such as "2 5 -", for page 2 of a range that ends at 5 and goes to standard
  // output. They are sent with the error output at the end.
  void note_progress(std::uint64_t page, std::string_view name) {
    if (options_.progress && !options_.quiet) progress_ += fmt::format("{} {} {}\n", page, last_page_, name);
  }

  Status check_output_room(std::uint64_t bytes) const {
    // Progress lines take up output room as well. The saturating sum cannot wrap round to a small
    // number that would pass.
    const Status room = context_.check_output_room(saturating_add(bytes, progress_.size()));
    return room ? room : refuse(room.error().message);
  }

  CommandOutput succeed(ByteView standard_output = {}) const {
    return {.standard_output = vfs::encode_escaped_bytes(as_text(standard_output)),
            .error_output = fmt::format("{}{}", context_.warning(), progress_)};
  }

  // The parent directory has to exist, as it is not created here. A missing one and a failed write
  // look the same to the caller.
  bool write_file(std::string_view name, ByteView bytes) {
    const std::string path = vfs::make_absolute_path(name);
    return is_directory(vfs::parent_directory_path(path)) &&
           vfs::write_output_limited(file_system_, budget_, path, bytes);
  }

  Result<CommandOutput> render_to_output(std::span<const std::uint64_t> pages) {
    BoundedBuffer output(limits_.max_input_bytes, raster_output_exceeded);
    for (const std::uint64_t page : pages) {
      TRY(output.append(TRY(render_page(page))));
      note_progress(page, standard_stream);
    }
    TRY(check_output_room(output.size()));
    return succeed(output.view());
  }

  Result<CommandOutput> render_to_files(std::span<const std::uint64_t> pages) {
    // Runs parallel to the page list: files[i] is the output of pages[i].
    std::vector<Bytes> files;
    std::uint64_t total = 0;
    for (const std::uint64_t page : pages) {
      files.push_back(TRY(render_page(page)));
      total += files.back().size();
      if (total > limits_.max_output_bytes) return fail(raster_output_exceeded);
    }
    TRY(check_output_room(total));

    for (std::size_t i = 0; i < pages.size(); ++i) {
      const std::string name = page_file_name(options_, pages[i], page_count());
      // Files written before the failing one stay in place, and the progress gathered so far is
      // put before the message.
      if (!write_file(name, files[i]))
        return fail("{}Could not write image to {}; exiting\n", progress_, name);
      note_progress(pages[i], name);
    }
    return succeed();
  }

  Result<std::string> postscript_header(std::span<const std::uint64_t> pages) const {
    // The box comes from the first selected page, or from page 1 when none is selected. A positive
    // crop size replaces its side; otherwise the side is rounded and made positive, so 595.28
    // becomes 595 and -612 becomes 612.
    const pdf::PageSize size = displayed_page_size(input().model(), pages.empty() ? 1 : pages.front());
    const double width =
        options_.page.crop_width > 0 ? options_.page.crop_width : std::abs(std::round(size.width));
    const double height =
        options_.page.crop_height > 0 ? options_.page.crop_height : std::abs(std::round(size.height));
    if (!std::isfinite(width) || !std::isfinite(height)) return fail(postscript_output_exceeded);
    return fmt::format(
        "%!PS-Adobe-3.0{}\n%%Creator: @vexa-code/pdf-ast (vexapage 1.0.0)\n%%BoundingBox: 0 0 {} "
        "{}\n%%Pages: {}\n"
        "%%EndComments\n",
        format() == PageFormat::eps ? " EPSF-3.0" : "", number_text(width), number_text(height),
        pages.size());
  }

  Result<CommandOutput> render_postscript(std::span<const std::uint64_t> pages) {
    // Keeps room for the trailer, which is added after the bounded part is finished. The
    // subtraction stops at zero when the limit is smaller than the trailer.
    BoundedBuffer body(saturating_sub(limits_.max_output_bytes, postscript_trailer.size()),
                       postscript_output_exceeded);
    TRY(body.append(TRY(postscript_header(pages))));
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const Bytes page = TRY(render_page(pages[i]));
      // Numbers the pages by their place in the output: document pages 3 and 5 become 1 and 2.
      TRY(body.append(fmt::format("%%Page: {0} {0}\n", i + 1)));
      TRY(body.append(page));
    }
    Bytes document = std::move(body).take();
    append(document, postscript_trailer);
    return deliver(document);
  }

  Result<CommandOutput> copy_pages() {
    const auto pdf = input().pdf();
    // A page-text document cannot be copied and fails with the reason why it is no PDF.
    const Status opened = pdf ? read_document_info(**pdf) : fail(pdf.error());
    if (!opened) return error_output(options_.quiet ? "" : opened.error().message);
    RenderDocument& source = **pdf;
    const Result<Bytes> copy =
        pdf::copy_pages_to_pdf({source.document, source.pages, source.catalog, source.info},
                               {options_.first_page - 1, last_page_, options_.odd_only, options_.even_only},
                               {.crop = crop_area(), .output_byte_limit = limits_.max_output_bytes});
    if (copy) return deliver(*copy);
    cause_ = copy.error().message;
    return fail("PDF output byte limit or invalid object graph\n");
  }

  // Nothing when no crop option was given, which differs from a crop of zeros. Negative values are
  // raised to 0.
  std::optional<pdf::CropArea> crop_area() const {
    if (!options_.crop_given) return std::nullopt;
    const pdf::PageOutputOptions& page = options_.page;
    return pdf::CropArea{std::max(0.0, page.crop_x), std::max(0.0, page.crop_y),
                         std::max(0.0, page.crop_width), std::max(0.0, page.crop_height)};
  }

  // Sends the one file that holds all pages to where it belongs.
  Result<CommandOutput> deliver(ByteView document) {
    // Checked for a file as well as for standard output, and before a file is touched.
    TRY(check_output_room(document.size()));
    const std::string name = document_file_name(options_);
    if (name == standard_stream) return context_.finish_command_output(document);
    if (!write_file(name, document)) {
      return error_output(fmt::format("Error opening output file {}\n", name), ExitStatus::output_file_error);
    }
    return context_.finish_command_output({});
  }

  RenderOptions options_;
  vfs::FileSystem& file_system_;
  ExecutionBudget& budget_;
  const ShellLimits& limits_;
  RenderSession& session_;
  CommandContext context_;
  std::uint64_t last_page_ = 0;
  std::string progress_;
  std::string cause_;
};

}  // namespace

CommandOutput run_render_command(std::span<const std::string> arguments, vfs::FileSystem& file_system,
                                 ExecutionBudget& budget, RenderSession& session) {
  auto parsed = parse_render_options(arguments);
  // Help, version and usage errors are complete outputs already, so no file is read for them.
  if (auto* const finished = std::get_if<CommandOutput>(&parsed)) return std::move(*finished);
  return RenderRun(std::get<RenderOptions>(std::move(parsed)), file_system, budget, session).run();
}

CommandOutput run_render_command(std::span<const std::string> arguments, vfs::FileSystem& file_system,
                                 ExecutionBudget& budget) {
  // The session ends with this call, so nothing is kept for a later run.
  RenderSession session;
  return run_render_command(arguments, file_system, budget, session);
}

}  // namespace vexa::commands
