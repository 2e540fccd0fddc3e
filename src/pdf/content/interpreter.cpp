/*
 * Walks parsed content one operator at a time and turns it into operations for the device. A
 * ContentRun owns its copy of the graphics state and a stack of saved ones, and execute() decides
 * whether an operator goes to the device as it stands, is rewritten first or is dropped. Forms and
 * glyph procedures come back in through run_group, which opens a group in a new resource scope and
 * starts another ContentRun, so nested content cannot disturb its caller's state or saves. A
 * failure returns at once through TRY and leaves open saves and groups unclosed.
 */
#include "pdf/content/interpreter.h"

#include "base/text.h"
#include "pdf/content/color_operators.h"
#include "pdf/content/ext_gstate.h"
#include "pdf/content/operands.h"
#include "pdf/content/text_operators.h"

namespace vexa::pdf {
namespace {

// Counted for one run, as a form starts with an empty stack of its own. The 257th nested q fails.
constexpr std::size_t max_saved_states = 256;

bool begins_glyph(const ParsedContent& content) {
  return !content.operators.empty() && is_one_of(content.operators.front().name, {"d0", "d1"});
}

// One pass over one content stream.
class ContentRun {
 public:
  // Members are initialised in the order of their declaration, which matters here: strict_ asks
  // scopes_, and text_ is given state_. Because strict_ asks about any enclosing scope, it also
  // holds in a form that a glyph procedure paints.
  ContentRun(PaintContext& context, GraphicsState state)
      : context_(context),
        scopes_(context.scopes()),
        state_(std::move(state)),
        text_(context, state_),
        strict_(scopes_.any_is_glyph_procedure()) {}

  Status run(const ParsedContent& content) {
    for (const ContentOperator& op : content.operators) {
      TRY(context_.document().budget().poll());
      // Comes before execute(), so a refused operator does not reach the device.
      if (strict_) TRY(check_strictly(op));
      TRY(execute(op));
    }
    // A save left open would keep its clip over whatever is painted after this content.
    while (!saved_.empty()) TRY(restore({}));
    return {};
  }

 private:
  Status check_strictly(const ContentOperator& op) const {
    // d0 and d1 may stand in the procedure itself but not in a form that it paints, hence the
    // question about the innermost scope.
    if (!validate_operator_operands(op.name, op.operands, scopes_.innermost_is_glyph_procedure())) {
      return fail("invalid operator in a glyph procedure");
    }
    // Operand 0 exists, since the check above has made sure of two operands for Tf and one for Do.
    if ((op.name == "Tf" && find(&PageResources::fonts, op.operands[0]) == nullptr) ||
        (op.name == "Do" && find(&PageResources::xobjects, op.operands[0]) == nullptr)) {
      return fail("unknown resource in a glyph procedure");
    }
    return {};
  }

  Status execute(const ContentOperator& op) {
    const std::string_view name = op.name;
    // Colours, Q and BDC are handled before pass_on because the device must not simply get them as
    // written: colours are rewritten, a Q may be dropped, and a BDC may have its properties filled
    // in.
    if (is_color_operator(name)) return run_color_operator(context_, state_, name, op.operands);
    if (name == "Q") return restore(op.operands);
    if (name == "BDC") return begin_marked_content(op.operands);

    // The device gets the operator with the transform from before it takes effect, so a cm arrives
    // with the old ctm.
    TRY(pass_on(name, op.operands));
    if (is_text_operator(name)) return text_.run(name, op.operands);
    if (name == "q") return save();
    if (name == "gs") return apply_ext_gstate(context_, state_, TRY(only_name(op.operands)));
    if (name == "sh") return paint_shading(TRY(only_name(op.operands)));
    if (name == "Do" && !op.operands.empty()) return paint_xobject(op.operands.back());
    if (name == "BI") return draw_image(InlineImageSource{&op.image->dictionary, op.image->data});
    // The operand's matrix applies first and the old one after it: under a ctm that doubles, 1 0 0
    // 1 10 0 cm sends x = 0 to 10 and then to 20.
    if (name == "cm") state_.ctm = concat_matrix(TRY(leading_matrix(op.operands)), state_.ctm);
    // Set in this run's state, so a form painted from here inherits the lock with its copy.
    if (name == "d1" && strict_) state_.color_locked = true;
    return {};
  }

  template <typename Value>
  const Value* find(ResourceMap<Value> PageResources::*category, const PdfObject& operand) const {
    const auto name = operand.as_name();
    return name ? scopes_.find(category, *name) : nullptr;
  }

  Status pass_on(std::string_view name, Operands operands) {
    return context_.paint(Operator{name, operands, state_.ctm});
  }

