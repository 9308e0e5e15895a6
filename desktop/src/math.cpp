/*
 * Checks and lays out math formulas given as JSON trees in which each node is an array whose first
 * element is a string tag. check_node validates a tree's shape recursively. layout_formula
 * dispatches on the tag to the row, fraction, root, script, big-operator, accent, delimiter and
 * matrix layouts, each returning a FormulaBox with a width, a height above the baseline, a depth
 * below it, and drawing items placed relative to the box's baseline origin, with y growing
 * downward. Children are laid out first and then moved into their parent by place_box.
 * paint_formula offsets the finished items by an origin and hands them to a FormulaPainter;
 * DrawListPainter forwards them to an ImGui draw list.
 */
#include "math.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "fonts.hpp"
#include "qz/runtime/utf8.hpp"

namespace velqor {

using qz::Json;

namespace {

// ---- small helpers over JSON nodes ----

bool starts_with_tag(const Json& v) {
  // A node is a non-empty array whose first element is a string. Nulls, numbers and empty arrays
  // are not nodes, and layout_formula turns them into an empty box.
  return v.is_array() && !v.items().empty() && v.items()[0].is_string();
}

// Precondition: node has passed starts_with_tag.
std::string_view tag_of(const Json& node) { return node.items()[0].text(); }

// Counts the arguments after the tag. It is only called on arrays that passed starts_with_tag, so
// the subtraction cannot start from an empty array.
size_t argc_of(const Json& node) { return node.items().size() - 1; }

// Argument i (from 1), or nullptr.
const Json* arg(const Json& node, size_t i) {
  // Index 0 holds the tag, so argument 1 is the first real argument. An index past the end gives
  // nullptr rather than an access outside the array.
  return i < node.items().size() ? &node.items()[i] : nullptr;
}

// A text argument; anything else counts as the empty text.
std::string_view arg_text(const Json& node, size_t i) {
  const Json* a = arg(node, i);
  return a && a->is_string() ? std::string_view(a->text()) : std::string_view();
}

// utf8_next returns one code point and advances i, so the loop ends once the whole string has been
// consumed.
std::u32string decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) out += qz::utf8_next(s, i);
  return out;
}

