// Units written as words ("6 feet", "40 centimetres", "per hour", "in inches"): what they
// measure and how large they are, so that a reader never takes two different units for one.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "internal.hpp"

namespace qz {

namespace {

struct WordRow {
  const char* table_name;  // a unit of the unit table with this word's dimension
  double factor;           // SI factor; 0: the table unit's own
  bool takes_prefix;       // "square" and "cubic" may stand before it
};

// Singular and plural, long and short, British and American forms. Angles are left out: degrees
// and radians are read with the angle inputs. "second" is a unit only after a number or "per";
// "in", also a preposition, only as a number's (below). The short forms the unit table reads
// ("ft", "kg", "m") are left to it: a number with such a unit is no pure number.
const std::unordered_map<std::string, WordRow>& word_rows() {
  static const std::unordered_map<std::string, WordRow> rows = [] {
    std::unordered_map<std::string, WordRow> m;
    auto add = [&](std::initializer_list<const char*> words, WordRow row) {
      for (const char* w : words) m.emplace(w, row);
    };
    add({"metre", "metres", "meter", "meters"}, {"m", 0, true});
    add({"kilometre", "kilometres", "kilometer", "kilometers"}, {"km", 0, true});
    add({"centimetre", "centimetres", "centimeter", "centimeters"}, {"cm", 0, true});
    add({"millimetre", "millimetres", "millimeter", "millimeters"}, {"mm", 0, true});
    add({"foot", "feet"}, {"ft", 0, true});
    add({"inch", "inches"}, {"m", 0.0254, true});
    add({"yard", "yards", "yds"}, {"yd", 0, true});
    add({"mile", "miles"}, {"mi", 0, true});
    add({"acre", "acres"}, {"m^2", 4046.8564224, false});
    add({"hectare", "hectares"}, {"m^2", 10000, false});
    add({"litre", "litres", "liter", "liters"}, {"L", 0, false});
    add({"millilitre", "millilitres", "milliliter", "milliliters"}, {"mL", 0, false});
    add({"gallon", "gallons"}, {"L", 0.003785411784, false});
    add({"second", "seconds", "sec", "secs"}, {"s", 0, false});
    add({"minute", "minutes", "mins"}, {"min", 0, false});
    add({"hour", "hours", "hrs"}, {"h", 0, false});
    add({"day", "days"}, {"day", 0, false});
    add({"week", "weeks", "wk", "wks"}, {"s", 604800, false});
    add({"month", "months"}, {"s", 2629800, false});
    add({"quarter", "quarters"}, {"s", 7889400, false});
    add({"year", "years", "yrs", "annum"}, {"yr", 0, false});
    add({"decade", "decades"}, {"s", 315576000, false});
    add({"century", "centuries"}, {"s", 3155760000, false});
    add({"gram", "grams", "gramme", "grammes"}, {"g", 0, false});
    add({"kilogram", "kilograms", "kilogramme", "kilogrammes", "kilo", "kilos", "kgs"}, {"kg", 0, false});
    add({"milligram", "milligrams"}, {"mg", 0, false});
    add({"tonne", "tonnes"}, {"t", 0, false});
    add({"pound", "pounds", "lb", "lbs"}, {"kg", 0.45359237, false});
    add({"ounce", "ounces", "oz"}, {"kg", 0.028349523125, false});
    return m;
  }();
  return rows;
}

std::optional<UnitWord> row_unit(const std::string& lower, const char* power) {
  const auto& rows = word_rows();
  auto it = rows.find(lower);
  if (it == rows.end() || (*power && !it->second.takes_prefix)) return std::nullopt;
  Res<Unit> base = parse_unit_text(it->second.table_name);
  if (!base) return std::nullopt;
  UnitWord u;
  u.unit = *base;
  if (it->second.factor != 0) u.unit.factor = it->second.factor;
  if (*power) {
    const int64_t p = power[0] == '2' ? 2 : 3;
    for (RationalExp& e : u.unit.dims) e.num *= p;
    u.unit.factor = std::pow(u.unit.factor, static_cast<double>(p));
  }
  // The table's own name, where the word is one of its units, places the value in a kind
  // with that dimension.
  if (it->second.factor == 0) u.table_name = std::string(it->second.table_name) + (*power ? std::string("^") + power : "");
  return u;
}

// "4 in?", "13 in, 18 in and 16 in": inches, where nothing follows that "in" would govern.
bool inch_unit(Tokens tokens, size_t at) {
  if (at + 1 >= tokens.size()) return true;
  const Token& next = tokens[at + 1];
  if (next.kind == TokenKind::Symbol) return std::string_view(".,;?!").find(next.text) != std::string_view::npos;
  return next.lower == "and" || next.lower == "by";
}

}  // namespace

std::optional<UnitWord> unit_word_at(Tokens tokens, size_t at, bool after_number) {
  if (at >= tokens.size() || tokens[at].kind != TokenKind::Word) return std::nullopt;
  const std::string& w = tokens[at].lower;
  const char* power = "";
  size_t k = at;
  if (w == "square" || w == "sq" || w == "cubic") {
    power = w == "cubic" ? "3" : "2";
    ++k;
    if (k < tokens.size() && tokens[k].text == "." && w == "sq") ++k;
    if (k >= tokens.size() || tokens[k].kind != TokenKind::Word) return std::nullopt;
  }
  const bool inches = tokens[k].lower == "in";
  if (inches && !(after_number && k == at && inch_unit(tokens, k))) return std::nullopt;
  auto u = row_unit(inches ? "inch" : tokens[k].lower, power);
  if (!u) return std::nullopt;
  u->written = tokens[k].text;
  if (*power) u->written = tokens[at].text + " " + u->written;
  u->tokens = k - at + 1;
  return u;
}

// The units the question writes: those of its values (after a number, and the step of a rate
// after it: "5% per hour", "3% a year", "60 miles per hour"), and those it names elsewhere
// ("in centimetres", "how many years", "per day"). Two of one dimension and different sizes
// clash; where both measure values, so do the values.
std::optional<std::pair<std::string, std::string>> clashing_units(Tokens tokens,
                                                                  std::vector<std::optional<QuestionFacts::Number>>& numbers) {
  struct Mention {
    Unit unit;
    std::string written;
    std::optional<size_t> number;
  };
  std::vector<Mention> seen;
  std::vector<bool> step(tokens.size(), false);  // a "per" or "a" already read as a value's rate
  auto angle = [](const Unit& u) { return u.dims[7].num != 0; };
  auto add = [&](const Unit& unit, const std::string& written, std::optional<size_t> number) {
    if (!angle(unit)) seen.push_back({unit, written, number});
  };
  static const WordSet kStep = {"per", "a", "an", "each", "every"};
  for (size_t k = 0; k < tokens.size(); ++k) {
    if (k < numbers.size() && numbers[k]) {
      const QuestionFacts::Number& n = *numbers[k];
      size_t j = k + 1;
      if (n.word_unit) {
        add(n.word_unit->unit, n.word_unit->written, k);
        j += n.word_unit->tokens;
      } else if (n.unit) {
        if (!dims_dimensionless(n.unit->unit.dims)) add(n.unit->unit, n.unit->text, k);
        j += n.unit->tokens;
      } else if (n.percent) {
        j += tokens[j].lower == "per" ? 2 : 1;
      }
      if (j + 1 < tokens.size() && kStep.count(tokens[j].lower))
        if (auto u = unit_word_at(tokens, j + 1)) {
          add(u->unit, u->written, k);
          step[j] = true;
        }
      continue;
    }
    if (step[k] || tokens[k].kind != TokenKind::Word || k + 1 >= tokens.size()) continue;
    const std::string& w = tokens[k].lower;
    if (w != "per" && w != "in" && w != "into" && w != "many") continue;
    if (tokens[k + 1].lower == "second" && w != "per") continue;  // "in second place"
    if (auto u = unit_word_at(tokens, k + 1)) add(u->unit, u->written, std::nullopt);
  }
  std::optional<std::pair<std::string, std::string>> clash;
  for (size_t a = 0; a < seen.size(); ++a)
    for (size_t b = a + 1; b < seen.size(); ++b) {
      const Mention& x = seen[a];
      const Mention& y = seen[b];
      if (!(x.unit.dims == y.unit.dims) || numbers_equal(x.unit.factor, y.unit.factor)) continue;
      if (!clash) clash = std::make_pair(x.written, y.written);
      if (x.number && y.number) numbers[*x.number]->unit_clash = numbers[*y.number]->unit_clash = true;
    }
  return clash;
}

std::optional<UnitWord> measured_in(std::string_view meaning) {
  const std::vector<Token> tokens = tokenize_question(meaning);
  for (size_t k = 0; k + 1 < tokens.size(); ++k)
    if (tokens[k].lower == "in")
      if (auto u = unit_word_at(tokens, k + 1)) return u;
  return std::nullopt;
}

}  // namespace qz
