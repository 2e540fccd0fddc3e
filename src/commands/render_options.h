// The command line of the render command.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "commands/command_output.h"
#include "pdf/paint/page_output_options.h"

namespace vexa::commands {

struct RenderOptions {
  std::string input = "-";
  std::optional<std::string> output_root;
  std::string password;

  pdf::PageOutputOptions page;  // Its byte limit comes from the budget, not from here.
  bool copy_pages = false;      // Write one PDF file, whatever `page.format` says.
  bool crop_given = false;

  // Counted from 1.
  std::uint64_t first_page = 1;
  std::uint64_t last_page = unlimited;
  bool odd_only = false;
  bool even_only = false;

  // As given; a page-text stub tells an absent value from 0.
  std::optional<std::int64_t> scale_to;
  std::optional<std::int64_t> scale_to_x;
  std::optional<std::int64_t> scale_to_y;

  bool single_file = false;
  bool force_page_number = false;
  std::optional<std::uint64_t> page_number_base;
  std::string separator = "-";

  bool progress = false;
  bool quiet = false;
};

// The options, or the command's whole result when the arguments ask for help or the version, or are wrong.
std::variant<RenderOptions, CommandOutput> parse_render_options(std::span<const std::string> arguments);

}  // namespace vexa::commands