bool contains(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

// Maxima skip candidates that are not numbers.
float max_of(std::initializer_list<float> xs) {
  // fmax returns the other operand when one is NaN, so passing NaN for an absent script removes it
  // from the comparison. For example, max_of({0.42f*s, NAN}) is 0.42f*s. If every entry is NaN,
  // the result stays NaN.
  float m = NAN;
  for (float x : xs) m = std::fmax(m, x);
  return m;
}

// ---- reader ----

std::optional<std::string> check_node(const Json& v);

// Errors for a text argument of the wrong type read "tag: text", for example "a: text".
std::optional<std::string> text_error(std::string_view tag) { return std::string(tag) + ": text"; }

std::optional<std::string> check_node_or_null(const Json& v) {
  return v.is_null() ? std::nullopt : check_node(v);
}

// Returns nullopt for a well-formed tree, or else the first error met in depth-first order. For
// example, ["f", ["i","x"], ["n","2"]] passes, while ["f", ["i","x"]] gives "unknown node f with 1
// arguments".
std::optional<std::string> check_node(const Json& v) {
  if (!starts_with_tag(v)) return "not a node: " + v.dump();
  const std::string& tag = v.items()[0].text();
  const size_t argc = argc_of(v);
  auto unknown = [&]() -> std::optional<std::string> {
    return "unknown node " + tag + " with " + std::to_string(argc) + " arguments";
  };
  // a1 is null when the node has no arguments. Every case below that dereferences it first tests
  // argc or tests a1 itself.
  const Json* a1 = arg(v, 1);
  // The only tag longer than one character: a base with a subscript and a superscript.
  if (tag == "^_") {
    if (argc != 3) return unknown();
    for (size_t i = 1; i <= 3; ++i)
      if (auto e = check_node(*arg(v, i))) return e;
    return std::nullopt;
  }
  if (tag.size() != 1) return unknown();
  switch (tag[0]) {
    // Leaf tags only need a string first argument; further arguments are not inspected.
    case 'i': case 'k': case 'n': case 'o': case 'p': case 'r': case 't':
      if (!a1 || !a1->is_string()) return text_error(tag);
      return std::nullopt;
    case 's':
      // A space must have a finite numeric width in ems.
      if (!a1 || !a1->is_number() || !std::isfinite(a1->as_double())) return "s: em";
      return std::nullopt;
    case 'g':
      if (!a1 || !a1->is_array()) return "g: row";
      for (const Json& item : a1->items())
        if (auto e = check_node(item)) return e;
      return std::nullopt;
    case '^': case '_':
      if (argc != 2) return unknown();
      for (size_t i = 1; i <= 2; ++i)
        if (auto e = check_node(*arg(v, i))) return e;
      return std::nullopt;
    case 'f':
      // At least two parts are required. A third argument, the rule flag read by layout_formula,
      // is allowed but not checked.
      if (argc < 2) return unknown();
      for (size_t i = 1; i <= 2; ++i)
        if (auto e = check_node(*arg(v, i))) return e;
      return std::nullopt;
    case 'q':
      // The radicand is required; a second argument, the index, is optional.
      if (argc < 1) return unknown();
      if (auto e = check_node(*a1)) return e;
      if (argc >= 2) return check_node(*arg(v, 2));
      return std::nullopt;
    case 'a':
      if (argc != 2) return unknown();
      if (!a1->is_string()) return text_error(tag);
      return check_node(*arg(v, 2));
    case 'd':
      if (argc != 3) return unknown();
      if (!a1->is_string() || !arg(v, 2)->is_string()) return text_error(tag);
      return check_node(*arg(v, 3));
    // A big operator's symbol text comes first. Its lower and upper limits may be JSON null,
    // meaning absent, but both slots must be present.
    case 'L':
      if (argc != 3) return unknown();
      if (!a1->is_string()) return text_error(tag);
      if (auto e = check_node_or_null(*arg(v, 2))) return e;
      return check_node_or_null(*arg(v, 3));
    // The first argument must be an array of rows, each an array of nodes, followed by the open
    // and close fence texts. A fourth argument, the alignment, is not checked.
    case 'm':
      if (argc < 3) return unknown();
      if (!a1->is_array()) return "m: rows";
      for (const Json& row : a1->items()) {
        if (!row.is_array()) return "m: row";
        for (const Json& cell : row.items())
          if (auto e = check_node(cell)) return e;
      }
      if (!arg(v, 2)->is_string() || !arg(v, 3)->is_string()) return text_error(tag);
      return std::nullopt;
    default:
      return unknown();
  }
}

// ---- text runs ----

// Characters that reach the height of a capital, and those that descend below the baseline.
const std::u32string& tall_chars() {
  // layout_text gives a run 0.74em of height if it holds any of these characters, an uppercase
  // letter or a digit, and 0.54em otherwise. Brackets are in both sets, so they also get the deep
  // 0.22em depth.
  static const std::u32string s = decode("bdfhklt()[]{}|/∑∏∫√‖⌊⌋⌈⌉ℓ∂");
  return s;
}
const std::u32string& deep_chars() {
  static const std::u32string s = decode("gjpqyβγζημξρφχψ()[]{}|/,;∫⌊⌋");
  return s;
}

// Scripts shrink to 71% but never below half the base size, so nesting stops shrinking. With base
// 20: 20 gives 14.2, then 10.08, then max(7.16, 10) = 10.
float script_size(FormulaStyle st) { return std::fmax(0.71f * st.size, 0.5f * st.base_size); }

// Scripts are never set in display style.
FormulaStyle script_style(FormulaStyle st) { return {script_size(st), st.base_size, false}; }

// Upright text in the serif "math" family, in the formula ink.
FormulaBox math_glyph(const FormulaContext& ctx, std::string_view text, float size) {
  return layout_text(ctx.fonts, text, "math", size, ctx.ink);
}

// ---- rows ----

bool is_ord(std::string_view kind) {
  // Row kinds that count as ordinary terms. A function word gets 0.2em of space when it is next to
  // one of these, as in "2 sin" or "sin x".
  static constexpr std::string_view ord[] = {"close", "^_", "^", "_", "a", "d",
                                             "f",     "g",  "i", "k", "n", "q"};
  return std::find(std::begin(ord), std::end(ord), kind) != std::end(ord);
}

// Upright brackets are classed as "open" or "close"; every other item's kind is its tag.
// layout_row keeps the previous item's kind to choose operator and word spacing.
std::string_view row_kind(const Json& item) {
  std::string_view tag = tag_of(item);
  if (tag == "r") {
    std::string_view t = arg_text(item, 1);
    if (t == "(" || t == "[" || t == "{") return "open";
    if (t == ")" || t == "]" || t == "}") return "close";
  }
  return tag;
}

// A function name such as sin or log: two or more letters set upright.
bool is_word(const Json& item) {
  // Only "r" nodes of two or more code points, all ICU Alphabetic, count as words. A single
  // upright letter does not.
  if (tag_of(item) != "r") return false;
  std::u32string t = decode(arg_text(item, 1));
  return t.size() >= 2 && std::all_of(t.begin(), t.end(), [](char32_t c) {
           return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
         });
}

// ---- primes ----

bool is_prime_node(const Json& v) {
  // Primes are upright "r" nodes holding a single, double or triple prime.
  if (!starts_with_tag(v) || tag_of(v) != "r") return false;
  std::string_view t = arg_text(v, 1);
  return t == "′" || t == "″" || t == "‴";
}

// Integral signs get larger scale factors, and their limits always go to the side.
bool is_integral(std::string_view op) {
  return op == "∫" || op == "∬" || op == "∭" || op == "∮" || op == "∯";
}

}  // namespace

// Exactly one code point from this set counts as binary. A longer text, or any other operator such
// as "=", gets the wider 0.28em relation spacing in layout_row.
bool is_binary_operator(std::string_view text) {
  static const std::u32string bin = decode("+−·×÷±∓∩∪∖∧∨⊕⊗⊙∘∗∙⊔");
  std::u32string t = decode(text);
  return t.size() == 1 && contains(bin, t[0]);
}

// A public entry to the validator; nullopt means the tree is usable.
std::optional<std::string> read_formula_node(const Json& value) { return check_node(value); }

// Builds ["g", [nodes…]]. layout_scripts uses it to rewrap what follows a prime in a superscript
// group.
FormulaNode group_node(std::vector<FormulaNode> nodes) {
  return Json::array({Json::string("g"), Json::array(std::move(nodes))});
}

// Width comes from the toolkit's measurement at the scaled draw size. Height and depth come from
// character classes rather than font metrics, so runs of similar letters line up.
FormulaBox layout_text(const ImFontAtlas& fonts, std::string_view text, std::string_view family,
                       float size, ImU32 colour) {
  auto line = std::make_shared<TextLine>();
  line->text = std::string(text);
  line->colour = colour;
  line->font = font_family(fonts, family);
  // Baseline used when there is no font or the text is empty; a measured run replaces it with the
  // font's ascent.
  line->baseline = 0.93f * size;
  if (line->font) {
    line->draw_size = font_draw_size(*line->font, size);
    if (!text.empty()) {
      // A maximum width of FLT_MAX and a wrap width of 0 measure the text as one unwrapped line.
      ImVec2 extent = line->font->CalcTextSizeA(line->draw_size, FLT_MAX, 0.0f, text.data(),
                                                text.data() + text.size());
      line->width = extent.x;
      // Ascent is in units of the font's own FontSize, so it is rescaled to the draw size.
      line->baseline = line->font->Ascent * line->draw_size / line->font->FontSize;
    }
  }
  std::u32string chars = decode(text);
  bool tall = false, deep = false;
  for (char32_t c : chars) {
    tall = tall || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE) ||
           (c >= U'0' && c <= U'9') || contains(tall_chars(), c);
    deep = deep || contains(deep_chars(), c);
  }
  FormulaBox box;
  box.width = line->width;
  // For example, "x" gets height 0.54s and depth 0.02s, "y" gets 0.54s and 0.22s, and "2" gets
  // 0.74s and 0.02s.
  box.height = (tall ? 0.74f : 0.54f) * size;
  box.depth = (deep ? 0.22f : 0.02f) * size;
  // The run's top-left corner sits one baseline above the box origin, which puts the text baseline
  // at y = 0.
  ImVec2 corner(0.0f, -line->baseline);
  box.items.emplace_back(TextRun{std::move(line), corner});
  return box;
}

