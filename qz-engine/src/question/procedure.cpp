// The procedure reader: one question read as a question for one procedure of the package.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "internal.hpp"
#include "solve/text.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

namespace {

using detail::fill;
using namespace std::string_view_literals;

constexpr size_t kMaxRunNumbers = 2000;
constexpr float kListMargin = 1.25f;
constexpr float kNumberMargin = 1.5f;
constexpr double kRadiansPerDegree = 0.017453292519943295;  // the unit table's degree

bool is_number_type(const std::string& t) { return t.empty() || t == "number" || t == "integer"; }

bool shape_fits(const Json& list, const std::string& type) {
  if (!list.is_array()) return false;
  const auto& items = list.items();
  if (type == "vector") return items.empty() || !items[0].is_array();
  if (items.empty() || !items[0].is_array()) return false;
  const auto& inner = items[0].items();
  return inner.empty() || !inner[0].is_array();
}

int64_t saturating_trunc(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

bool is_whole(double v) { return std::isfinite(v) && v == std::trunc(v); }

}  // namespace

bool is_ordinal_ending(const std::string& lower) {
  static const WordSet kEndings = {"st", "nd", "rd", "th"};
  return kEndings.count(lower) != 0;
}

bool ends_segment(const Token& t) {
  return t.kind == TokenKind::Symbol && t.text.size() == 1 && std::string_view(",.?!;").find(t.text[0]) != std::string_view::npos;
}

bool is_operator(const Token& t) {
  return t.kind == TokenKind::Symbol && t.text.size() == 1 && std::string_view("+-*/^=<>()|").find(t.text[0]) != std::string_view::npos;
}

// Whether a formula goes on after the number: an operator, or a variable written onto it
// ("12y", "2sin", "4i").
bool formula_after(Tokens tokens, size_t k, bool unit) {
  if (k + 1 >= tokens.size()) return false;
  const Token& next = tokens[k + 1];
  if (is_operator(next)) return true;
  return next.kind == TokenKind::Word && !next.space_before && !unit && !is_ordinal_ending(next.lower);
}

// "b = (-7)", "a slope of (-2)": a number in parentheses of its own, not a function's argument
// ("f(3)", "2(3)") nor a factor of what follows ("(-7)x", "(-7)^2").
bool parenthesised_alone(Tokens tokens, size_t k) {
  if (k == 0 || k + 1 >= tokens.size() || tokens[k - 1].text != "(" || tokens[k + 1].text != ")") return false;
  if (k >= 2 && !tokens[k - 1].space_before) {
    const Token& before = tokens[k - 2];
    if (before.kind == TokenKind::Word || before.kind == TokenKind::Number || before.text == ")") return false;
  }
  if (k + 2 < tokens.size()) {
    const Token& after = tokens[k + 2];
    if (is_operator(after) || (after.kind == TokenKind::Word && !after.space_before)) return false;
  }
  return true;
}

namespace {

class ProcedureReader {
 public:
  ProcedureReader(const Pack& pack, const SearchIndex& index, const Procedure& proc, const QuestionFacts& facts)
      : pack_(pack), index_(index), proc_(proc), facts_(facts), tokens_(facts.tokens), question_set_(facts.word_set),
        used_(tokens_.size(), false), placed_at_(tokens_.size(), nullptr) {
    const Tokens tokens = tokens_;
    prof_ = indexed_profile(pack, index, proc);
    if (prof_) profile_at_ = static_cast<uint32_t>(prof_ - index.profiles.data());
    if (!prof_) prof_ = &own_.emplace(procedure_profile(pack, index, proc));
    reading_.capability = proc.key;
    const float n = static_cast<float>(index.entries.size());
    distinctive_ = std::log(n / 15.0f + 1.0f);
    // An altered number is never placed bare: the ask entry notes it for every reading.
    for (size_t k = 0; k < tokens.size(); ++k) used_[k] = tokens[k].altered;
  }

  QuestionReading read() {
    if (tokens_.size() > 2) explicit_assignments();
    place_lists();
    place_numbers();
    place_choices();
    assemble();
    counts_unread();
    asked_quantity();
    const bool doubted = !reading_.doubt.empty();
    const ReadingMarks marks{proc_, *prof_, profile_at_, facts_, used_, placed_at_, named_, placed_, own_formula_};
    TokenAccount account = account_tokens(marks);
    for (const std::string& symbol : account.unsure) mark_unsure(symbol);
    if (account.note) note(std::move(*account.note));
    // "a = 2" names the a of whatever formula the question writes ("[[a, b], [c, d]]", "ax + b"):
    // where the question speaks of things this capability does not, and asks for no result it
    // gives, its own a may be another.
    // Asked about a thing it does not know ("how long", "how many years"), for no result it
    // gives, and not given all it needs, the question is one of another capability, which may
    // take the same values as other things. An operation ("twice") may be asked of its result.
    if (foreign_ && !reading_.target) {
      for (const std::string& symbol : letters_) mark_unsure(symbol);
      if (!reading_.needs.empty() && !foreign_operation_)
        for (const auto& [symbol, value] : reading_.inputs) mark_unsure(symbol);
    }
    // A number said after the question qualifies this capability's result only where nothing
    // else in the reading is in doubt.
    if (doubted && qualifying_rows_ > 0)
      for (const InputSpec& in : proc_.inputs)
        if (in.type != "choice" && in.type != "boolean" && placed_.count(in.symbol)) mark_unsure(in.symbol);
    choices_alone();
    choice_unsaid();
    return std::move(reading_);
  }

 private:
  void note(std::string text) { reading_.doubt.push_back(std::move(text)); }

  void mark_unsure(const std::string& symbol) {
    if (std::find(reading_.unsure.begin(), reading_.unsure.end(), symbol) == reading_.unsure.end())
      reading_.unsure.push_back(symbol);
  }

