/*
 * Moves the app between pages and readings. go_home, open_model_page and open_capability replace
 * app.page and clear the ask notice. submit_question sends the trimmed ask text to the backend and
 * either opens the reading's capability through open_reading or keeps the notice it returns.
 * new_app builds the starting state from the options. Only the first built-in model opens; any
 * other model id leaves the app unchanged. open_reading relies on open_capability raising
 * pages_opened to tell whether a page was really opened.
 */
#include <algorithm>

#include "app/app.hpp"

namespace velqor {

namespace {

const BuiltinModel& builtin() { return BUILTIN_MODELS[0]; }

// Strips blanks at both ends; text made only of blanks gives an empty view.
std::string_view trim(std::string_view s) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  size_t a = s.find_first_not_of(blanks);
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(blanks);
  return s.substr(a, b - a + 1);
}

// The name of the topic in the model that lists the key, or an empty string when either is
// missing; the search stops after the matching model.
std::string topic_of(std::string_view model_id, std::string_view key) {
  for (const IndexModel& m : MODEL_INDEX()) {
    if (m.id != model_id) continue;
    for (const IndexTopic& t : m.topics)
      for (const IndexCap& c : t.caps)
        if (c.key == key) return t.name;
    break;
  }
  return {};
}

const ReadInput* read_input(const AskReading& r, std::string_view name) {
  for (const ReadInput& in : r.inputs)
    if (in.name == name) return &in;
  return nullptr;
}

// A field has a unit box only when its unit is not empty and not "1".
bool has_unit_box(const FormField& f) { return !f.unit.empty() && f.unit != "1"; }

}  // namespace

CapabilityPage* capability_page(App& app) { return std::get_if<CapabilityPage>(&app.page); }
const CapabilityPage* capability_page(const App& app) { return std::get_if<CapabilityPage>(&app.page); }

void open_capability(App& app, AppContext& ctx, std::string_view model_id, std::string_view key_view,
                     bool compute_at_once) {
  // For another model, or with no form function in the backend, the page stays as it was.
  if (model_id != builtin().id || !ctx.backend.capability_form) return;
  // The key may live in the page or reading about to be replaced.
  std::string key(key_view);
  std::optional<CapabilityForm> form = ctx.backend.capability_form(key);
  if (!form) return;

  CapabilityPage page;
  page.key = key;
  const ModelData& data = model_data(0);
  // The label comes from the model data when that data knows the key; otherwise it is the key with
  // underscores turned to spaces, so "flow_rate" becomes "flow rate".
  if (auto it = data.caps.find(key); it != data.caps.end()) {
    page.label = it->second.name;
    page.cap_data = &it->second;
  } else {
    page.label = key;
    std::replace(page.label.begin(), page.label.end(), '_', ' ');
  }
  page.topic = topic_of(builtin().id, key);
  page.form = std::move(*form);
  page.model = &builtin();
  page.figures_dark = app.dark;
  // Each opened page raises pages_opened; open_reading compares this value to see whether the page
  // changed.
  page.serial = ++app.pages_opened;
  app.page = std::move(page);

  app.last_capability = CapabilityRef{builtin().id, key};
  // A plain open drops any tie to a reading; open_reading sets the tie again after calling this.
  app.reading_capability.reset();
  // A notice speaks of the page it was asked over; a page opened since is not the question's.
  app.ask_notice.reset();
  app.scroll_to_top = true;
  if (compute_at_once) start_compute(app, ctx);
}