// Moves every item of child by (dx, dy) into parent and grows parent's height and depth to cover
// it. Width is left alone; callers set it. For example, a child of height 10 raised by dy = -5
// makes parent's height at least 15.
void place_box(FormulaBox& parent, FormulaBox&& child, float dx, float dy) {
  parent.height = std::fmax(parent.height, child.height - dy);
  parent.depth = std::fmax(parent.depth, child.depth + dy);
  const ImVec2 d(dx, dy);
  auto shift = [&](ImVec2& p) { p = ImVec2(p.x + dx, p.y + dy); };
  // Items are moved out of the child, so the caller must not use the child afterwards.
  for (FormulaItem& item : child.items) {
    std::visit(
        [&](auto& it) {
          using T = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<T, TextRun>) {
            shift(it.corner);
          } else if constexpr (std::is_same_v<T, Rule>) {
            it.x0 += d.x, it.x1 += d.x, it.y0 += d.y, it.y1 += d.y;
          } else if constexpr (std::is_same_v<T, Polyline>) {
            for (ImVec2& p : it.points) shift(p);
          } else {
            // Every remaining item kind, which paint_formula shows to be Dot and Ring, is moved by
            // its centre.
            shift(it.centre);
          }
        },
        item);
    parent.items.push_back(std::move(item));
  }
}

// Works on unchecked trees as well: a missing argument, an unknown tag or a malformed node gives
// an empty zero-size box instead of failing.
FormulaBox layout_formula(const FormulaContext& ctx, const Json& node, FormulaStyle st) {
  if (!starts_with_tag(node)) return {};
  const std::string_view tag = tag_of(node);
  const float s = st.size;
  if (tag == "i") {
    std::string_view t = arg_text(node, 1);
    FormulaBox box = layout_text(ctx.fonts, t, "math-it", s, ctx.ink);
    // Remembers a one-character italic so that accents and scripts can shift right to follow its
    // slant.
    box.single_italic = decode(t).size() == 1;
    return box;
  }
  if (tag == "k") return layout_text(ctx.fonts, arg_text(node, 1), "math-bf", s, ctx.ink);
  if (tag == "n" || tag == "o" || tag == "p" || tag == "r") return math_glyph(ctx, arg_text(node, 1), s);
  // Prose text inside a formula is set slightly smaller and in the prose colour rather than the
  // formula ink.
  if (tag == "t") return layout_text(ctx.fonts, arg_text(node, 1), "prose", 0.94f * s, ctx.prose_ink);
  if (tag == "s") {
    const Json* a = arg(node, 1);
    double x = a && a->is_number() ? a->as_double() : 0.0;
    FormulaBox box;
    // A space's width is its em count times the current size. A missing or non-finite value gives
    // zero width.
    box.width = std::isfinite(x) ? static_cast<float>(x) * s : 0.0f;
    return box;
  }
  if (tag == "g") {
    const Json* a = arg(node, 1);
    if (!a || !a->is_array()) return {};
    return layout_row(ctx, a->items(), st);
  }
  if (tag == "^" || tag == "_" || tag == "^_") {
    // Checks the argument count before dereferencing, because arg() is only null past the end.
    if (argc_of(node) < (tag == "^_" ? 3u : 2u)) return {};
    const Json& base = *arg(node, 1);
    if (tag == "^") return layout_scripts(ctx, base, nullptr, arg(node, 2), st);
    if (tag == "_") return layout_scripts(ctx, base, arg(node, 2), nullptr, st);
    return layout_scripts(ctx, base, arg(node, 2), arg(node, 3), st);
  }
  if (tag == "f") {
    if (argc_of(node) < 2) return {};
    const Json* flag = arg(node, 3);
    // The fraction bar is drawn unless the third argument is the number 0; if it is absent or
    // anything else, the bar is drawn.
    bool rule = !(flag && flag->is_number() && flag->as_int64() == 0);
    return layout_fraction(ctx, *arg(node, 1), *arg(node, 2), rule, st);
  }
  if (tag == "q") {
    if (argc_of(node) < 1) return {};
    return layout_root(ctx, *arg(node, 1), arg(node, 2), st);
  }
  if (tag == "a") {
    if (argc_of(node) < 2) return {};
    return layout_accent(ctx, arg_text(node, 1), *arg(node, 2), st);
  }
  if (tag == "L") {
    // A JSON null or a missing limit both become nullptr, meaning no limit.
    auto limit = [&](size_t i) {
      const Json* a = arg(node, i);
      return a && !a->is_null() ? a : nullptr;
    };
    return layout_big_operator(ctx, arg_text(node, 1), limit(2), limit(3), st);
  }
  if (tag == "d") {
    if (argc_of(node) < 3) return {};
    FormulaBox body = layout_formula(ctx, *arg(node, 3), st);
    return layout_delimited(ctx.fonts, ctx.ink, arg_text(node, 1), arg_text(node, 2), std::move(body), s);
  }
  if (tag == "m") {
    const Json* align = arg(node, 4);
    // Centred columns unless an alignment text is given.
    std::string_view al = align && align->is_string() ? std::string_view(align->text()) : "c";
    // When the rows argument is missing, this default Json is passed instead. layout_matrix lays
    // out rows only from an array.
    static const Json no_rows;
    const Json* rows = arg(node, 1);
    return layout_matrix(ctx, rows ? *rows : no_rows, arg_text(node, 2), arg_text(node, 3), al, s,
                         st.base_size);
  }
  return {};
}