  // A word such as "degrees" or "sin" picks a choice of whatever the question is about; where
  // the question speaks of things this capability does not, or states values it has no input
  // for while it needs others, and none of its numbers is surely this capability's, neither is
  // the choice.
  void choices_alone() {
    if (!foreign_ && !(values_left() && !reading_.needs.empty())) return;
    const bool numbers = std::any_of(tokens_.begin(), tokens_.end(), [](const Token& t) {
      return t.kind == TokenKind::Number || t.kind == TokenKind::Group;
    });
    if (!numbers) return;
    auto is_choice = [&](const std::string& symbol) {
      for (const InputSpec& in : proc_.inputs)
        if (in.symbol == symbol) return in.type == "choice" || in.type == "boolean";
      return false;
    };
    for (const auto& [symbol, value] : reading_.inputs)
      if (!is_choice(symbol) && std::find(reading_.unsure.begin(), reading_.unsure.end(), symbol) == reading_.unsure.end())
        return;
    for (const auto& [symbol, value] : reading_.inputs) mark_unsure(symbol);
  }

  // Whether a value the question states outside a formula found no input here: it is another
  // capability's. (One of a formula this reader cannot read may be this capability's own.)
  bool values_left() const {
    if (result_stated_) return true;
    if (reading_.unread <= own_lists_ + own_rows_) return false;
    for (size_t k = 0; k < tokens_.size(); ++k)
      if (facts_.numbers[k] && !placed_at_[k] && !facts_.numbers[k]->formula) return true;
    return false;
  }

  // A required choice says what kind of problem it is ("<" of an inequality): where the question
  // names none of its choices, it may be another capability's problem, with these values.
  void choice_unsaid() {
    for (const InputSpec& in : proc_.inputs)
      if (in.type == "choice" && in.required &&
          std::find(reading_.needs.begin(), reading_.needs.end(), in.symbol) != reading_.needs.end()) {
        for (const auto& [symbol, value] : reading_.inputs) mark_unsure(symbol);
        return;
      }
  }

  const InputProfile& words_of(const InputSpec& in) const {
    return prof_->inputs[static_cast<size_t>(&in - proc_.inputs.data())];
  }
  const OutputProfile& words_of(const OutputSpec& out) const {
    return prof_->outputs[static_cast<size_t>(&out - proc_.outputs.data())];
  }

  void place(const std::string& symbol, InputValue v) {
    placed_[symbol] = std::move(v);
    placed_set_.insert(symbol);
  }

  // "A" and "a" may be different inputs (an angle and its opposite side): the symbol as
  // written wins, and where case tells inputs apart, "b" is no other name of "B".
  const InputSpec* input_named(const Token& t) const {
    for (const InputSpec& in : proc_.inputs)
      if (in.symbol == t.text) return &in;
    const InputSpec* blind = nullptr;
    for (const InputSpec& in : proc_.inputs) {
      if (words_of(in).lower_symbol != t.lower) continue;
      if (blind) return nullptr;
      blind = &in;
    }
    if (!blind) return nullptr;
    for (const InputSpec& a : proc_.inputs)
      for (const InputSpec& b : proc_.inputs)
        if (&a != &b && a.symbol != b.symbol && words_of(a).lower_symbol == words_of(b).lower_symbol) return nullptr;
    // Nor where the question itself gives "a" and "A" apart: two quantities, not one twice.
    for (size_t k = 0; k + 1 < tokens_.size(); ++k)
      if (tokens_[k].kind == TokenKind::Word && tokens_[k].text == blind->symbol &&
          (tokens_[k + 1].text == "=" || tokens_[k + 1].text == ":"))
        return nullptr;
    return blind;
  }

  // "a = 11" beside an angle "A": where another capability takes "a" as written (the side
  // opposite A), the letter names that quantity, not this one's of the other case.
  bool written_for_another(const Token& t, const InputSpec& in) const {
    if (t.text == in.symbol || char_count(in.symbol) != 1) return false;
    return index_.written_symbols.count(t.text) != 0;
  }

  // ---- explicit assignments: "x = 3", "mode: left"
  std::optional<InputValue> assigned_number(const InputSpec& in, size_t v) {
    if (!is_number_type(in.type) || tokens_[v].altered || !facts_.numbers[v]) return std::nullopt;
    const QuestionFacts::Number& n = *facts_.numbers[v];
    const std::optional<UnitReading>& unit = n.unit;
    // "y = 3x + 2" gives y no value 3.
    const bool closing = v + 1 < tokens_.size() && tokens_[v + 1].text == ")";
    if (!closing && formula_after(tokens_, v, unit || n.word_unit || n.percent)) {
      note(fill("{} is written as an expression this reader does not read", {in.symbol}));
      return std::nullopt;
    }
    const Dims& dims = kind_dims(pack_, in.kind);
    if (!dims_dimensionless(dims)) {
      if (auto text = unit_text(n, dims)) {
        const size_t span = unit ? unit->tokens : n.word_unit->tokens;
        for (size_t k = 1; k <= span && v + k < tokens_.size(); ++k) used_[v + k] = true;
        return InputValue::text(tokens_[v].text + " " + *text);
      }
      note(fill("{} needs a unit of its kind", {in.symbol}));
      return std::nullopt;
    }
    if (unit && !dims_dimensionless(unit->unit.dims)) {
      note(fill("{} is a pure number, but a unit is written after it", {in.symbol}));
      return std::nullopt;
    }
    double x = in_own_unit(v, in, tokens_[v].value);
    // As with a free number: an input that is itself a percentage takes 15% as 15.
    if (n.percent) {
      if (!percent_input(in)) {
        x /= 100;
        hundredths_.insert(in.symbol);
      }
      used_[v + 1] = true;
    }
    return InputValue::flt(x);
  }

  // The unit text a number takes into a kind with this dimension: its own, or the unit table's
  // name for the unit word after it.
  static std::optional<std::string> unit_text(const QuestionFacts::Number& n, const Dims& dims) {
    if (n.unit && n.unit->unit.dims == dims) return n.unit->text;
    if (n.word_unit && !n.word_unit->table_name.empty() && n.word_unit->unit.dims == dims) return n.word_unit->table_name;
    return std::nullopt;
  }

