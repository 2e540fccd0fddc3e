/*
 * Paints a page's content and then its annotations through one PaintContext, so both share its
 * caches and the page's resource scope.
 */
#include "pdf/content/page_painter.h"

#include "pdf/content/annotations.h"
#include "pdf/content/interpreter.h"
#include "pdf/reader/content_streams.h"

namespace vexa::pdf {
namespace {

Status paint_content(PaintContext& context, const PdfObject& page) {
  PdfDocument& document = context.document();
  const ParsedContent content = TRY(parse_content(TRY(load_page_content(document, page)), document.budget()));
  // This pair goes straight to the device and is not on the interpreter's stack, where a surplus Q
  // is dropped. The page's content therefore cannot undo it, and its clip ends before the
  // annotations.
  TRY(context.paint(Operator{.name = "q"}));
  TRY(interpret_page_content(context, content, GraphicsState{}));
  return context.paint(Operator{.name = "Q"});
}

}  // namespace

Status paint_page(PdfDocument& document, FontCache& fonts, const PageContent& content, PaintDevice& device) {
  PaintContext context(document, fonts, device);
  // Declared outside the scope, which holds a pointer to it.
  PageResources resources;
  if (content.resources != nullptr) resources = TRY(context.load_resources(*content.resources));
  TRY(context.scopes().within({.resources = &resources}, [&]() -> Status {
    TRY(paint_content(context, content.page));
    return content.with_annotations ? paint_annotations(context, content.page) : Status{};
  }));
  // Some readers take what they cannot load as absent, which must not pass for a finished page.
  return document.check_limits();
}

}  // namespace vexa::pdf