// Places items side by side on a shared baseline, advancing x by each width plus spacing. Full
// spacing applies at 99% or more of the base size or in display style; smaller, script-level rows
// get 60% of it.
FormulaBox layout_row(const FormulaContext& ctx, std::span<const Json> items, FormulaStyle st) {
  const float s = st.size;
  const bool full = s >= 0.99f * st.base_size || st.display_style;
  FormulaBox row;
  float x = 0;
  std::string_view prev;
  for (size_t i = 0; i < items.size(); ++i) {
    const Json& item = items[i];
    if (!starts_with_tag(item)) continue;
    std::string_view tag = tag_of(item);
    if (tag == "o") {
      std::string_view text = arg_text(item, 1);
      // An operator counts as unary at the start of a row or after an open bracket, an operator,
      // punctuation or a space. At s = 20 with full spacing, "a−b" gets 4.4 on each side of the
      // minus, while a leading "−x" gets none.
      bool unary = prev.empty() || prev == "open" || prev == "o" || prev == "p" || prev == "s";
      float factor = is_binary_operator(text) ? (unary ? 0.0f : 0.22f) : 0.28f;
      float gap = factor * s * (full ? 1.0f : 0.6f);
      x += gap;
      FormulaBox op = math_glyph(ctx, text, s);
      float w = op.width;
      place_box(row, std::move(op), x, 0);
      x += w + gap;
      prev = "o";
      continue;
    }
    bool word = is_word(item);
    // A function word after an ordinary term gets a 0.2em gap before it.
    if (word && is_ord(prev)) x += 0.2f * s;
    FormulaBox box = layout_formula(ctx, item, st);
    float w = box.width;
    place_box(row, std::move(box), x, 0);
    x += w;
    // Punctuation is followed by a fixed 0.17em.
    if (tag == "p") x += 0.17f * s;
    // A function word directly followed by an ordinary node gets 0.2em after it, as in "sin x".
    // The next node is judged by its tag, not by row_kind.
    if (word && i + 1 < items.size() && starts_with_tag(items[i + 1]) && is_ord(tag_of(items[i + 1])))
      x += 0.2f * s;
    prev = row_kind(item);
  }
  // The row's width is the final pen position, trailing gaps included. Height and depth were
  // already gathered by place_box.
  row.width = x;
  return row;
}

// Centres the numerator above and the denominator below the math axis, 0.3s above the baseline.
// Both parts use script size unless the style is display style.
FormulaBox layout_fraction(const FormulaContext& ctx, const Json& numerator, const Json& denominator,
                           bool rule, FormulaStyle st) {
  const float s = st.size;
  const float cs = st.display_style ? s : script_size(st);
  const FormulaStyle part{cs, st.base_size, false};
  FormulaBox n = layout_formula(ctx, numerator, part);
  FormulaBox d = layout_formula(ctx, denominator, part);
  // The bar is at least one pixel thick.
  const float t = std::fmax(0.055f * s, 1.0f);
  const float gap = (st.display_style ? 0.16f : 0.10f) * s;
  const float pad = 0.12f * s;
  const float axis = 0.3f * s;
  const float w = 2 * pad + std::fmax(n.width, d.width);
  FormulaBox box;
  // The numerator's baseline is set so that its depth clears the top of the bar by gap. With s =
  // 20 in display style, t = 1.1, gap = 3.2 and axis = 6, so a numerator of depth 0.4 sits at ny =
  // -10.15.
  const float nx = (w - n.width) / 2, ny = -(axis + t / 2 + gap + n.depth);
  const float dx = (w - d.width) / 2, dy = t / 2 - axis + gap + d.height;
  place_box(box, std::move(n), nx, ny);
  place_box(box, std::move(d), dx, dy);
  // The bar spans the axis ± t/2 and is inset by half the padding at each end.
  if (rule) box.items.emplace_back(Rule{pad / 2, -axis - t / 2, w - pad / 2, -axis + t / 2});
  box.width = w;
  return box;
}

// Draws the radical as one polyline: a short rising tick, a stroke down past the radicand's depth,
// a stroke up to its top, then a bar across the radicand.
FormulaBox layout_root(const FormulaContext& ctx, const Json& radicand, const Json* index,
                       FormulaStyle st) {
  const float s = st.size, b = st.base_size;
  FormulaBox r = layout_formula(ctx, radicand, st);
  const float a = r.height + 0.16f * s;
  const float dp = r.depth + 0.04f * s;
  const float sw = 0.62f * s;
  const float lw = std::fmax(0.06f * s, 1.0f);
  FormulaBox box;
  float kx = 0;
  if (index) {
    const float c = script_size(st);
    // The index goes one script level below script size, still floored at half the base size.
    FormulaBox ix = layout_formula(ctx, *index, {std::fmax(0.71f * c, 0.5f * b), b, false});
    const float iw = ix.width, id = ix.depth;
    // The index is raised above the hook. kx pushes the sign and radicand right only when the
    // index is wider than 0.35 of the sign's width.
    place_box(box, std::move(ix), 0, -(0.1f * s + 0.15f * a + id));
    kx = std::fmax(iw - 0.35f * sw, 0.0f);
  }
  // The points, in order: the tick start, the tick top, the bottom below the radicand, the top of
  // the sign, and the bar's end 0.1s past the radicand.
  box.items.emplace_back(Polyline{{{kx, -0.3f * a},
                                   {kx + 0.18f * sw, -0.4f * a},
                                   {kx + 0.48f * sw, dp},
                                   {kx + sw, -a},
                                   {kx + sw + r.width + 0.1f * s, -a}},
                                  lw});
  const float rw = r.width;
  place_box(box, std::move(r), kx + sw + 0.05f * s, 0);
  // The height includes the bar's thickness above its own top line.
  box.height = std::fmax(box.height, a + lw);
  box.depth = std::fmax(box.depth, dp);
  box.width = kx + sw + rw + 0.16f * s;
  return box;
}