// Opens the capability of the current reading without computing, fills its form from the reading,
// and then either computes at once or points the focus at the field still needed. With no reading,
// this is a plain open that computes at once.
void open_reading(App& app, AppContext& ctx, std::string_view model_id, std::string_view key_view) {
  if (!app.current_reading) {
    open_capability(app, ctx, model_id, key_view, true);
    return;
  }
  const AskReading r = *app.current_reading;
  std::string key(key_view);
  // same means the reading is about the capability being opened, so the question's inputs apply to
  // it directly.
  const bool same = r.hit.model_id == model_id && r.hit.key == key;
  const uint64_t opened = app.pages_opened;
  // Computing is left to the rules below, which depend on how well the reading fills the form.
  open_capability(app, ctx, model_id, key, false);
  CapabilityPage* page = capability_page(app);
  // A capability without a form leaves the previous page, which is not the reading's.
  if (!page || app.pages_opened == opened) return;
  app.reading_capability = CapabilityRef{page->model->id, key};

  CapabilityForm& f = page->form;
  // The reading's target is adopted only for a formula form that has a field with that symbol.
  if (f.is_formula && r.target &&
      std::any_of(f.fields.begin(), f.fields.end(), [&](const FormField& x) { return x.symbol == *r.target; }))
    f.target = r.target;
  auto is_target = [&](const FormField& x) { return f.target && x.symbol == *f.target; };

  // For a form with no fields: compute when the capability differs from the reading's or the
  // reading is answered; otherwise focus the first need, if there is one.
  if (f.fields.empty()) {
    if (!same || r.answered) {
      start_compute(app, ctx);
    } else if (!r.needs.empty()) {
      app.focus_input = r.needs.front();
    } else {
      app.focus_input.reset();
    }
    return;
  }

  // fitting counts the non-target fields the reading gives a value for. When there are none and
  // the capability is not the reading's, the page computes with its defaults.
  size_t fitting = 0;
  for (const FormField& x : f.fields)
    if (!is_target(x) && read_input(r, x.symbol)) ++fitting;
  if (fitting == 0 && !same) {
    start_compute(app, ctx);
    return;
  }

  // Fields the reading gives no value for are cleared, so the form shows only what the question
  // supplied.
  f.from_question = true;
  for (FormField& x : f.fields) {
    if (is_target(x)) continue;
    if (const ReadInput* in = read_input(r, x.symbol)) {
      x.value = in->value;
      // The reading's unit is copied only into a field that has a unit box.
      if (has_unit_box(x)) x.value_unit = in->unit;
    } else {
      x.value.clear();
    }
  }
  std::optional<std::string> missing;
  // missing is the first required non-target field that is still blank after trimming.
  for (const FormField& x : f.fields) {
    if (!is_target(x) && x.required && trim(x.value).empty()) {
      missing = x.symbol;
      break;
    }
  }

  // For the reading's own capability: compute if it is answered, else focus the first need, or
  // failing that the first missing field. For another capability: compute when nothing is missing,
  // else focus the missing field.
  if (same) {
    if (r.answered) {
      start_compute(app, ctx);
    } else {
      app.focus_input = !r.needs.empty() ? std::optional<std::string>(r.needs.front()) : missing;
    }
  } else if (!missing) {
    start_compute(app, ctx);
  } else {
    app.focus_input = missing;
  }
}

// Asks the backend about the trimmed ask text; blank text, or a backend without a reader, does
// nothing.
void submit_question(App& app, AppContext& ctx) {
  std::string_view question = trim(app.ask_text);
  if (question.empty() || !ctx.backend.read_question) return;
  QuestionResult result = ctx.backend.read_question(question);
  // The question is recorded whether the backend returns a reading or a notice.
  app.asked = std::string(question);
  if (auto* reading = std::get_if<AskReading>(&result)) {
    app.ask_notice.reset();
    app.current_reading = std::move(*reading);
    const std::string_view model_id = app.current_reading->hit.model_id;
    const std::string key = app.current_reading->hit.key;
    open_reading(app, ctx, model_id, key);
  } else {
    // A page that holds nothing but what the dropped reading put into it goes with the reading.
    if (const CapabilityPage* page = capability_page(app);
        page && app.current_reading && app.reading_capability && page->model &&
        *app.reading_capability == CapabilityRef{page->model->id, page->key} && !page->shown_answer && !page->busy)
      go_home(app);
    // A notice ends the reading; any later page is opened without it.
    app.current_reading.reset();
    app.ask_notice = std::move(std::get<AskNotice>(result));
  }
}

// The reading's hit followed by its alternatives, in that order, leaving out only entries that
// equal the given model and key; other repeats are kept.
std::vector<SearchHit> other_readings(const AskReading& reading, std::string_view model_id,
                                      std::string_view key) {
  std::vector<SearchHit> out;
  auto keep = [&](const SearchHit& h) {
    if (!(h.model_id == model_id && h.key == key)) out.push_back(h);
  };
  keep(reading.hit);
  for (const SearchHit& h : reading.alternatives) keep(h);
  return out;
}

// Home also forgets the reading and the notice, and asks for the view to scroll to the top.
void go_home(App& app) {
  app.page = HomePage{};
  app.current_reading.reset();
  app.ask_notice.reset();
  app.scroll_to_top = true;
}

void open_model_page(App& app, std::string_view model_id) {
  app.page = ModelPage{model_id};
  app.ask_notice.reset();
  app.scroll_to_top = true;
}

// Builds the starting App, wires the result channel, starts the backend's warm-up when both it and
// a spawner exist, and then applies at most one start option.
App new_app(AppContext& ctx, const StartOptions& options, bool dark) {
  App app;
  auto [sender, receiver] = result_channel();
  app.result_sender = std::move(sender);
  app.result_receiver = std::move(receiver);
  app.dark = dark;
  if (ctx.backend.warm_up && ctx.spawn) ctx.spawn(ctx.backend.warm_up);

  // An ask option wins over an open option.
  if (options.ask) {
    app.ask_text = *options.ask;
    submit_question(app, ctx);
  } else if (options.open) {
    std::string_view open = *options.open;
    // The open option reads "model/key": "m/a_b" gives model "m" and key "a_b", while "m" alone or
    // "m/" opens the model page. An unknown model leaves the home page.
    size_t slash = open.find('/');
    std::string_view model_id = open.substr(0, slash);
    std::string_view key = slash == std::string_view::npos ? std::string_view{} : open.substr(slash + 1);
    if (model_id == builtin().id) {
      if (key.empty()) {
        app.page = ModelPage{builtin().id};
      } else {
        open_capability(app, ctx, builtin().id, key, true);
      }
    }
  }
  return app;
}

}  // namespace velqor
