// The HTML-like pages of a page-text document.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexa::commands {

// The trimmed lines that are not empty, without heads, styles and tags. Block tags end a line.
std::string markup_text(std::string_view source);

// Every quoted href value, exactly as written.
std::vector<std::string> markup_links(std::string_view source);

}  // namespace vexa::commands