// A big-operator base is passed to layout_big_operator, so its scripts are placed as limits.
FormulaBox layout_scripts(const FormulaContext& ctx, const Json& base, const Json* sub, const Json* sup,
                          FormulaStyle st) {
  const float s = st.size;
  if (starts_with_tag(base) && tag_of(base) == "L")
    return layout_big_operator(ctx, arg_text(base, 1), sub, sup, st);
  FormulaBox b = layout_formula(ctx, base, st);
  bool italic = b.single_italic;

  // A prime attaches to the base; what follows it in a superscript group stays a superscript.
  std::optional<Json> rest;
  const Json* prime = nullptr;
  // A lone prime in the superscript becomes the prime with no superscript. A group starting with a
  // prime keeps the rest as a new group in `rest`, which lives in this frame so that sup can point
  // into it.
  if (sup && is_prime_node(*sup)) {
    prime = sup;
    sup = nullptr;
  } else if (sup && starts_with_tag(*sup) && tag_of(*sup) == "g") {
    const Json* list = arg(*sup, 1);
    if (list && list->is_array() && !list->items().empty() && is_prime_node(list->items()[0])) {
      prime = &list->items()[0];
      if (list->items().size() > 1)
        rest = group_node(std::vector<Json>(list->items().begin() + 1, list->items().end()));
      sup = rest ? &*rest : nullptr;
    }
  }
  if (prime) {
    FormulaBox p = math_glyph(ctx, arg_text(*prime, 1), 0.92f * s);
    // The prime is set at 0.92 size, raised 0.06s, and pushed further right after a single italic
    // letter to clear its slant.
    const float px = b.width + (italic ? 0.17f : 0.04f) * s;
    const float pw = p.width;
    place_box(b, std::move(p), px, -0.06f * s);
    b.width = px + pw;
    b.single_italic = false;
    // With no other scripts, the base and its prime are the result. Otherwise the prime takes the
    // place of italic correction for the superscript.
    if (!sup && !sub) return b;
    italic = false;
  }

  const FormulaStyle ss = script_style(st);
  std::optional<FormulaBox> p, sb;
  if (sup) p = layout_formula(ctx, *sup, ss);
  if (sub) sb = layout_formula(ctx, *sub, ss);
  // u is the superscript's rise. It is at least 0.42s, reaches the base's top minus 0.3s, and
  // keeps the superscript's depth 0.25s clear of the baseline. v is the subscript's drop, chosen
  // in the same way.
  float u = max_of({0.42f * s, b.height - 0.3f * s, p ? p->depth + 0.25f * s : NAN});
  float v = max_of({0.18f * s, b.depth + 0.06f * s, sb ? sb->height - 0.55f * s : NAN});
  if (p && sb) {
    // With both scripts, the subscript is pushed down until the superscript's bottom is at least
    // 0.12s above the subscript's top. At s = 20 with u = 8.4, a superscript depth of 1 and a
    // subscript height of 12, v starts at 5, the gap is 0.4, and v becomes 7.
    v = std::fmax(v, 0.25f * s);
    const float gap = (u - p->depth) - (sb->height - v);
    if (gap < 0.12f * s) v += 0.12f * s - gap;
  }
  const float base_w = b.width;
  // Only the superscript gets the larger italic offset; the subscript always starts 0.02s after
  // the base.
  const float px = base_w + (italic ? 0.06f : 0.02f) * s;
  float extra = 0;
  FormulaBox box = std::move(b);
  if (p) {
    extra = std::fmax(extra, px - base_w + p->width);
    place_box(box, std::move(*p), px, -u);
  }
  if (sb) {
    extra = std::fmax(extra, 0.02f * s + sb->width);
    place_box(box, std::move(*sb), base_w + 0.02f * s, v);
  }
  // The width covers the base, the wider of the two scripts, and a 0.04s trailing space.
  box.width = base_w + extra + 0.04f * s;
  box.single_italic = false;
  return box;
}

