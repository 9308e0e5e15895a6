// The figure context of a request and the sweep candidates found in its inputs.
#include "testing.hpp"

namespace qz {
namespace {

using namespace figtest;

// An answer of `lin` (primary output y) with the given [symbol, value, unit] items.
Outcome answer_of(const std::string& values) {
  Outcome o;
  o.outcome = "SOLVED";
  Json items = parse(values);
  for (const Json& item : items.items())
    o.values.push_back({item.items()[0].text(), item.items()[1], item.items()[2].text()});
  return o;
}

FigureContext context_of(const std::string& values, const std::string& inputs = "{}", const std::string& key = "lin") {
  auto ctx = build_figure_context(shared_pack(), key, answer_of(values), inputs_of(inputs));
  EXPECT_TRUE(ctx);
  return ctx ? *ctx : FigureContext{};
}

std::vector<std::string> names(const std::vector<SeriesSelector>& series) {
  std::vector<std::string> out;
  for (const SeriesSelector& s : series) out.push_back(selector_name(s));
  return out;
}

TEST(FigureContext, NoEntriesNoContext) {
  EXPECT_FALSE(build_figure_context(shared_pack(), "lin", answer_of("[]"), {}));
}

TEST(FigureContext, PlottedSeries) {
  using Names = std::vector<std::string>;
  const std::pair<const char*, Names> cases[] = {
      // Same unit, ratio 33.3 > 30: the lead alone; 30 is the limit.
      {R"([["a", 3, "m"], ["y", 100, "m"]])", {"y"}},
      {R"([["a", 3, "m"], ["y", 90, "m"]])", {"y", "a"}},
      {R"([["y", 3, "m"], ["a", 90, "m"]])", {"y", "a"}},
      {R"([["y", 3, "m"], ["a", 4, "km"]])", {"y"}},
      {R"([["y", 3, "1"], ["a", 4, "1"]])", {"y"}},
      {R"([["y", 3, ""], ["a", 4, ""]])", {"y"}},
      {R"([["y", 0, "m"], ["a", 4, "m"]])", {"y"}},
      {R"([["y", 3, "m"], ["a", 0, "m"], ["b", 4, "m"], ["c", 5, "m"], ["d", 6, "m"]])", {"y", "b", "c"}},
      // No output named like the focus: the first number leads.
      {R"([["a", "t", ""], ["b", 2, "m"], ["c", 3, "m"]])", {"b", "c"}},
      // No number: items of the first short list of numbers, the focus first.
      {R"([["a", [1, 2, 3, 4, 5, 6, 7], ""], ["b", "x", ""]])", {}},
      {R"([["a", [1, 2, 3, 4, 5], ""]])", {"a[1]", "a[2]", "a[3]", "a[4]"}},
      {R"([["a", [1, 2], ""], ["y", [5], ""]])", {"y[1]"}},
      {R"([["a", [1, "x"], ""], ["b", [], ""], ["c", [9, 8], ""]])", {"c[1]", "c[2]"}},
      {R"([["s", "text", ""]])", {}},
  };
  for (const auto& [values, want] : cases) {
    SCOPED_TRACE(values);
    EXPECT_EQ(names(context_of(values).series), want);
  }
}

TEST(FigureContext, ShadingOutput) {
  using Want = std::optional<std::string>;
  const std::pair<const char*, Want> cases[] = {
      {R"([["y", 1, ""], ["size", "big", ""]])", "size"},
      {R"([["y_exact", "1/2", ""], ["ok", true, ""]])", "ok"},
      {R"([["y", "no", ""], ["z", "yes", ""]])", "y"},
      {R"([["form", "x", ""], ["standard_form", "y", ""], ["y", 2, ""]])", std::nullopt},
      {R"([["long", "0123456789012345678901234567890123456789012345678", ""]])", std::nullopt},
  };
  for (const auto& [values, want] : cases) {
    SCOPED_TRACE(values);
    EXPECT_EQ(context_of(values).shading_output, want);
  }
}

TEST(FigureContext, Summary) {
  const std::pair<const char*, const char*> cases[] = {
      {R"([["y", 2.5, "m"], ["size", "big", ""]])", "y = 2.5 m;  size = big"},
      // A text first, then the first finite number.
      {R"([["size", "small", ""], ["y", 3, ""]])", "y = 3;  size = small"},
      {R"([["y", "a long text output with many words in it", ""], ["n", 12345, "m"]])",
       "y = a long text output with many words in it;  n = 1.234e+04 m"},
      // A text of more than 48 characters has no text at all: the number stands alone.
      {R"([["y", "a much longer text output with very many words in it", ""], ["n", 12345, "m"]])",
       "n = 1.234e+04 m"},
      // A number whose text is long enough leaves the second entry out.
      {R"([["y", 1, "metres per second squared per kelvin"], ["n", 2, ""]])",
       "y = 1 metres per second squared per kelvin"},
      {R"([["y", 1, "m"], ["n", 2, "m"], ["z", 3, "m"]])", "y = 1 m;  n = 2 m"},
      // No text for the focus: the first series output.
      {R"([["y", [1, "x"], ""], ["n", 2, ""], ["z", 3, ""]])", "n = 2;  z = 3"},
      {R"([["q", [1, 2], ""], ["w", "x", ""]])", "q = [1, 2];  w = x"},
  };
  for (const auto& [values, want] : cases) {
    SCOPED_TRACE(values);
    EXPECT_EQ(context_of(values).summary, want);
  }
  // Over 60 characters together: the number comes first.
  std::string text44 = std::string(44, 't');
  EXPECT_EQ(context_of("[[\"y\", \"" + text44 + "\", \"\"], [\"n\", 12345, \"m\"]]").summary,
            "n = 1.234e+04 m;  y = " + std::string(39, 't') + "...");
  std::string unit70(70, 'u');
  EXPECT_EQ(context_of("[[\"y\", 1, \"" + unit70 + "\"]]").summary, "y = 1 " + std::string(55, 'u') + "...");
}

TEST(FigureContext, FocusAndDeclaredInputs) {
  FigureContext ctx = context_of(R"([["y", 1, "m"]])", R"({"x": 2, "k": 3})");
  EXPECT_EQ(ctx.focus, "y");
  ASSERT_EQ(ctx.inputs.size(), 4u);
  EXPECT_EQ(ctx.inputs[0].symbol, "x");
  EXPECT_EQ(ctx.inputs[0].unit, "m");
  EXPECT_EQ(ctx.inputs[0].min, -100.0);
  EXPECT_EQ(ctx.inputs[0].max, 100.0);
  EXPECT_EQ(ctx.inputs[1].type, "integer");
  EXPECT_EQ(ctx.inputs[1].unit, "");  // a dimensionless kind has no unit
  EXPECT_EQ(ctx.inputs[2].choices, (std::vector<std::string>{"Fast", "slow", "same"}));
  EXPECT_EQ(ctx.inputs[3].choices, (std::vector<std::string>{"true", "false"}));
  EXPECT_EQ(input_label(ctx.inputs[3]), "flag");
  EXPECT_EQ(ctx.request_inputs.size(), 2u);
  EXPECT_EQ(find_figure_input(ctx, "k"), &ctx.inputs[1]);
  EXPECT_EQ(find_figure_input(ctx, "K"), nullptr);
}

TEST(FigureContext, InputsNoteAndKey) {
  EXPECT_EQ(inputs_note({}), "");
  EXPECT_EQ(inputs_note(inputs_of(R"({"a": 1, "b": [1, 2], "c": null, "d": true, "e": 2.5})")),
            " Your inputs: a = 1, b = (list), c = (list), d = true, e = 2.5.");
  std::string many = R"({"t": ")" + std::string(30, 'x') + R"(", "a2": 2, "a3": 3, "a4": 4, "a5": 5, "a6": 6, "a7": 7, "a8": 8, "a9": 9, "a10": 10})";
  EXPECT_EQ(inputs_note(inputs_of(many)),
            " Your inputs: t = " + std::string(25, 'x') + "..., a2 = 2, a3 = 3, a4 = 4, a5 = 5, a6 = 6, a7 = 7, a8 = 8.");
  EXPECT_EQ(figure_key_of("what_percent"), "what-percent");
}

}  // namespace
}  // namespace qz
