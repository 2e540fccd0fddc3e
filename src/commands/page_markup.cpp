/*
 * Extracts readable text and link targets from HTML-like source by scanning strings, without
 * building a tree. For the text, whole elements go first, then tags, then entities are decoded,
 * and last the lines are trimmed. The links are taken from the untouched source, so they may come
 * from parts that the text leaves out, and their entities stay encoded.
 */
#include "commands/page_markup.h"

#include "base/text.h"

namespace vexa::commands {
namespace {

constexpr std::pair<std::string_view, std::string_view> entities[] = {
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}};

// Also removes an element whose opening is only formed by the removal of another.
std::string remove_elements(std::string_view text, std::string_view opening, std::string_view closing) {
  // Text moves over one character at a time, so the opening is always matched against the end of
  // what has been kept.
  std::string kept;
  while (!text.empty()) {
    kept.push_back(text.front());
    text.remove_prefix(1);
    if (!kept.ends_with(opening)) continue;
    const std::size_t end = text.find(closing);
    // Without a closing, the opening and all that follows it stay in the text.
    if (end == std::string_view::npos) break;
    kept.resize(kept.size() - opening.size());
    text.remove_prefix(end + closing.size());
  }
  return kept.append(text);
}

// Takes the tag without its brackets and looks only at its first word, so attributes do not
// matter: `P class="x"` counts as a block tag.
bool is_block_tag(std::string_view tag) {
  const std::vector<std::string_view> words = split_white_space(tag);
  return !words.empty() &&
         is_one_of(to_ascii_lower(words.front()), {"p", "/p", "br", "br/", "div", "/div", "li", "/li", "tr",
                                                   "/tr", "h1", "h2", "h3", "/h1", "/h2", "/h3"});
}

std::string strip_tags(std::string_view text) {
  std::string output;
  std::string tag;
  bool in_tag = false;
  bool ends_line = false;  // Of the last tag; a stray ">" repeats it.
  for (const char c : text) {
    if (c == '<') {
      // A "<" inside a tag starts the tag afresh. Text after a "<" that is never closed is
      // collected here and dropped.
      tag.clear();
      in_tag = true;
    } else if (c == '>') {
      if (std::exchange(in_tag, false)) ends_line = is_block_tag(tag);
      // Adjacent block tags such as "</p><p>" yield a single line end.
      if (ends_line && !output.ends_with('\n')) output.push_back('\n');
    } else {
      (in_tag ? tag : output).push_back(c);
    }
  }
  return output;
}

}  // namespace

std::string markup_text(std::string_view source) {
  std::string plain =
      strip_tags(remove_elements(remove_elements(source, "<head", "</head>"), "<style", "</style>"));
  // Must follow strip_tags: "&lt;b&gt;" is to appear as the text <b>, and would be removed as a
  // tag if decoded earlier.
  for (const auto& [entity, character] : entities) plain = replace_all(plain, entity, character);

  std::string text;
  for (const std::string_view untrimmed : split_lines(plain)) {
    const std::string_view line = trim(untrimmed);
    if (line.empty() || line.starts_with("%PDF-")) continue;
    if (!text.empty()) text.push_back('\n');
    text.append(line);
  }
  return text;
}

std::vector<std::string> markup_links(std::string_view source) {
  constexpr std::string_view attribute = "href=";
  std::vector<std::string> links;
  for (std::size_t at = source.find(attribute); at != std::string_view::npos; at = source.find(attribute)) {
    // The source shrinks with every match, even when the value is unquoted or its quote never
    // closes, so the loop ends.
    source.remove_prefix(at + attribute.size());
    if (!source.starts_with('"') && !source.starts_with('\'')) continue;
    if (const auto quoted = split_once(source.substr(1), source.front())) {
      links.emplace_back(quoted->first);
      source = quoted->second;
    }
  }
  return links;
}

}  // namespace vexa::commands