// An operator of two or more code points, such as a named limit, is set as text at the current
// size with its limits above and below. A single symbol is enlarged and centred on the math axis,
// and has limits above and below only in display style and only when it is not an integral.
FormulaBox layout_big_operator(const FormulaContext& ctx, std::string_view op, const Json* lower,
                               const Json* upper, FormulaStyle st) {
  const float s = st.size;
  const FormulaStyle ls = script_style(st);
  std::optional<FormulaBox> lo, up;
  if (lower && !lower->is_null()) lo = layout_formula(ctx, *lower, ls);
  if (upper && !upper->is_null()) up = layout_formula(ctx, *upper, ls);

  FormulaBox o;
  bool above_below = true;
  if (decode(op).size() >= 2) {
    o = math_glyph(ctx, op, s);
  } else {
    const bool integral = is_integral(op);
    // Enlargement factors: integrals grow more than other symbols, and display style grows both.
    const float k = st.display_style ? (integral ? 1.75f : 1.45f) : (integral ? 1.25f : 1.1f);
    const float size = s * k;
    // a and e estimate the enlarged glyph's ascent and depth, and dy centres them on the axis. A
    // display sum at s = 20 gives size 29, a = 22.33, e = 7.25 and dy = 1.54, for a height of
    // 20.79 and a depth of 8.79.
    const float a = (integral ? 0.93f : 0.77f) * size;
    const float e = (integral ? 0.26f : 0.25f) * size;
    const float dy = (a - e) / 2 - 0.3f * s;
    FormulaBox sym = math_glyph(ctx, op, size);
    o.width = sym.width;
    place_box(o, std::move(sym), 0, dy);
    o.height = a - dy;
    o.depth = e + dy;
    above_below = !integral && st.display_style;
  }

  FormulaBox box;
  if (above_below) {
    // The block is as wide as the widest of the operator and its limits, and each part is centred
    // in it.
    const float w = max_of({o.width, up ? up->width : NAN, lo ? lo->width : NAN});
    const float oh = o.height, od = o.depth, ow = o.width;
    place_box(box, std::move(o), (w - ow) / 2, 0);
    if (up) {
      const float uw = up->width, ud = up->depth;
      // The upper limit's depth clears the operator's top by 0.12s; the lower limit is placed the
      // same way below.
      place_box(box, std::move(*up), (w - uw) / 2, -(oh + 0.12f * s + ud));
    }
    if (lo) {
      const float lw = lo->width, lh = lo->height;
      place_box(box, std::move(*lo), (w - lw) / 2, od + 0.12f * s + lh);
    }
    box.width = w + 0.1f * s;
    return box;
  }
  // Side limits: an integral's upper limit touches the glyph, and its lower limit is pulled 0.18s
  // left under the slant.
  const bool integral = is_integral(op);
  const float nw = o.width, nh = o.height, nd = o.depth;
  place_box(box, std::move(o), 0, 0);
  float extra = 0;
  if (up) {
    const float m = integral ? 0.0f : 0.04f * s;
    extra = std::fmax(extra, up->width);
    // The upper limit rises to the operator's top minus 0.35s, allowing for at most 0.1s of its
    // own depth.
    const float uy = -(nh - 0.35f * s + std::fmin(up->depth, 0.1f * s));
    place_box(box, std::move(*up), nw + m, uy);
  }
  if (lo) {
    const float n = integral ? 0.18f * s : 0.0f;
    extra = std::fmax(extra, lo->width);
    const float ly = nd - 0.1f * s + 0.5f * lo->height;
    place_box(box, std::move(*lo), nw - n, ly);
  }
  box.width = nw + extra + 0.12f * s;
  return box;
}

// Draws the accent mark above the body as shapes rather than a glyph, with its base line at o
// above the baseline. The names "hat", "bar", "vec", "dot", "ddot" and "ring" have their own
// shapes; any other name gets a wave.
FormulaBox layout_accent(const FormulaContext& ctx, std::string_view name, const Json& body,
                         FormulaStyle st) {
  const float s = st.size;
  FormulaBox b = layout_formula(ctx, body, st);
  const float o = b.height + 0.1f * s;
  const float r = std::fmax(0.05f * s, 1.0f);
  const float t = 0.08f * s;
  // The mark's centre moves right by t over a single italic letter to follow its slant.
  const float u = b.width / 2 + (b.single_italic ? t : 0.0f);
  // The mark's half-width is 45% of the body's width, clamped to [0.18s, 2s]. A body 10 wide at s
  // = 20 gives 4.5, which the clamp reduces to 3.6.
  const float hw = std::clamp(0.45f * b.width, 0.18f * s, 2 * s);
  FormulaBox box;
  box.width = b.width;
  // The height leaves room for the mark above its base line.
  box.height = std::fmax(b.height, o + 0.22f * s);
  box.depth = b.depth;
  box.items = std::move(b.items);
  auto& items = box.items;
  if (name == "hat") {
    items.emplace_back(Polyline{{{u - hw, -o}, {u, -o - 0.16f * s}, {u + hw, -o}}, r});
  } else if (name == "bar") {
    items.emplace_back(Rule{u - hw, -o - r, u + hw, -o});
  } else if (name == "vec") {
    items.emplace_back(Polyline{{{u - hw, -o - t}, {u + hw, -o - t}}, r});
    items.emplace_back(Polyline{{{u + hw - 0.12f * s, -o - 2 * t}, {u + hw, -o - t}, {u + hw - 0.12f * s, -o}}, r});
  } else if (name == "dot") {
    items.emplace_back(Dot{{u, -o - 0.06f * s}, 0.055f * s});
  } else if (name == "ddot") {
    items.emplace_back(Dot{{u - 0.12f * s, -o - 0.06f * s}, 0.055f * s});
    items.emplace_back(Dot{{u + 0.12f * s, -o - 0.06f * s}, 0.055f * s});
  } else if (name == "ring") {
    items.emplace_back(Ring{{u, -o - 0.09f * s}, t, 0.8f * r});
  } else {
    // Any other name becomes one sine period of 13 points with amplitude 0.06s.
    Polyline wave{{}, r};
    for (int i = 0; i <= 12; ++i) {
      const float x = u - hw + 2 * hw * static_cast<float>(i) / 12;
      const float y = -o - t - 0.06f * s * std::sin(2 * std::numbers::pi_v<float> * static_cast<float>(i) / 12);
      wave.points.emplace_back(x, y);
    }
    items.emplace_back(std::move(wave));
  }
  return box;
}

// Uses font glyphs for short bodies. A body taller than 1.15s gets fences from layout_fence that
// reach 0.08s past the body, which is first widened to at least 0.74s above and 0.22s below the
// baseline. An empty side becomes a 0.05s space.
FormulaBox layout_delimited(const ImFontAtlas& fonts, ImU32 ink, std::string_view open,
                            std::string_view close, FormulaBox&& body, float s) {
  const bool tall = body.height + body.depth > 1.15f * s;
  const float h = std::fmax(body.height, 0.74f * s);
  const float d = std::fmax(body.depth, 0.22f * s);
  auto side = [&](std::string_view text) {
    if (text.empty()) {
      FormulaBox empty;
      empty.width = 0.05f * s;
      return empty;
    }
    if (!tall) return layout_text(fonts, text, "math", s, ink);
    return layout_fence(fonts, ink, text, h + 0.08f * s, d + 0.08f * s, s);
  };
  const float p = (tall ? 0.1f : 0.04f) * s;
  FormulaBox box;
  float x = 0;
  // The parts are taken in order: open side, body, close side. Padding p follows only the first
  // two, and the body is moved in on the middle pass.
  for (int part = 0; part < 3; ++part) {
    FormulaBox b = part == 0 ? side(open) : part == 1 ? std::move(body) : side(close);
    const float w = b.width;
    place_box(box, std::move(b), x, 0);
    x += w + (part < 2 ? p : 0.0f);
  }
  box.width = x;
  return box;
}

