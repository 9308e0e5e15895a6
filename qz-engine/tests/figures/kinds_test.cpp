// The figure kinds drawn from inputs and outputs: letter shift, choice bars, prefixes,
// truth tables and genotypes.
#include "testing.hpp"

namespace qz {
namespace {

using namespace figtest;

// Matches a part such as ">HK<" against an SVG body, where the surrounding > and < confine the hit
// to the whole content of one text element.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---------------------------------------------------------------- letter shift

FigureContext shift_context(const std::string& in, const std::string& out) {
  // Builds a context by hand: one text input t holding in, a numeric entry n, and a text entry rot
  // holding out, so letter_shift_figure pairs the letters of t with those of rot position by
  // position.
  FigureContext ctx;
  FigureInput t;
  t.symbol = "t";
  t.type = "text";
  ctx.inputs = {t};
  ctx.request_inputs = {{"t", InputValue::text(in)}};
  ctx.entries = {{"n", "", "", Json::number(int64_t{3})}, {"rot", "", "", Json::string(out)}};
  return ctx;
}

// The figure comes straight from the answer's inputs and outputs, which is why the evaluation
// count stays at zero.
TEST(LetterShift, BarsOfEachLetter) {
  Answered s("words", R"({"t": "Hello"})");
  auto sk = letter_shift_figure(s.ctx);
  ASSERT_TRUE(sk);
  EXPECT_EQ(sk->title, "How far each letter of t moves");
  EXPECT_EQ(sk->caption,
            "For each letter of t and the same position of rot: how many places along the alphabet (A to Z, wrapping "
            "round) it moved.");
  // Each label is the input letter followed by its output letter, e.g. H paired with K; the two
  // axis titles are matched the same way.
  for (const char* label : {">HK<", ">eh<", ">lo<", ">or<", ">Letter (in, out)<", ">Shift in the alphabet<"})
    EXPECT_TRUE(contains(sk->body, label)) << label;
  EXPECT_EQ(s.budget.evaluations, 0u);

  struct Case {
    const char* in;
    const char* out;
    std::vector<const char*> bars;  // label and value text
  };
  // Worked cases: "ab" to "za" moves a to z by 25 places, wrapping round the alphabet. In "a1b" to
  // "c-d" the digit position carries no letter on either side, so it gets no bar and a to c and b
  // to d each move 2.
  const Case cases[] = {
      {"ab", "za", {">az<", ">ba<", ">25<"}},
      {"a1b", "c-d", {">ac<", ">bd<", ">2<"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    auto got = letter_shift_figure(shift_context(c.in, c.out));
    ASSERT_TRUE(got);
    for (const char* part : c.bars) EXPECT_TRUE(contains(got->body, part)) << part;
  }
  // Fifty letter pairs are cut to the first 40 bars, and the caption says so.
  std::string fifty(50, 'a');
  auto long_one = letter_shift_figure(shift_context(fifty, std::string(50, 'b')));
  ASSERT_TRUE(long_one);
  EXPECT_TRUE(long_one->caption.ends_with("it moved (first 40 letters)."));
  size_t bars = 0;
  // Each match advances at by one, so the next find starts after it; this counts every opening tag
  // of a bar rect.
  for (size_t at = 0; (at = long_one->body.find("<rect class=\"qzp-b\"", at)) != std::string::npos; ++at) ++bars;
  EXPECT_EQ(bars, 40u);
  // A single letter, texts of unequal length and texts without letters all give no figure.
  for (auto [in, out] : {std::pair{"a", "b"}, std::pair{"abc", "ab"}, std::pair{"12", "34"}})
    EXPECT_FALSE(letter_shift_figure(shift_context(in, out))) << in;
  FigureContext numbers = shift_context("ab", "cd");
  // An output that is a list of numbers rather than text also gives no figure.
  numbers.entries[1].value = parse("[1, 2]");
  EXPECT_FALSE(letter_shift_figure(numbers));
}

// ---------------------------------------------------------------- matrix heat map

TEST(MatrixHeatMap, FirstMatrixOutputOfMoreThanOneEntry) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> outputs;  // symbol, value
    std::optional<std::string> title;
  };
  // The first matrix with more than one entry is chosen: [[5]] is passed over for b, and p is
  // taken before q. edges and edge_list are skipped by name even though they are matrices. A
  // scalar, or a matrix holding text, leaves nothing to draw.
  const Case cases[] = {
      {{{"a", "[[5]]"}, {"b", "[[1, 2]]"}}, "The computed b (1 x 2)"},
      {{{"edges", "[[1, 2], [3, 4]]"}, {"m", "[]"}, {"n", "[[1], [2]]"}}, "The computed n (2 x 1)"},
      {{{"p", "[[1, 2], [3, 4]]"}, {"q", "[[1, 2, 3]]"}}, "The computed p (2 x 2)"},
      {{{"edge_list", "[[1, 2]]"}, {"x", "3"}, {"t", "[[1, \"a\"]]"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    FigureContext ctx;
    ctx.summary = "s = 1";
    for (const auto& [sym, value] : c.outputs) ctx.entries.push_back({sym, "", "", parse(value)});
    auto sk = matrix_heat_map_figure(ctx);
    // A case without a title expects no figure at all, so the presence of each must agree.
    ASSERT_EQ(sk.has_value(), c.title.has_value());
    if (!sk) continue;
    EXPECT_EQ(sk->title, *c.title);
  }
  // An entry with a meaning has that meaning, capitalised, in the title in place of "The computed
  // A".
  FigureContext ctx;
  ctx.entries = {{"A", "", "the coefficient matrix", parse("[[1, 2]]")}};
  auto sk = matrix_heat_map_figure(ctx);
  ASSERT_TRUE(sk);
  EXPECT_EQ(sk->title, "The coefficient matrix, as computed (1 x 2)");
  EXPECT_EQ(sk->caption, "Each cell is one entry of A for your inputs (row by row; shade by size and sign).");
  // Row label 1, column labels 1 and 2.
  EXPECT_EQ(std::count(sk->body.begin(), sk->body.end(), '\n'), 0);
  EXPECT_TRUE(contains(sk->body, ">1</text>"));
  EXPECT_TRUE(contains(sk->body, ">2</text>"));
}

// ---------------------------------------------------------------- choice bars

TEST(ChoiceBars, EveryChoiceOfAChoiceInput) {
  // Mode has three choices and the entered "FAST" is matched to Fast, whose value is reused from
  // the answer, so only slow and same cost an evaluation each.
  Answered s("lin", R"({"x": 2, "k": 3, "mode": "FAST"})");
  auto sk = choice_bars_figure(s.budget, s.ctx);
  ASSERT_TRUE(sk);
  EXPECT_EQ(s.budget.evaluations, 2u);  // Fast is the answer itself
  EXPECT_EQ(sk->title, "The scaled length for each choice of speed mode");
  EXPECT_EQ(sk->caption,
            "The scaled length for every choice of mode, every other input as you entered it (highlighted: your "
            "choice). Fast: 6; slow: 12; same: 6.");
  EXPECT_TRUE(contains(sk->body, ">Speed mode<"));
  EXPECT_TRUE(contains(sk->body, ">The scaled length (m)<"));
  EXPECT_TRUE(contains(sk->body, "class=\"qzp-b\""));   // the marked bar
  EXPECT_TRUE(contains(sk->body, "class=\"qzp-b4\""));  // the others
}

TEST(ChoiceBars, BooleanInputAndInputsThatDoNotQualify) {
  // mode changes nothing at x = 0; the flag adds one.
  Answered s("lin", R"({"x": 0, "k": 3, "mode": "slow", "flag": "TRUE"})");
  auto sk = choice_bars_figure(s.budget, s.ctx);
  ASSERT_TRUE(sk);
  EXPECT_EQ(s.budget.evaluations, 3u);  // two for mode, one for the flag's false
  // Only the flag gets bars here, because every choice of mode gives the same value at x = 0; the
  // title is left ending in "of ".
  EXPECT_EQ(sk->title, "The scaled length for each choice of ");
  EXPECT_TRUE(contains(sk->caption, "choice of flag,"));
  EXPECT_TRUE(contains(sk->caption, "true: 1; false: 0."));

  // Too few evaluations left for mode (needs 2): it is skipped, the flag (needs 1) is drawn.
  Answered tight("lin", R"({"x": 2, "k": 3, "mode": "slow", "flag": false})", 1);
  // Clearing answer_work leaves the bare limit of 1, which the next assertion confirms before the
  // figure is drawn.
  tight.budget.answer_work.reset();
  ASSERT_EQ(figure_evaluations_left(tight.budget), 1u);
  auto flag_only = choice_bars_figure(tight.budget, tight.ctx);
  ASSERT_TRUE(flag_only);
  // With flag entered as false, the false bar reuses the answer's 12 and the single evaluation
  // gives true its 13.
  EXPECT_TRUE(contains(flag_only->caption, "true: 13; false: 12."));
}

TEST(ChoiceBars, ThirteenChoicesAreNeverTried) {
  Answered s("lin", R"({"x": 2, "k": 3, "mode": "Fast"})");
  // inputs[2] is mode; padding its choices to 13 puts it over the limit before anything is
  // evaluated, while 12 is still drawn.
  s.ctx.inputs[2].choices.resize(13, "other");
  EXPECT_FALSE(choice_bars_figure(s.budget, s.ctx));
  EXPECT_EQ(s.budget.evaluations, 0u);
  s.ctx.inputs[2].choices.resize(12);
  EXPECT_TRUE(choice_bars_figure(s.budget, s.ctx));
}

TEST(ChoiceBars, RefusedChoiceShowsNoAnswer) {
  // The hook refuses only the choice "same" and passes every other call to the usual figure_hook,
  // so the chart keeps the other bars and the caption marks that one bar.
  Pack p = figure_pack([](const std::string& key, const ArgMap& args) {
    if (text_arg(args, "mode") == "same") return refuse("not that one");
    return figure_hook(key, args);
  });
  Answered s("lin", R"({"x": 2, "k": 3, "mode": "Fast"})", {}, p);
  auto sk = choice_bars_figure(s.budget, s.ctx);
  ASSERT_TRUE(sk);
  EXPECT_TRUE(sk->caption.ends_with("Fast: 6; slow: 12; same: no answer."));
}

// ---------------------------------------------------------------- prefixes

TEST(PrefixFigures, OneTextAsALine) {
  // The third argument gives 40 evaluations. Five letters give five prefixes, and the full text
  // reuses the answer.
  Answered s("words", R"({"t": "hello"})", 40);
  auto sk = prefix_figures(s.budget, s.ctx);
  ASSERT_TRUE(sk);
  EXPECT_EQ(s.budget.evaluations, 4u);  // the whole text is the answer itself
  EXPECT_EQ(sk->title, "Letters counted for growing prefixes of t");
  EXPECT_EQ(sk->caption,
            "Letters counted for the first 1, 2, ... letters of t; the last point is your full input (n = 5).");
  EXPECT_TRUE(contains(sk->body, ">your full input<"));
  EXPECT_TRUE(contains(sk->body, ">Length of the prefix of t<"));
}

TEST(PrefixFigures, LongTextIsSampled) {
  // The recorder keeps every text passed as t; clearing it after answering drops the answer's own
  // call, so only the figure's calls remain.
  TextRecorder rec("t");
  std::string text;
  // Twenty copies of "abcd " give 100 characters; the last blank is replaced by "e".
  for (int i = 0; i < 20; ++i) text += "abcd ";
  Answered s("words", R"({"t": ")" + text.substr(0, 99) + R"(e"})", 40, rec.pack);
  rec.seen.clear();
  ASSERT_TRUE(prefix_figures(s.budget, s.ctx));
  // 39 prefixes are evaluated, one fewer than the 40 allowed, at sampled lengths rather than at
  // every length.
  ASSERT_EQ(rec.seen.size(), 39u);
  std::vector<size_t> lengths;
  for (const std::string& t : rec.seen) lengths.push_back(t.size());
  EXPECT_EQ(lengths[0], 1u);
  EXPECT_EQ(lengths[1], 3u);
  EXPECT_EQ(lengths[2], 6u);
  EXPECT_EQ(lengths[3], 8u);
  EXPECT_EQ(lengths.back(), 97u);
}

TEST(PrefixFigures, NothingForFlatOrUnfitTexts) {
  Answered flat("words", R"({"t": "   "})", 40);  // blanks: no letters, the count stays 0
  EXPECT_FALSE(prefix_figures(flat.budget, flat.ctx));
  // These texts give no figure, and the refusal comes before any evaluation, as the zero count
  // shows.
  for (const char* text : {"hi", "abc1", "a-b-c"}) {
    Answered s("words", std::string(R"({"t": ")") + text + R"("})", 40);
    EXPECT_FALSE(prefix_figures(s.budget, s.ctx)) << text;
    EXPECT_EQ(s.budget.evaluations, 0u);
  }
}

TEST(PrefixFigures, TwoTextsAsATable) {
  // Two texts of five letters make a 5 x 5 grid of prefix pairs, and the full pair is taken from
  // the answer, leaving 24 evaluations.
  Answered s("words", R"({"t": "hello", "u": "world"})", 80);
  auto sk = prefix_figures(s.budget, s.ctx);
  ASSERT_TRUE(sk);
  EXPECT_EQ(s.budget.evaluations, 24u);  // 5 x 5 prefixes, the full pair from the answer
  EXPECT_EQ(sk->title, "Letters counted for the prefixes of t and u");
  EXPECT_EQ(sk->caption,
            "Each cell: letters counted for the first letters of t (row, its last letters shown) and of u (column); "
            "the bottom-right cell is your full input.");
  EXPECT_TRUE(contains(sk->body, ">hell<"));
  EXPECT_TRUE(contains(sk->body, ">10<"));

  Answered tight("words", R"({"t": "hello", "u": "world"})", 8);
  EXPECT_FALSE(prefix_figures(tight.budget, tight.ctx));  // floor(sqrt(8)) = 2
  EXPECT_EQ(tight.budget.evaluations, 0u);
}

// ---------------------------------------------------------------- long names

TEST(FigureNames, TitlesAndCaptionsDropTheRemarkBeforeShortening) {
  // In the choice bars title the meaning's parenthesised remark is cut to "..." while the caption
  // keeps it whole. In the prefix and genotype figures below, the remark is left out of the title
  // and the caption.
  Answered bars("lin", R"({"x": 2, "k": 3, "mode": "FAST"})");
  bars.ctx.entries[0].meaning = "the scaled length (twice the length when the mode is slow, else the length)";
  auto sk = choice_bars_figure(bars.budget, bars.ctx);
  ASSERT_TRUE(sk);
  EXPECT_EQ(sk->title, "The scaled length... for each choice of speed mode");
  EXPECT_TRUE(sk->caption.starts_with(
      "The scaled length (twice the length when the mode is slow, else the length) for every choice of mode,"));

  Answered one("words", R"({"t": "hello"})", 40);
  one.ctx.entries[0].meaning = "letters counted (letters a to z of either case, no digits or marks)";
  sk = prefix_figures(one.budget, one.ctx);
  ASSERT_TRUE(sk);
  EXPECT_EQ(sk->title, "Letters counted for growing prefixes of t");
  EXPECT_TRUE(sk->caption.starts_with("Letters counted for the first 1, 2, ... letters of t;"));

  Answered genes("geno", R"({"p1": "AaBb", "p2": "Aabb"})");
  genes.ctx.entries[0].meaning = "upper-case letters (the dominant alleles, counted over both genes)";
  auto figs = genotype_figures(genes.budget, genes.ctx);
  ASSERT_EQ(figs.size(), 2u);
  EXPECT_EQ(figs[0].title, "Upper-case letters for each genotype of each gene of p2");
  EXPECT_TRUE(figs[1].caption.starts_with("Each cell: Upper-case letters with the first gene of p1 (row)"));
}

// ---------------------------------------------------------------- truth tables

TEST(TruthTable, AssignmentForm) {
  // Three names give 8 rows numbered with p as the high bit. The entered p = 1, q = 0, r = 1 is
  // row 5 (binary 101), which reuses the answer, so only 7 texts are sent. seen[4] is row 4, and
  // seen[5] is already row 6.
  TextRecorder rec("a");
  Answered s("logic", R"({"a": "p = 1, q = 0, r = 1"})", {}, rec.pack);
  rec.seen.clear();
  auto sk = truth_table_figure(s.budget, s.ctx);
  ASSERT_TRUE(sk);
  EXPECT_EQ(rec.seen.size(), 7u);
  EXPECT_EQ(rec.seen[0], "p = 0, q = 0, r = 0");
  EXPECT_EQ(rec.seen[4], "p = 1, q = 0, r = 0");  // row 5 is the answer itself
  EXPECT_EQ(rec.seen[5], "p = 1, q = 1, r = 0");
  EXPECT_EQ(sk->title, "Truth table: count for every value of p, q, r");
  EXPECT_EQ(sk->caption,
            "Number of true values for each of the 8 assignments of 0 and 1 to p, q, r, each computed with that "
            "assignment as a and your other inputs as entered; 7 of 8 give a nonzero value. Ringed row: your a "
            "(p = 1, q = 0, r = 1) gives count = 2.");
  // The ringed row of the entered assignment carries the class qzp-k.
  EXPECT_TRUE(contains(sk->body, "class=\"qzp-k\""));
}

TEST(TruthTable, RewrittenTextsKeepTheStyle) {
  // Each text with one of the rows it is rewritten to (row 0 is all false).
  const std::pair<const char*, const char*> cases[] = {
      {"P = True, q = 0", "P = False, q = 1"},
      {"A = T", "A = F"},
      {"x = TRUE", "x = FALSE"},
      {"x=t;y:FALSE", "x=f;y:TRUE"},
      {"x = true", "x = false"},
  };
  // Each rewritten row keeps the input's spelling of true and false and its separators. The
  // entered text itself is never sent again, because its row reuses the answer.
  for (const auto& [text, rewritten] : cases) {
    SCOPED_TRACE(text);
    TextRecorder rec("a");
    Answered s("logic", std::string(R"({"a": ")") + text + R"("})", {}, rec.pack);
    rec.seen.clear();
    ASSERT_TRUE(truth_table_figure(s.budget, s.ctx));
    EXPECT_NE(std::find(rec.seen.begin(), rec.seen.end(), std::string(rewritten)), rec.seen.end());
    EXPECT_EQ(std::find(rec.seen.begin(), rec.seen.end(), std::string(text)), rec.seen.end());
  }
}

TEST(TruthTable, KarnaughMapForSixNames) {
  // Six names give 64 assignments, one of them the answer, hence 63 evaluations, and the cells are
  // laid out as a Karnaugh map.
  Answered s("logic", R"({"a": "a=1 b=0 c=1 d=0 e=1 f=0"})");
  auto sk = truth_table_figure(s.budget, s.ctx);
  ASSERT_TRUE(sk);
  EXPECT_EQ(s.budget.evaluations, 63u);
  EXPECT_EQ(sk->title, "Truth table: count for every value of a, b, c, d, e, f");
  EXPECT_TRUE(contains(sk->caption, "to a, b, c, d, e, f (cells ordered as a Karnaugh map), each"));
  EXPECT_TRUE(contains(sk->caption, "Ringed cell: your a"));
}

TEST(TruthTable, EvaluationsNeededForEveryRow) {
  // The 7 rows other than the answer must all fit: a limit of 6 draws nothing and evaluates
  // nothing, while 7 uses every evaluation.
  Answered six("logic", R"({"a": "p = 1, q = 0, r = 1"})", 6);
  six.budget.answer_work.reset();
  EXPECT_FALSE(truth_table_figure(six.budget, six.ctx));
  EXPECT_EQ(six.budget.evaluations, 0u);
  Answered seven("logic", R"({"a": "p = 1, q = 0, r = 1"})", 7);
  seven.budget.answer_work.reset();
  EXPECT_TRUE(truth_table_figure(seven.budget, seven.ctx));
  EXPECT_EQ(seven.budget.evaluations, 7u);
}

TEST(TruthTable, FormulaFormWithOneRelevantFormula) {
  Answered s("logic", R"({"f": "p and q"})");
  auto sk = truth_table_figure(s.budget, s.ctx);
  ASSERT_TRUE(sk);
  // Probe "1", relevance "0", four rows of the formula; no answer column.
  EXPECT_EQ(s.budget.evaluations, 6u);
  EXPECT_EQ(sk->title, "Truth table of f over p, q");
  EXPECT_EQ(sk->caption,
            "Every assignment of true (1) and false (0) to p, q (4 rows), each computed with the variables of f "
            "replaced by those values. Column f: the formula's value in that row; 1 of 4 rows make it true. Ringed: "
            "at (p = 1, q = 0).");
}

TEST(TruthTable, FormulaFormWithAnAnswerColumn) {
  // Two formulas share the variables p, q and r, so there are 8 rows, and the answer adds its own
  // column val.
  Answered s("logic", R"({"f": "p or q", "g": "not r"})");
  auto sk = truth_table_figure(s.budget, s.ctx);
  ASSERT_TRUE(sk);
  EXPECT_EQ(sk->title, "Truth table of f and g over p, q, r");
  EXPECT_TRUE(contains(sk->caption, "(8 rows), each computed with the variables of f and g replaced"));
  EXPECT_TRUE(contains(sk->caption,
                       "Columns f: each formula's value in that row; column val (value of the formula): the answer for "
                       "that row's values alone; 6 of 8 rows give true."));
  // Ring: p = 1, q = 0, r absent, so row 4.
  EXPECT_TRUE(contains(sk->caption, "Ringed: at (p = 1, q = 0, r = 0)."));
}

TEST(TruthTable, KarnaughMapOfFiveFormulaVariables) {
  Answered s("logic", R"({"f": "a and b and c", "g": "d or e"})");
  auto sk = truth_table_figure(s.budget, s.ctx);
  ASSERT_TRUE(sk);
  // The answer "at" names p and q, which are not variables here: nothing is ringed.
  EXPECT_EQ(sk->caption,
            "Every assignment of true (1) and false (0) to a, b, c, d, e (32 cells, ordered as a Karnaugh map), each "
            "computed with the variables of f and g replaced by those values. column val (value of the formula): the "
            "answer for that row's values alone; 4 of 32 rows give true.");
  EXPECT_FALSE(contains(sk->body, "class=\"qzp-k\""));
}

TEST(TruthTable, RingNeedsTruthValuesOfVariables) {
  // The hook adds entries to the answer so that the ring must skip unusable ones. The ring takes
  // the first entry whose members are all variables with truth values.
  Pack p = figure_pack([](const std::string& key, const ArgMap& args) {
    NativeOutcome out = figure_hook(key, args);
    auto& entries = std::get<NativeOutcome::Checked>(out.v).entries;
    // In answer order: a text member, more members than variables, then a usable entry.
    entries.insert(entries.begin(), {"good", parse(R"({"q": 2.5})")});
    entries.insert(entries.begin(), {"bad2", parse(R"({"p": 1, "q": 1, "r": 1})")});
    // Every insert goes to the front, so the final order is bad1, bad2, good, then the hook's own
    // entries.
    entries.insert(entries.begin(), {"bad1", parse(R"({"p": "yes"})")});
    return out;
  });
  Answered s("logic", R"({"f": "p and q"})", {}, p);
  auto sk = truth_table_figure(s.budget, s.ctx);
  ASSERT_TRUE(sk);
  // good's q of 2.5 counts as true (1), and its missing p as false (0).
  EXPECT_TRUE(sk->caption.ends_with(" Ringed: good (p = 0, q = 1)."));
}

TEST(TruthTable, FormulaFormNeedsAWordForTrue) {
  // The logic2 pack refuses both probe words for true, so the formula form cannot start; only the
  // two probes are spent.
  Answered s("logic2", R"({"f": "p and q"})");
  EXPECT_FALSE(truth_table_figure(s.budget, s.ctx));
  EXPECT_EQ(s.budget.evaluations, 2u);  // "1" and "true" both refused
}

TEST(TruthTable, OutputsThatAreNeitherNumbersNorBooleans) {
  FigureContext ctx;
  // A text output and a list output give nothing to count, and neither does an empty entry list.
  ctx.entries = {{"t", "", "", Json::string("x")}, {"l", "", "", parse("[1]")}};
  FigureBudget budget = fake_clock_budget(shared_pack(), "logic");
  EXPECT_FALSE(truth_table_figure(budget, ctx));
  ctx.entries.clear();
  EXPECT_FALSE(truth_table_figure(budget, ctx));
}

// ---------------------------------------------------------------- genotypes

TEST(Genotype, BarsAndGrid) {
  // p2 has two genes of three genotypes each, 6 bars, and its entered Aa and bb reuse the answer,
  // leaving 4 evaluations. The grid has 3 x 3 cells for the first gene, and the entered Aa by aa
  // cell is reused, leaving 8.
  Answered s("geno", R"({"p1": "AaBb", "p2": "Aabb"})");
  auto figs = genotype_figures(s.budget, s.ctx);
  ASSERT_EQ(figs.size(), 2u);
  EXPECT_EQ(s.budget.evaluations, 4u + 8u);
  EXPECT_EQ(figs[0].title, "Upper-case letters for each genotype of each gene of p2");
  EXPECT_EQ(figs[0].caption,
            "Each bar: Upper-case letters with one gene of p2 changed to the genotype under it, every other gene and "
            "input as you entered them. Highlighted: your p2 = Aabb, which gives dominant = 3.");
  for (const char* label : {">AA<", ">Aa<", ">aa<", ">BB<", ">Bb<", ">bb<", ">Genotype of one gene of p2<"})
    EXPECT_TRUE(contains(figs[0].body, label)) << label;
  EXPECT_EQ(figs[1].title, "Upper-case letters for every genotype of the first gene of p1 and p2");
  EXPECT_EQ(figs[1].caption,
            "Each cell: Upper-case letters with the first gene of p1 (row) and of p2 (column) as labelled, every "
            "other gene and input as you entered them (your p1 = AaBb, p2 = Aabb; dominant = 3).");
  EXPECT_TRUE(contains(figs[1].body, ">p1 AA<"));
  EXPECT_TRUE(contains(figs[1].body, ">p2 aa<"));
}

TEST(Genotype, WhichInputsAreGenotypes) {
  // Cases with no figures: a text that is not gene pairs ("x"), a different gene letter ("aaCc"),
  // genes in another order ("BbAa") and "Ab". Blanks round a genotype are accepted.
  const std::pair<const char*, size_t> cases[] = {
      {R"({"p1": "AaBb", "p2": "x"})", 0},
      {R"({"p1": "AaBb", "p2": "aaCc"})", 0},
      {R"({"p1": "AaBb", "p2": "BbAa"})", 0},
      {R"({"p1": "AaBb", "p2": "AABB"})", 2},
      {R"({"p1": " AaBb ", "p2": "aabb"})", 2},
      {R"({"p1": "Ab", "p2": "Ab"})", 0},
  };
  for (const auto& [inputs, want] : cases) {
    SCOPED_TRACE(inputs);
    Answered s("geno", inputs);
    EXPECT_EQ(genotype_figures(s.budget, s.ctx).size(), want);
  }
  // p1's texts are recorded: the bars vary only p2, so p1 arrives as entered, while the 8 grid
  // cells other than the reused one rewrite p1 without its blanks.
  TextRecorder rec("p1");
  Answered spaced("geno", R"({"p1": " AaBb ", "p2": "aabb"})", {}, rec.pack);
  rec.seen.clear();
  genotype_figures(spaced.budget, spaced.ctx);
  // The bars leave p1 as entered; the grid's rewritten texts lose the blanks.
  size_t rewritten = 0;
  for (const std::string& t : rec.seen)
    if (t != " AaBb ") {
      EXPECT_EQ(t.find(' '), std::string::npos) << t;
      ++rewritten;
    }
  EXPECT_EQ(rewritten, 8u);
}

TEST(Genotype, MixedPairAsWritten) {
  Answered s("geno", R"({"p1": "aA", "p2": "BB"})");
  // Gene letters differ (a and b): no figures at all.
  EXPECT_TRUE(genotype_figures(s.budget, s.ctx).empty());
  Answered same("geno", R"({"p1": "BB", "p2": "aA"})");
  EXPECT_TRUE(genotype_figures(same.budget, same.ctx).empty());
  // AA and aA share the gene letter, and the bar label keeps the order "aA" as entered instead of
  // writing "Aa".
  Answered mixed("geno", R"({"p1": "AA", "p2": "aA"})");
  auto figs = genotype_figures(mixed.budget, mixed.ctx);
  ASSERT_FALSE(figs.empty());
  EXPECT_TRUE(contains(figs[0].body, ">aA<"));
  EXPECT_FALSE(contains(figs[0].body, ">Aa<"));
}

TEST(Genotype, EvaluationsLeftDecide) {
  // Three genes: the bars need 6 evaluations, the grid 8 after them.
  struct Case {
    uint64_t budget;
    size_t figures;
  };
  // Three genes need 6 evaluations for the bars and 8 more for the grid. A limit of 5 draws
  // nothing, 6 and 13 draw only the bars, and 14 draws both.
  const Case cases[] = {{5, 0}, {6, 1}, {14, 2}, {13, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    Answered s("geno", R"({"p1": "AaBbCc", "p2": "aabbcc"})", c.budget);
    s.budget.answer_work.reset();
    auto figs = genotype_figures(s.budget, s.ctx);
    EXPECT_EQ(figs.size(), c.figures);
  }
}

}  // namespace
}  // namespace qz