  // A bare number in an input that takes no unit is right only in the one unit the question
  // uses for its quantity. Where the question writes two units of one dimension, a bare answer
  // is in neither ("2 metres, in centimetres"); where two of its values have them ("6 feet and
  // 2 inches"), or a value has another unit than the input's own ("time in years" given in
  // months), those values are not sure either.
  void check_units(const InputSpec& in, size_t pos) {
    if (!dims_dimensionless(kind_dims(pack_, in.kind))) return;
    if (facts_.unit_clash && !clash_noted_) {
      note(fill("'{}' and '{}' are units of one quantity, which this reader does not convert",
                {facts_.unit_clash->first, facts_.unit_clash->second}));
      clash_noted_ = true;
    }
    if (facts_.numbers[pos]->unit_clash) unsure_.insert(in.symbol);
    const std::optional<UnitWord>& word = facts_.numbers[pos]->word_unit;
    const std::optional<UnitWord>& own = words_of(in).measured_in;
    if (word && own && word->unit.dims == own->unit.dims && !numbers_equal(word->unit.factor, own->unit.factor)) {
      note(fill("{} is measured in '{}', but the question writes '{}'", {in.symbol, own->written, word->written}));
      unsure_.insert(in.symbol);
    }
  }

  std::optional<InputValue> assigned_value(const InputSpec& in, size_t v) {
    const Token& t = tokens_[v];
    switch (t.kind) {
      case TokenKind::Number: return assigned_number(in, v);
      case TokenKind::Group: {
        if (is_number_type(in.type)) return std::nullopt;
        if (auto list = parse_group_value(t.text); list && list->is_array()) return InputValue::json(std::move(*list));
        return std::nullopt;
      }
      case TokenKind::Symbol: return std::nullopt;
      case TokenKind::Word: {
        if (in.type != "choice" && in.type != "text") return std::nullopt;
        bool ends = v + 1 >= tokens_.size();
        if (!ends) {
          const Token& next = tokens_[v + 1];
          ends = next.text == "." || next.text == "," || next.text == ";" || next.text == "?" || next.text == "!" ||
                 next.lower == "and";
        }
        if (ends) return InputValue::text(t.text);
        note(fill("{} is written as an expression this reader does not read", {in.symbol}));
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  // "a" before a noun ("the roots of a cubic with a = 1") is the article, not the letter.
  bool article(size_t k) const {
    static const WordSet kJoins = {"and", "or", "of", "is", "are", "to", "in"};
    if (tokens_[k].text != "a" || k + 1 >= tokens_.size()) return false;
    const Token& next = tokens_[k + 1];
    return next.kind == TokenKind::Word && next.space_before && char_count(next.text) > 1 && !kJoins.count(next.lower);
  }

  // "bx" is a term of a formula beside a sign ("ax + by = c"), "by" of "2 by 2" a word.
  bool beside_operator(size_t k) const {
    return (k > 0 && is_operator(tokens_[k - 1])) || (k + 1 < tokens_.size() && is_operator(tokens_[k + 1]));
  }

  // Whether the letter assigned at i is written again in a formula of the question ("solve
  // ax + b = c", "log base b of x", "C(n, k)"): the question's formula says what it is, and
  // only a complete reading shows that formula to be this capability's.
  bool letter_in_formula(size_t i) const {
    const std::string& letter = tokens_[i].text;
    for (size_t k = 0; k < tokens_.size(); ++k) {
      if (k == i || article(k) || (k >= own_formula_.first && k < own_formula_.second)) continue;
      const Token& t = tokens_[k];
      if (t.kind == TokenKind::Word && (t.text == letter || (t.text.size() == 2 && t.text.compare(0, 1, letter) == 0 &&
                                                              std::string_view("xyz").find(t.text[1]) != std::string_view::npos &&
                                                              beside_operator(k))))
        return true;
      if (t.kind == TokenKind::Group)
        for (size_t at = t.text.find(letter); at != std::string::npos; at = t.text.find(letter, at + 1))
          if ((at == 0 || !std::isalnum(static_cast<unsigned char>(t.text[at - 1]))) &&
              (at + letter.size() >= t.text.size() || !std::isalnum(static_cast<unsigned char>(t.text[at + letter.size()]))))
            return true;
    }
    return false;
  }

  // Where the question writes the formula of this capability's name as the name writes it
  // ("Radical equation sqrt(ax + b) = cx + d: b = 4, ..."), its letters are this capability's own.
  void find_own_formula() {
    const std::vector<Token>& formula = prof_->name_formula;
    if (formula.empty()) return;
    auto same = [](const Token& a, const Token& b) { return a.text == b.text; };
    auto at = std::search(tokens_.begin(), tokens_.end(), formula.begin(), formula.end(), same);
    if (at == tokens_.end()) return;
    own_formula_.first = static_cast<size_t>(at - tokens_.begin());
    own_formula_.second = own_formula_.first + formula.size();
  }

  void explicit_assignments() {
    find_own_formula();
    for (size_t i = 0; i + 3 <= tokens_.size(); ++i) {
      if (tokens_[i].kind != TokenKind::Word) continue;
      if (tokens_[i + 1].text != "=" && tokens_[i + 1].text != ":") continue;
      const InputSpec* in = input_named(tokens_[i]);
      const size_t v = tokens_[i + 2].text == "(" && parenthesised_alone(tokens_, i + 3) ? i + 3 : i + 2;
      if (in && written_for_another(tokens_[i], *in)) in = nullptr;
      if (!in) {
        if (index_.input_symbols.count(tokens_[i].lower) &&
            (tokens_[v].kind == TokenKind::Number || tokens_[v].kind == TokenKind::Group)) {
          used_[v] = true;
          ++reading_.unread;
        }
        continue;
      }
      // "a = 19 ft" gives a length, which no angle "A" takes, and "m = 30 degrees" an angle, which
      // no slope takes: a value for another quantity.
      const bool angle = measured_angle(*in) || own_angle_unit(*in);
      if (facts_.numbers[v] && ((angle && facts_.numbers[v]->word_unit) || (!angle && angle_unit(v)))) {
        used_[v] = true;
        ++reading_.unread;
        continue;
      }
      auto value = assigned_value(*in, v);
      if (!value) continue;
      if (tokens_[v].kind == TokenKind::Number) check_units(*in, v);
      const bool twice = placed_.count(in->symbol) != 0;
      if (twice) note(fill("{} is given twice", {in->symbol}));
      // "A = 90" for an input "a" may name another quantity (an angle, not its side); "N0" for
      // "n0" names no other.
      const bool other_case = tokens_[i].text != in->symbol && char_count(in->symbol) == 1;
      if (twice || other_case || !angle_fits(v, *in, true)) unsure_.insert(in->symbol);
      if (char_count(in->symbol) == 1) {
        letters_.push_back(in->symbol);
        if (letter_in_formula(i)) unsure_.insert(in->symbol);
      }
      place(in->symbol, std::move(*value));
      named_.push_back(&in->symbol);
      for (size_t k = i; k <= v; ++k) {
        used_[k] = true;
        placed_at_[k] = &in->symbol;
      }
    }
  }

  // ---- lists
  void collect_lists(std::vector<std::pair<size_t, Json>>& lists) {
    bool has_list_input = std::any_of(proc_.inputs.begin(), proc_.inputs.end(), [](const InputSpec& in) {
      return in.type == "vector" || in.type == "matrix" || in.type == "edges";
    });
    size_t paren_groups = 0;
    for (const Token& t : tokens_)
      if (t.kind == TokenKind::Group && !t.text.empty() && t.text[0] == '(') ++paren_groups;
    const size_t n = tokens_.size();
    size_t j = 0;
    while (j < n) {
      const Token& t = tokens_[j];
      if (t.kind == TokenKind::Group && !used_[j]) {
        if (!t.text.empty() && t.text[0] == '(' && paren_groups >= 2)
          note("points written as pairs are read only by a documented form");
        if (auto list = parse_group_value(t.text)) {
          lists.emplace_back(j, std::move(*list));
        } else {
          note("a list that is not a list of numbers");
        }
        used_[j] = true;
        ++j;
        continue;
      }
      if (!has_list_input || t.kind != TokenKind::Number || used_[j]) {
        ++j;
        continue;
      }
      std::vector<size_t> run = {j};
      size_t cur = j;
      while (run.size() < kMaxRunNumbers) {
        size_t p = cur + 1;
        bool comma = false, conj = false;
        if (p < n && tokens_[p].text == ",") {
          ++p;
          comma = true;
        }
        if (p < n && tokens_[p].lower == "and") {
          ++p;
          conj = true;
        }
        if (!comma && !conj) break;
        if (conj && p + 1 < n && tokens_[p + 1].text == ",") break;
        if (p >= n || tokens_[p].kind != TokenKind::Number || used_[p]) break;
        run.push_back(p);
        if (conj) break;
        cur = p;
      }
      if (run.size() < 3) {
        ++j;
        continue;
      }
      Json list = Json::array();
      for (size_t k : run) {
        list.push(float_json(tokens_[k].value));
        used_[k] = true;
      }
      lists.emplace_back(j, std::move(list));
      j = run.back() + 1;
    }
  }

  // "u = <1, 2, 3>", "v = [4, 5]": the list placed into the input its symbol names is that
  // input's assignment, symbol and sign read with it.
  void list_named(size_t pos, const std::string& symbol) {
    size_t eq = pos;
    if (tokens_[pos].kind == TokenKind::Number && eq > 0 && (tokens_[eq - 1].text == "<" || tokens_[eq - 1].text == "(")) --eq;
    if (eq < 2 || (tokens_[eq - 1].text != "=" && tokens_[eq - 1].text != ":")) return;
    const Token& name = tokens_[eq - 2];
    if (name.kind != TokenKind::Word || name.text != symbol) return;
    for (size_t k = eq - 2; k < eq; ++k) {
      used_[k] = true;
      placed_at_[k] = &symbol;
    }
  }

  void place_lists() {
    std::vector<std::pair<size_t, Json>> lists;
    collect_lists(lists);
    std::vector<const InputSpec*> open = open_array_inputs(proc_.inputs, placed_set_);
    bool lists_unsure = false;
    if (lists.size() >= 2 && !open.empty()) {
      std::vector<std::vector<float>> rows;
      bool any = false;
      for (const auto& [pos, list] : lists) {
        std::vector<float> row;
        auto ctx = context_words(tokens_, pos, 0);
        for (const InputSpec* in : open) {
          float cell = shape_fits(list, in->type) ? context_score(ctx, words_of(*in).words, index_.idf) : 0.0f;
          any = any || cell > 0.0f;
          row.push_back(cell);
        }
        rows.push_back(std::move(row));
      }
      ValueAssignment a = assign_values(rows, kListMargin);
      if (a.open_rows.empty()) {
        for (auto [r, c] : a.pairs) {
          place(open[c]->symbol, InputValue::json(lists[r].second));
          placed_at_[lists[r].first] = &open[c]->symbol;
          list_named(lists[r].first, open[c]->symbol);
        }
        return;
      }
      if (any) {
        note("which list is which is not clear from the words before them");
        lists_unsure = true;
      }
    }
    size_t cursor = 0;
    for (const auto& [pos, list] : lists) {
      const size_t depth = list_depth(list);
      bool placed = false;
      while (cursor < open.size()) {
        const InputSpec* in = open[cursor];
        bool fits = (in->type == "vector" && depth == 1) || ((in->type == "matrix" || in->type == "edges") && depth == 2);
        if (fits) {
          if (lists_unsure) unsure_.insert(in->symbol);
          place(in->symbol, InputValue::json(list));
          placed_at_[pos] = &in->symbol;
          list_named(pos, in->symbol);
          ++cursor;
          placed = true;
          break;
        }
        if (in->required) break;
        ++cursor;
      }
      if (!placed) {
        ++reading_.unread;
        // "the line through (0, 4)": a point this capability takes as two numbers, which no
        // reading here splits, is no value of another capability.
        const bool flat = list.is_array() && list.items().size() >= 2 && list_depth(list) == 1;
        if (flat && open_number_inputs(proc_.inputs, placed_set_).size() >= list.items().size()) ++own_lists_;
      }
    }
  }

  // ---- numbers
  struct FreeNumber {
    size_t pos;
    bool percent;
    bool formula;
    const std::optional<UnitReading>& unit;
    const std::vector<ContextWord>& context;
    const QuestionFacts::Number& facts;
  };

  bool compatible(const FreeNumber& f, const InputSpec& in) const {
    const Dims& dims = kind_dims(pack_, in.kind);
    if (dims_dimensionless(dims)) {
      if (f.unit && !dims_dimensionless(f.unit->unit.dims)) return false;
    } else if (!unit_text(f.facts, dims)) {
      return false;
    }
    if (in.type == "integer" && (!is_whole(tokens_[f.pos].value) || f.percent)) return false;
    // "an angle of 30 degrees" is no slope, length or count
    if (angle_unit(f.pos) && !own_angle_unit(in) && !measured_angle(in)) return false;
    // "the cube roots of -64": a number outside an input's declared bounds belongs to another input.
    if (dims_dimensionless(dims) && !f.percent) {
      const double v = tokens_[f.pos].value;
      if ((in.min && v < in.min->value) || (in.max && v > in.max->value)) return false;
    }
    return true;
  }

  // The one number left for the one required input left, when nothing in the words says otherwise.
  bool last_open_fits(const FreeNumber& f, const InputSpec& in) const {
    if (!dims_dimensionless(kind_dims(pack_, in.kind))) return false;
    if (!compatible(f, in)) return false;
    for (const std::string& t : words_of(in).meaning_terms)
      if (!is_generic_data_noun(t) && char_count(t) != 1) return false;
    for (const OutputSpec& out : proc_.outputs)
      if (context_score(f.context, words_of(out).meaning, index_.idf) > 0.0f) return false;
    return true;
  }

  bool percent_input(const InputSpec& in) const { return words_of(in).percent; }

  // A percentage, a rate or a fraction of something: what "15%" may state.
  bool takes_share(const InputSpec& in) const {
    static const WordSet kShares = {"rate", "fraction", "proportion", "ratio", "probability", "share"};
    const WordSet& words = words_of(in).words;
    return percent_input(in) || std::any_of(kShares.begin(), kShares.end(), [&](const std::string& w) { return words.count(w) != 0; });
  }

  bool measured_angle(const InputSpec& in) const { return words_of(in).angle; }

  // The angle unit written after the number at v: 'd' for degrees, 'r' for radians, 0 for none.
  char angle_unit(size_t v) const { return facts_.numbers[v] ? facts_.numbers[v]->angle : 0; }

  // The one angle unit an input's meaning gives it ("angle A, degrees"), if any.
  char own_angle_unit(const InputSpec& in) const { return words_of(in).angle_unit; }

  // An angle written in degrees or radians is no value of a side, a quadrant or a count, nor,
  // unless named by its symbol (and converted), of an angle in the other unit: "how many radians
  // is 30 degrees" gives no angle in radians to a converter from radians.
  bool angle_fits(size_t v, const InputSpec& in, bool named = false) const {
    const char written = angle_unit(v), own = own_angle_unit(in);
    if (!written) return true;
    if (own) return named || written == own;
    return measured_angle(in);
  }

  // An angle given by name in the other unit than the input's own ("A = 1.3 radians" for an
  // angle in degrees) is the same angle in the input's unit.
  double in_own_unit(size_t v, const InputSpec& in, double x) const {
    const char written = angle_unit(v), own = own_angle_unit(in);
    if (!written || !own || written == own) return x;
    return own == 'd' ? x / kRadiansPerDegree : x * kRadiansPerDegree;
  }

  // A generic noun ("number") or a variable's letter ("x" of "log base 5 of x equals 2") fits
  // every input that mentions one alike; and the quantity the question asks for ("what is the
  // half-life for a decay constant of 0.5") is the one its numbers are not.
  bool specific_context(const FreeNumber& f, const InputSpec& in) const {
    const WordSet& words = words_of(in).words;
    return std::any_of(f.context.begin(), f.context.end(), [&](const ContextWord& w) {
      return !is_generic_data_noun(w.word) && char_count(w.word) > 1 && words.count(w.word) && !facts_.phrase_pieces.count(w.word);
    });
  }

  // A plain 0.05 may be a rate of 5 % or a constant of 0.05: only the question's words tell.
  bool marks_percent() const {
    return question_set_.count("percent") || question_set_.count("percentage") ||
           std::any_of(tokens_.begin(), tokens_.end(), [](const Token& t) { return t.text == "%"; });
  }

  InputValue number_value(const FreeNumber& f, const InputSpec& in) const {
    const Token& t = tokens_[f.pos];
    const Dims& dims = kind_dims(pack_, in.kind);
    if (!dims_dimensionless(dims)) return InputValue::text(t.text + " " + unit_text(f.facts, dims).value_or(""));
    if (f.percent && !percent_input(in)) return InputValue::flt(t.value / 100);
    if (in.type == "integer") return InputValue::integer(saturating_trunc(t.value));
    return InputValue::flt(t.value);
  }

  // An input whose meaning says "negative for decay" takes a rate stated for something that
  // decays below zero: the word, not the written sign, says which way it goes. Said only as one
  // of two ("growth or decay"), the word tells nothing.
  InputValue signed_as_said(const InputSpec& in, InputValue value) const {
    if (!value.is_float() || !(value.as_float() > 0)) return value;
    const std::string meaning = lower_text(in.meaning);
    const size_t at = meaning.find("negative for ");
    if (at == std::string::npos) return value;
    size_t end = at + 13;
    while (end < meaning.size() && std::isalpha(static_cast<unsigned char>(meaning[end]))) ++end;
    const std::string_view word = std::string_view(meaning).substr(at + 13, end - at - 13);
    if (word.empty()) return value;
    const std::vector<std::string>& words = facts_.words;
    bool said = false;
    for (size_t i = 0; i < words.size(); ++i) {
      if (words[i].compare(0, word.size(), word) != 0) continue;
      if ((i > 0 && words[i - 1] == "or") || (i + 1 < words.size() && words[i + 1] == "or")) return value;
      said = true;
    }
    return said ? InputValue::flt(-value.as_float()) : value;
  }

  void place_numbers() {
    std::vector<FreeNumber> numbers;
    for (size_t k = 0; k < tokens_.size(); ++k) {
      if (!facts_.numbers[k] || used_[k]) continue;
      const QuestionFacts::Number& n = *facts_.numbers[k];
      numbers.push_back({k, n.percent, n.formula, n.unit, n.context, n});
    }
    std::vector<const InputSpec*> columns = open_number_inputs(proc_.inputs, placed_set_);
    std::vector<std::vector<float>> rows;
    for (const FreeNumber& f : numbers) {
      std::vector<float> row;
      const InputProfile::Choosing role = f.facts.role;
      for (const InputSpec* in : columns) {
        float cell = compatible(f, *in) ? context_score(f.context, words_of(*in).words, index_.idf) : 0.0f;
        if (role != InputProfile::Choosing::None && words_of(*in).choosing != InputProfile::Choosing::None)
          cell = words_of(*in).choosing == role ? std::max(cell, 1.0f) : 0.0f;
        row.push_back(cell);
      }
      rows.push_back(std::move(row));
    }
    ValueAssignment a = assign_values(rows, kNumberMargin);
    std::vector<std::pair<size_t, size_t>> pairs = a.pairs;
    size_t open_rows = a.open_rows.size();
    if (open_rows == 1) {
      std::vector<size_t> required;
      for (size_t c : a.open_columns)
        if (columns[c]->required) required.push_back(c);
      const size_t r = a.open_rows[0];
      bool zero_row = std::all_of(rows[r].begin(), rows[r].end(), [](float x) { return x == 0.0f; });
      if (required.size() == 1 && zero_row && last_open_fits(numbers[r], *columns[required[0]])) {
        pairs.emplace_back(r, required[0]);
        unsure_.insert(columns[required[0]]->symbol);  // no word says so: only a complete reading does
        open_rows = 0;
      }
    }
    // A number left over may be the value some placed input was meant to take, unless it fits
    // open inputs (it is one of theirs, which the words do not tell apart) or stands past all
    // that was read, after a comma or a sentence end ("..., times three": it qualifies the result).
    std::vector<bool> open_column(columns.size(), false);
    for (size_t c : a.open_columns) open_column[c] = true;
    size_t last = 0;
    for (auto [r, c] : pairs) last = std::max(last, numbers[r].pos + 1);
    const size_t trailing = segment_end_after(last);
    std::vector<size_t> loose;
    std::vector<bool> tied_to(columns.size(), false);
    size_t tied = 0, trailing_rows = 0;
    if (open_rows > 0)
      for (size_t o : a.open_rows) {
        bool fits_open = false;
        for (size_t c = 0; c < columns.size(); ++c)
          if (open_column[c] && rows[o][c] > 0.0f) fits_open = tied_to[c] = true;
        if (fits_open) {
          ++tied;
        } else if (numbers[o].pos > trailing) {
          ++trailing_rows;
        } else {
          loose.push_back(o);
        }
      }
    // More numbers than the open inputs they fit are values of something else.
    own_rows_ = std::min<size_t>(tied, static_cast<size_t>(std::count(tied_to.begin(), tied_to.end(), true))) + trailing_rows;
    qualifying_rows_ = trailing_rows;
    auto left_over_fits = [&](size_t c) {
      return std::any_of(loose.begin(), loose.end(), [&](size_t o) {
        return rows[o][c] > 0.0f || std::all_of(rows[o].begin(), rows[o].end(), [](float x) { return x == 0.0f; });
      });
    };
    for (auto [r, c] : pairs) {
      const FreeNumber& f = numbers[r];
      const InputSpec& in = *columns[c];
      float own = context_score(f.context, words_of(in).words, index_.idf);
      for (const OutputSpec& out : proc_.outputs) {
        if (context_score(f.context, words_of(out).words, index_.idf) > own) {
          note(fill("the words before {} describe a result, not {}", {tokens_[f.pos].text, in.symbol}));
          unsure_.insert(in.symbol);
          result_stated_ = true;
          break;
        }
      }
      // "21 ways to choose 2": the noun a number counts may name what this capability gives
      if (const size_t noun = f.facts.end; noun < tokens_.size() && tokens_[noun].kind == TokenKind::Word) {
        const std::string word = normalize_word(tokens_[noun].lower);
        if (prof_->results.count(word) && !words_of(in).words.count(word)) {
          note(fill("the words after {} describe a result, not {}", {tokens_[f.pos].text, in.symbol}));
          unsure_.insert(in.symbol);
          result_stated_ = true;
        }
      }
      // "second term 5" is no value of the first term
      const int8_t said = f.facts.ordinal, own_place = words_of(in).ordinal;
      if (said >= 0 && own_place >= 0 && said != own_place) {
        note(fill("{} is said of the '{}' one, but {} is the '{}' one",
                  {tokens_[f.pos].text, ordinal_word(said), in.symbol, ordinal_word(own_place)}));
        unsure_.insert(in.symbol);
      }
      if (!f.percent && percent_input(in) && !marks_percent()) {
        note(fill("{} goes into {}, a percentage, but the question does not say it is one", {tokens_[f.pos].text, in.symbol}));
        unsure_.insert(in.symbol);
      }
      // A stated value left over may be the one this input was meant to take; a word such as
      // "number" fits every input alike.
      const bool chosen_role = f.facts.role != InputProfile::Choosing::None && f.facts.role == words_of(in).choosing;
      if (f.formula || left_over_fits(c) || reading_.unread > own_lists_ || !(specific_context(f, in) || chosen_role) ||
          !angle_fits(f.pos, in) || tokens_[f.pos].spelt)
        unsure_.insert(in.symbol);
      if (f.percent && !percent_input(in)) hundredths_.insert(in.symbol);
      // "the new price is 15%": a percentage is a share of something, the value only of a share
      if (f.percent && !takes_share(in)) {
        note(fill("{} is given as a percentage, but it is no rate or share", {in.symbol}));
        unsure_.insert(in.symbol);
      }
      const size_t span = f.percent ? 1 : f.unit ? f.unit->tokens : 0;
      read_until_ = std::max(read_until_, f.pos + span + 1);
      check_units(in, f.pos);
      place(in.symbol, signed_as_said(in, number_value(f, in)));
      for (size_t k = f.pos; k <= std::min(f.pos + span, tokens_.size() - 1); ++k) placed_at_[k] = &in.symbol;
    }
    reading_.unread += open_rows;
  }

  // ---- choices
  void place_choices() {
    const std::vector<std::string>& words = facts_.words;
    for (const InputSpec* in : open_choice_inputs(proc_.inputs, placed_set_)) {
      std::vector<const std::string*> named;
      for (size_t c = 0; c < in->choices.size(); ++c) {
        const std::vector<std::string>& nw = words_of(*in).choices[c];
        if (nw.empty() || nw.size() > words.size()) continue;
        if (std::search(words.begin(), words.end(), nw.begin(), nw.end()) != words.end()) named.push_back(&in->choices[c]);
      }
      if (named.size() == 1) {
        place(in->symbol, InputValue::text(*named[0]));
      } else if (named.size() > 1) {
        note(fill("several values of {} are written", {in->symbol}));
      }
    }
  }

  // ---- inputs and needs
  void assemble() {
    for (const InputSpec& in : proc_.inputs) {
      auto it = placed_.find(in.symbol);
      if (it != placed_.end()) {
        reading_.inputs.emplace_back(in.symbol, it->second);
        // A stated value this capability has no input for ("A = 30" beside the legs a and b), or
        // one its words give to a result ("their sum is 20"), says the question is about something
        // else: its other values are no surer.
        const bool stated_left = (reading_.unread > own_lists_ + own_rows_ || result_stated_) && in.type != "choice" && in.type != "boolean";
        if (unsure_.count(in.symbol) || stated_left) reading_.unsure.push_back(in.symbol);
        continue;
      }
      if (in.required) {
        reading_.needs.push_back(in.symbol);
        continue;
      }
      if (in.type == "choice") continue;
      for (const std::string& w : words_of(in).meaning_terms) {
        if (is_generic_data_noun(w) || !question_set_.count(w)) continue;
        auto weight = index_.idf.find(w);
        if (weight == index_.idf.end() || weight->second < distinctive_) continue;
        note(fill("the question mentions '{}' of the optional input {}, which is not read", {w, in.symbol}));
        break;
      }
    }
  }

  // The end of the segment in which the reading last used a token, at or after `from` and past
  // the asking word. Words right after a value or in the asked phrase are read as theirs
  // ("7.5 hours later").
  size_t segment_end_after(size_t from) const {
    for (size_t k = from; k < tokens_.size(); ++k)
      if (used_[k] && !tokens_[k].altered) from = k + 1;
    from = std::max(from, facts_.ending);
    while (from < tokens_.size() && !ends_segment(tokens_[from])) ++from;
    return from;
  }

  // ---- the asked quantity
  const OutputSpec* target_output() const {
    if (!reading_.target) return nullptr;
    for (const OutputSpec& out : proc_.outputs)
      if (out.symbol == *reading_.target) return &out;
    return nullptr;
  }

  void unsaid_qualifier(const OutputSpec& out) {
    if (auto w = first_new_topic_word(words_of(out).qualifier_pieces, question_set_))
      note(fill("the result is the '{}' one, which the question does not say", {*w}));
  }

  void foreign_word(size_t entry) {
    const std::string pattern = "the question asks about '{}', which this capability does not mention";
    for (const std::string& w : facts_.capital_words)
      if (index_.idf.count(w) && !entry_has_word(index_.entries, entry, w)) {
        note(fill(pattern, {w}));
        foreign_ = true;
        return;
      }
    if (const std::string* piece = first_foreign(entry, facts_.clause_words)) {
      note(fill(pattern, {*piece}));
      foreign_ = true;
      // "Give half of that" after a question of a thing this capability does not know halves
      // that thing, not this capability's result.
      foreign_operation_ = is_operation_word(*piece) && !first_foreign(entry, facts_.earlier_clause_words);
    }
  }

  const std::string* first_foreign(size_t entry, const std::vector<std::pair<std::string, QuestionFacts::Foreign>>& words) const {
    for (const auto& [piece, kind] : words) {
      // the signs of the name's own formula, where the question writes it, are this capability's
      bool due = kind == QuestionFacts::Foreign::Sign &&
                 (own_formula_.second == 0 || proc_.name.get().find(piece) == std::string::npos);
      if (kind == QuestionFacts::Foreign::Known) {
        due = !entry_has_word(index_.entries, entry, piece);
      } else if (kind == QuestionFacts::Foreign::Distinctive) {
        auto weight = index_.idf.find(piece);
        due = weight != index_.idf.end() && weight->second >= distinctive_ && !entry_has_word(index_.entries, entry, piece) &&
              !own_symbol_written(proc_, piece);
      }
      if (due) return &piece;
    }
    return nullptr;
  }

  void sibling_words() {
    bool noted = false;
    for (const SiblingWords& sib : prof_->siblings) {
      bool said = std::any_of(sib.telling.begin(), sib.telling.end(),
                              [&](const std::string& w) { return question_set_.count(w) != 0; });
      if (said) continue;
      if (!noted) note(fill("the question does not say '{}', which tells this capability from {}", {sib.telling[0], sib.name}));
      noted = true;
      // "6%" is what a capability of the same inputs that takes a percentage reads; its hundredth
      // here is sure only once the question tells the two apart.
      if (sib.percent)
        for (const std::string& symbol : hundredths_) mark_unsure(symbol);
    }
  }

  void asked_word_notes(const std::vector<std::string>& asked, const OutputSpec* target) {
    const WordSet& caps = target ? words_of(*target).capability : prof_->capability;
    for (const std::string& word : asked) {
      std::string w = normalize_word(word);
      if (is_stop_word(w) || is_generic_data_noun(w)) continue;
      if (char_count(w) < 3) {
        note(fill("the asked quantity is written as the symbol '{}'", {w}));
        return;
      }
      if (caps.count(w)) continue;
      if (word.find('-') != std::string::npos) {
        bool covered = true;
        for (const std::string& p : split_on(word, '-')) {
          std::string piece = normalize_word(p);
          covered = covered && (char_count(piece) <= 2 || is_stop_word(piece) || is_generic_data_noun(piece) ||
                                caps.count(piece));
        }
        if (covered) continue;
      }
      note(fill("the asked '{}' is not a word of this capability", {w}));
      return;
    }
  }

  void of_word_notes(const std::vector<std::string>& of_words) {
    const WordSet& naming = prof_->naming;
    for (const std::string& word : of_words)
      for (const std::string& piece : hyphen_pieces(word)) {
        if (is_stop_word(piece) || is_generic_data_noun(piece)) continue;
        if (!naming.count(piece)) {
          note(fill("the question asks about a result of '{}', which this capability does not name", {piece}));
          return;
        }
      }
  }

  // The word that tells the asked result from what is given ("perpendicular" of the slope of a
  // perpendicular line), said twice, may ask for the result of a result ("a line perpendicular
  // to its perpendicular"), which one reading by this capability does not give.
  void telling_word_twice(const OutputSpec& out) {
    const std::string* twice = nullptr;
    for (const std::string& w : words_of(out).meaning) {
      if (char_count(w) < 3 || is_generic_data_noun(w) || (twice && *twice < w)) continue;
      auto weight = index_.idf.find(w);
      if (weight == index_.idf.end() || weight->second < distinctive_) continue;
      if (std::any_of(proc_.inputs.begin(), proc_.inputs.end(), [&](const InputSpec& in) { return words_of(in).words.count(w) != 0; }))
        continue;
      if (!question_set_.count(w)) continue;
      size_t said = 0;
      for (const std::string& q : facts_.words)
        if (normalize_word(q) == w) ++said;
      if (said >= 2) twice = &w;
    }
    if (twice)
      reading_.late_doubt.push_back(fill("the question says '{}' more than once, which this reader reads as once", {*twice}));
  }

  // Whether a word piece (normalised) is one of this capability's own words.
  bool own_word(const std::string& piece) const {
    if (prof_->entry && entry_has_word(index_.entries, *prof_->entry, piece)) return true;
    if (prof_->naming.count(piece) || prof_->capability.count(piece)) return true;
    for (const InputProfile& in : prof_->inputs)
      for (const std::vector<std::string>& choice : in.choices)
        for (const std::string& w : choice)
          if (w == piece || normalize_word(w) == piece) return true;
    return false;
  }

  // "From fourteen candidates, ...": a number in words that counts things this capability does
  // not speak of is a stated value no input took, and the numbers placed are no surer.
  void counts_unread() {
    for (size_t noun : facts_.counted) {
      const std::string piece = normalize_word(remove_char(tokens_[noun].lower, '\''));
      if (is_stop_word(piece) || is_generic_data_noun(piece) || own_word(piece)) continue;
      for (const InputSpec& in : proc_.inputs)
        if (is_number_type(in.type) && placed_.count(in.symbol)) mark_unsure(in.symbol);
      return;
    }
  }

  void asked_quantity() {
    reading_.target = pick_asked_output(proc_, *prof_, facts_);
    const OutputSpec* target = target_output();
    if (!reading_.target) {
      note("the question does not name a result this capability gives");
    } else if (target) {
      unsaid_qualifier(*target);
      telling_word_twice(*target);
    }
    if (prof_->entry) foreign_word(*prof_->entry);
    sibling_words();

    const OutputPhrase& phrase = facts_.phrase;
    if (phrase.words.empty()) note("the question does not say which quantity it asks for");

    if (reading_.target) {
      WordSet asked;
      for (const std::string& w : phrase.words) add_topic_word(asked, w);
      for (const std::string& w : phrase.of_words) add_topic_word(asked, w);
      static const WordSet kNone;
      const size_t count = shared_word_count(asked, target ? words_of(*target).asked : kNone);
      reading_.reading_score = static_cast<float>(count) + (*reading_.target == proc_.primary ? 1.5f : 0.0f);
      for (const InputSpec& in : proc_.inputs)
        if (shared_word_count(asked, words_of(in).words) > count) {
          note(fill("the asked quantity is the input {}", {in.symbol}));
          break;
        }
    }
    asked_word_notes(phrase.words, target);
    if (!phrase.of_words.empty()) of_word_notes(phrase.of_words);
    needed_input_asked(phrase.words);
  }

  // "How many years until it doubles?" of a capability that needs a time in years: the question
  // asks in the unit of a value this capability takes, not for one it gives; it is another's, and
  // the values placed are no surer.
  void needed_input_asked(const std::vector<std::string>& words) {
    for (const InputSpec& in : proc_.inputs) {
      const std::optional<UnitWord>& unit = words_of(in).measured_in;
      if (!unit || std::find(reading_.needs.begin(), reading_.needs.end(), in.symbol) == reading_.needs.end()) continue;
      const std::string written = normalize_word(lower_text(unit->written));
      if (std::none_of(words.begin(), words.end(), [&](const std::string& w) { return normalize_word(w) == written; }))
        continue;
      for (const auto& [symbol, value] : reading_.inputs) mark_unsure(symbol);
      return;
    }
  }

  const Pack& pack_;
  const SearchIndex& index_;
  const Procedure& proc_;
  const QuestionFacts& facts_;
  Tokens tokens_;
  const WordSet& question_set_;
  std::vector<bool> used_;
  std::optional<ProcedureProfile> own_;
  const ProcedureProfile* prof_ = nullptr;
  uint32_t profile_at_ = ReadingMarks::kNotIndexed;  // its place among the index's profiles
  std::unordered_map<std::string, InputValue> placed_;
  WordSet placed_set_;
  std::vector<const std::string*> placed_at_;  // per token, the input symbol of the value it writes
  std::vector<const std::string*> named_;      // the symbols of inputs given a value by name ("x = 3")
  WordSet unsure_;
  WordSet hundredths_;  // inputs given a percentage as its hundredth ("6%" as 0.06)
  std::vector<std::string> letters_;  // inputs set by an assignment to a one-letter symbol
  size_t read_until_ = 0;  // past the last free number placed, with its unit
  bool result_stated_ = false;
  bool foreign_ = false;
  bool foreign_operation_ = false;  // the foreign word names an arithmetic operation ("twice")
  bool clash_noted_ = false;
  std::pair<size_t, size_t> own_formula_ = {0, 0};  // the tokens that write the name's formula
  uint64_t own_lists_ = 0;  // unread lists this capability's open number inputs could hold
  uint64_t qualifying_rows_ = 0;  // numbers left over past all that was read
  uint64_t own_rows_ = 0;   // numbers left over that its open inputs could hold, or that qualify the result
  float distinctive_ = 0.0f;
  QuestionReading reading_;
};

}  // namespace

QuestionReading read_procedure(const Pack& pack, const SearchIndex& index, const Procedure& proc, Tokens tokens) {
  return read_procedure(pack, index, proc, question_facts(tokens, index));
}

QuestionReading read_procedure(const Pack& pack, const SearchIndex& index, const Procedure& proc,
                               const QuestionFacts& facts) {
  return ProcedureReader(pack, index, proc, facts).read();
}

}  // namespace qz