// Samples 17 points from top to bottom. The sine bulge reaches 0.45 of the width at the middle,
// bowing left for an opening parenthesis and right for a closing one.
std::vector<ImVec2> paren_points(float top_y, float bottom_y, float width, bool opening) {
  std::vector<ImVec2> pts;
  for (int i = 0; i <= 16; ++i) {
    const float t = static_cast<float>(i) / 16;
    const float y = top_y + t * (bottom_y - top_y);
    const float bulge = 0.45f * width * std::sin(std::numbers::pi_v<float> * t);
    pts.emplace_back(opening ? 0.7f * width - bulge : 0.3f * width + bulge, y);
  }
  return pts;
}

// Draws a fence of width 0.45s stretched from `top` above to `bottom` below the baseline. The line
// helper takes x as a fraction of that width. A text with no drawn shape falls back to its font
// glyph at the normal size.
FormulaBox layout_fence(const ImFontAtlas& fonts, ImU32 ink, std::string_view text, float top,
                        float bottom, float s) {
  const float w = 0.45f * s;
  const float lw = std::fmax(0.075f * s, 1.3f);
  // ym is the midpoint between the top edge -top and the bottom edge bottom.
  const float yt = -top, yb = bottom, ym = (bottom - top) / 2;
  std::vector<std::vector<ImVec2>> lines;
  auto line = [&](std::initializer_list<std::pair<float, float>> pts) {
    std::vector<ImVec2> v;
    for (auto [fx, y] : pts) v.emplace_back(fx * w, y);
    lines.push_back(std::move(v));
  };
  if (text == "(" || text == ")") {
    lines.push_back(paren_points(yt, yb, w, text == "("));
  } else if (text == "[") {
    line({{0.8f, yt}, {0.35f, yt}, {0.35f, yb}, {0.8f, yb}});
  } else if (text == "]") {
    line({{0.2f, yt}, {0.65f, yt}, {0.65f, yb}, {0.2f, yb}});
  } else if (text == "⌈") {
    line({{0.8f, yt}, {0.35f, yt}, {0.35f, yb}});
  } else if (text == "⌊") {
    line({{0.35f, yt}, {0.35f, yb}, {0.8f, yb}});
  } else if (text == "⌉") {
    line({{0.2f, yt}, {0.65f, yt}, {0.65f, yb}});
  } else if (text == "⌋") {
    line({{0.65f, yt}, {0.65f, yb}, {0.2f, yb}});
  } else if (text == "|") {
    line({{0.5f, yt}, {0.5f, yb}});
  } else if (text == "‖") {
    line({{0.35f, yt}, {0.35f, yb}});
    line({{0.65f, yt}, {0.65f, yb}});
  } else if (text == "⟨") {
    line({{0.8f, yt}, {0.25f, ym}, {0.8f, yb}});
  } else if (text == "⟩") {
    line({{0.2f, yt}, {0.75f, ym}, {0.2f, yb}});
  } else if (text == "{" || text == "}") {
    // A straight middle stroke that curves out to both ends and in to a point at the middle.
    const float span = top + bottom;
    std::vector<ImVec2> v;
    for (int i = 0; i <= 48; ++i) {
      const float y = yt + static_cast<float>(i) / 48 * span;
      // rho is the distance from the middle, scaled to 0 at the middle and 1 at either end.
      const float rho = std::fmin(std::fabs(y - ym) / (span / 2), 1.0f);
      float f = 0.45f;
      // A smoothstep takes the stroke from the straight column at 0.45w out to 0.82w at the ends,
      // and in to 0.08w at the middle point. A closing brace mirrors this with 1 - f.
      if (rho > 0.82f) {
        const float q = (rho - 0.82f) / 0.18f;
        f = 0.45f + 0.37f * q * q * (3 - 2 * q);
      } else if (rho < 0.18f) {
        const float q = (0.18f - rho) / 0.18f;
        f = 0.45f - 0.37f * q * q * (3 - 2 * q);
      }
      v.emplace_back((text == "{" ? f : 1 - f) * w, y);
    }
    lines.push_back(std::move(v));
  } else {
    return layout_text(fonts, text, "math", s, ink);
  }
  FormulaBox box;
  box.width = w;
  box.height = top;
  box.depth = bottom;
  for (auto& pts : lines) box.items.emplace_back(Polyline{std::move(pts), lw});
  return box;
}