  Status save() {
    if (saved_.size() == max_saved_states) return fail("too many saved graphics states");
    saved_.push_back(state_);
    return {};
  }

  // A Q without its q must not reach the device, where it would undo the save around the whole page.
  Status restore(Operands operands) {
    if (saved_.empty()) return {};
    // Sent before state_ changes back, so this Q still carries the inner ctm.
    TRY(pass_on("Q", operands));
    state_ = std::move(saved_.back());
    saved_.pop_back();
    return {};
  }

  // Takes a copy of the operands, because the parsed content is kept and may run again under other
  // resources, where the same name can mean another dictionary.
  Status begin_marked_content(Array operands) {
    if (operands.size() >= 2) {
      if (const PdfObject* properties = find(&PageResources::properties, operands[1])) {
        TRY(context_.document().budget().poll(object_byte_size(*properties)));
        operands[1] = TRY(context_.document().resolve_reference(*properties));
      }
    }
    return pass_on("BDC", operands);
  }

  Status paint_shading(std::string_view name) {
    const PdfObject* shading = TRY(required(scopes_.find(&PageResources::shadings, name), "unknown shading"));
    return context_.paint(PaintShading{*shading, state_.ctm, scopes_.color_spaces()});
  }

  Status paint_xobject(const PdfObject& operand) {
    const ObjectId* const id = find(&PageResources::xobjects, operand);
    // Outside glyph procedures, an operand that names no known XObject is skipped without an
    // error.
    if (id == nullptr) return {};
    return TRY(context_.is_form(*id)) ? run_form_xobject(context_, *id, state_) : draw_image(*id);
  }

  Status draw_image(const ImageSource& source) {
    return context_.paint(DrawImage{source, state_.ctm, scopes_.color_spaces()});
  }

  PaintContext& context_;
  const ResourceScopes& scopes_;
  GraphicsState state_;
  std::vector<GraphicsState> saved_;
  TextOperators text_;
  bool strict_;
};

// Parsed content is kept, so the step that is charged here is what bounds forms that paint each other twice.
Status run_group(PaintContext& context, const ResourceScope& scope, const BeginGroup& group,
                 const ParsedContent& content, GraphicsState state) {
  TRY(context.document().budget().charge_working_memory());
  // The group's matrix already includes the caller's ctm, so it replaces the ctm and is not
  // combined with it again.
  state.ctm = group.matrix;
  return context.scopes().within(scope, [&]() -> Status {
    TRY(context.paint(group));
    TRY(interpret_page_content(context, content, std::move(state)));
    return context.paint(EndGroup{});
  });
}

}  // namespace

Status interpret_page_content(PaintContext& context, const ParsedContent& content, GraphicsState state) {
  return ContentRun(context, std::move(state)).run(content);
}

Status run_form_xobject(PaintContext& context, ObjectId id, GraphicsState state,
                        const SoftMaskParams& soft_mask) {
  // Refers into the context's cache, whose entries stay in place while this form's content loads
  // others.
  const FormXObject& form = *TRY(context.form(id));
  if (soft_mask.kind != SoftMaskKind::none && !form.group) return fail("soft mask without a group");
  const BeginGroup group{.bbox = form.bbox,
                         .group = form.group ? &*form.group : nullptr,
                         .soft_mask = soft_mask,
                         .matrix = concat_matrix(form.matrix, state.ctm)};
  return run_group(context, {.resources = &form.resources, .owner_form = id}, group, form.content,
                   std::move(state));
}

Status run_glyph_procedure(PaintContext& context, std::uint16_t code, const Matrix& glyph_matrix,
                           GraphicsState state) {
  // The font must be set and be a Type 3 font; neither is tested here.
  const Type3Font& font = *state.font->type3();
  const auto procedure = font.char_procs.find(code);
  // A code without a procedure is an empty glyph, not an error.
  if (procedure == font.char_procs.end()) return {};

  const ParsedContent& content = *TRY(context.glyph_procedure(procedure->second));
  if (!begins_glyph(content)) return fail("glyph procedure without d0 or d1");
  const BeginGroup group{.matrix = concat_matrix(font.font_matrix, glyph_matrix)};
  // The product can overflow even when both factors are finite.
  if (!group.matrix.is_finite()) return fail("glyph matrix is not finite");
  const PageResources* const resources = TRY(context.glyph_resources(state.font));
  return run_group(context,
                   {.resources = resources, .owner_form = procedure->second, .in_glyph_procedure = true},
                   group, content, std::move(state));
}

}  // namespace vexa::pdf