// Cells are laid out at the given size without display style. Each column is as wide as its widest
// cell, each row has at least 0.7s of height and 0.2s of depth, rows are 0.28s apart, and the
// block is centred on the math axis.
FormulaBox layout_matrix(const FormulaContext& ctx, const Json& rows, std::string_view open,
                         std::string_view close, std::string_view align, float s, float b) {
  const FormulaStyle cell_style{s, b, false};
  std::vector<std::vector<FormulaBox>> cells;
  if (rows.is_array()) {
    for (const Json& row : rows.items()) {
      std::vector<FormulaBox> laid;
      if (row.is_array())
        for (const Json& cell : row.items()) laid.push_back(layout_formula(ctx, cell, cell_style));
      cells.push_back(std::move(laid));
    }
  }
  size_t ncols = 0;
  for (const auto& row : cells) ncols = std::max(ncols, row.size());
  std::vector<float> colw(ncols, 0.0f);
  for (const auto& row : cells)
    for (size_t c = 0; c < row.size(); ++c) colw[c] = std::fmax(colw[c], row[c].width);

  const size_t nrows = cells.size();
  std::vector<float> hr(nrows), dr(nrows);
  float total = 0;
  for (size_t r = 0; r < nrows; ++r) {
    hr[r] = 0.7f * s;
    dr[r] = 0.2f * s;
    for (const FormulaBox& c : cells[r]) {
      hr[r] = std::fmax(hr[r], c.height);
      dr[r] = std::fmax(dr[r], c.depth);
    }
    total += hr[r] + dr[r];
  }
  if (nrows > 0) total += static_cast<float>(nrows - 1) * 0.28f * s;
  // top is the distance from the baseline to the first row's top. Two plain rows at s = 20 give
  // total = 18 + 18 + 5.6 = 41.6, so top = 6 + 20.8 = 26.8.
  const float top = 0.3f * s + total / 2;

  // Gaps after columns: "l" uses 1em, "rl" uses 1em after even columns and none after odd ones, so
  // columns pair up, and anything else uses 0.8em. The last column has no gap.
  auto gap_after = [&](size_t c) {
    if (c + 1 >= ncols) return 0.0f;
    if (align == "l") return s;
    if (align == "rl") return c % 2 == 0 ? s : 0.0f;
    return 0.8f * s;
  };
  std::vector<float> colx(ncols, 0.0f);
  float block_w = 0;
  for (size_t c = 0; c < ncols; ++c) {
    colx[c] = block_w;
    block_w += colw[c] + gap_after(c);
  }

  FormulaBox block;
  float y = -top;
  for (size_t r = 0; r < nrows; ++r) {
    // Each cell's baseline is the row's top plus the row's height.
    const float baseline = y + hr[r];
    for (size_t c = 0; c < cells[r].size(); ++c) {
      const float w = cells[r][c].width;
      float dx = (colw[c] - w) / 2;
      if (align == "l") dx = 0;
      // Cells are centred by default, left-aligned under "l", and under "rl" right-aligned in even
      // columns and left-aligned in odd ones.
      if (align == "rl") dx = c % 2 == 0 ? colw[c] - w : 0.0f;
      place_box(block, std::move(cells[r][c]), colx[c] + dx, baseline);
    }
    y += hr[r] + dr[r] + 0.28f * s;
  }
  block.width = block_w;
  // The block's height and depth cover the full centred extent even when the cells are shorter or
  // missing.
  block.height = std::fmax(block.height, top);
  block.depth = std::fmax(block.depth, total - top);
  if (open.empty() && close.empty()) return block;

  // Fences reach 0.06s beyond the block, with 0.18s between each fence and the block. A missing
  // open fence adds nothing but still leaves its gap.
  const float ft = block.height + 0.06f * s, fb = block.depth + 0.06f * s;
  FormulaBox box;
  float x = 0;
  auto put = [&](FormulaBox&& part) {
    const float w = part.width;
    place_box(box, std::move(part), x, 0);
    x += w;
  };
  put(open.empty() ? FormulaBox{} : layout_fence(ctx.fonts, ctx.ink, open, ft, fb, s));
  x += 0.18f * s;
  put(std::move(block));
  x += 0.18f * s;
  if (!close.empty()) put(layout_fence(ctx.fonts, ctx.ink, close, ft, fb, s));
  box.width = x;
  return box;
}

// ---- painting ----

void DrawListPainter::text(ImVec2 corner, const TextLine& line) {
  // Text is drawn in the run's own colour at its scaled draw size, with the corner as the
  // top-left.
  list_.AddText(line.font, line.draw_size, corner, line.colour, line.text.data(),
                line.text.data() + line.text.size());
}
void DrawListPainter::rect_filled(ImVec2 min, ImVec2 max, ImU32 colour) {
  list_.AddRectFilled(min, max, colour, 0.0f);
}
void DrawListPainter::polyline(std::span<const ImVec2> points, float width, ImU32 colour) {
  list_.AddPolyline(points.data(), static_cast<int>(points.size()), colour, 0, width);
}
void DrawListPainter::disc(ImVec2 centre, float radius, ImU32 colour) {
  list_.AddCircleFilled(centre, radius, colour);
}
void DrawListPainter::circle(ImVec2 centre, float radius, float width, ImU32 colour) {
  list_.AddCircle(centre, radius, colour, 0, width);
}

// Draws items relative to origin, the left end of the box's baseline. Text keeps its own colour,
// and every shape uses `colour`. Empty or fontless runs are skipped, as are polylines with fewer
// than two points or a non-positive width.
void paint_formula(FormulaPainter& painter, ImVec2 origin, const std::vector<FormulaItem>& items,
                   ImU32 colour) {
  auto at = [&](ImVec2 p) { return ImVec2(p.x + origin.x, p.y + origin.y); };
  for (const FormulaItem& item : items) {
    if (const auto* run = std::get_if<TextRun>(&item)) {
      if (run->line && !run->line->text.empty() && run->line->font) painter.text(at(run->corner), *run->line);
    } else if (const auto* rule = std::get_if<Rule>(&item)) {
      painter.rect_filled(at({rule->x0, rule->y0}), at({rule->x1, rule->y1}), colour);
    } else if (const auto* line = std::get_if<Polyline>(&item)) {
      if (line->width <= 0 || line->points.size() < 2) continue;
      std::vector<ImVec2> pts;
      pts.reserve(line->points.size());
      for (ImVec2 p : line->points) pts.push_back(at(p));
      painter.polyline(pts, line->width, colour);
    } else if (const auto* dot = std::get_if<Dot>(&item)) {
      painter.disc(at(dot->centre), dot->radius, colour);
    } else if (const auto* ring = std::get_if<Ring>(&item)) {
      painter.circle(at(ring->centre), ring->radius, ring->width, colour);
    }
  }
}

}  // namespace velqor
