#include "app/app.hpp"

namespace velqor {

namespace {

ComputedAnswer stopped_answer() {
  ComputedAnswer a;
  a.outcome = "INTERNAL_ERROR";
  a.message = std::string(kStoppedMessage);
  return a;
}

void repaint(const std::function<void()>& fn) {
  if (fn) fn();
}

}  // namespace

void start_compute(App& app, AppContext& ctx) {
  CapabilityPage* page = capability_page(app);
  if (!page) return;
  ++app.job_number;
  page->busy = true;
  ComputeJob job;
  job.sender = app.result_sender;
  job.form = page->form;
  job.model = page->model;
  job.repaint = ctx.repaint;
  job.backend = ctx.backend;
  job.job_number = app.job_number;
  job.dark = app.dark;
  job.page = page->serial;
  // A thread that cannot start leaves the page busy until a later result arrives.
  if (ctx.spawn) ctx.spawn([job = std::move(job)]() mutable { compute_job(std::move(job)); });
}

void request_compute(App& app, AppContext& ctx) {
  CapabilityPage* page = capability_page(app);
  if (page && page->busy) {
    page->compute_queued = true;
    return;
  }
  start_compute(app, ctx);
}

void compute_job(ComputeJob job) {
  ComputedAnswer answer;
  std::vector<FigureView> figures;
  try {
    answer = job.backend.compute(*job.model, job.form);
    if (answer.solved) figures = job.backend.build_figures(job.model->table, answer.request, job.dark, kFigureScale);
  } catch (...) {
    answer = stopped_answer();
    figures.clear();
  }
  // A send that fails (out of memory) still owes the page its end: the short stopped answer.
  try {
    job.sender.send(Computed{std::move(answer), std::move(figures), job.job_number, job.dark, job.page});
  } catch (...) {
    try {
      job.sender.send(Computed{stopped_answer(), {}, job.job_number, job.dark, job.page});
    } catch (...) {
    }
  }
  repaint(job.repaint);
}

void rerender_figures(RedrawJob job) {
  bool failed = false;
  try {
    for (FigureView& f : job.figures) {
      std::optional<Raster> raster = job.rasterize_svg(f.svg, job.dark, kFigureScale);
      f.raster = raster ? std::make_shared<const Raster>(std::move(*raster)) : nullptr;
    }
  } catch (...) {
    failed = true;
  }
  try {
    if (failed) job.figures.clear();
    job.sender.send(Rerendered{std::move(job.figures), job.job_number, job.dark, job.page, job.figures_job, failed});
  } catch (...) {
  }
  repaint(job.repaint);
}

void redraw_figures_if_stale(App& app, AppContext& ctx) {
  CapabilityPage* page = capability_page(app);
  if (!page || page->shown_figures.empty() || page->figures_dark == app.dark) return;
  RedrawJob job;
  job.sender = app.result_sender;
  for (const ShownFigure& f : page->shown_figures) job.figures.push_back(f.figure);
  job.repaint = ctx.repaint;
  job.rasterize_svg = ctx.backend.rasterize_svg;
  job.job_number = app.job_number;
  job.dark = app.dark;
  job.page = page->serial;
  job.figures_job = page->figures_job;
  if (ctx.spawn && job.rasterize_svg)
    ctx.spawn([job = std::move(job)]() mutable { rerender_figures(std::move(job)); });
}

void switch_theme(App& app, AppContext& ctx) {
  app.dark = !app.dark;
  apply_theme(app.dark);
  redraw_figures_if_stale(app, ctx);
}

std::vector<ShownFigure> load_figure_textures(AppContext& ctx, const std::vector<FigureView>& figures) {
  std::vector<ShownFigure> out;
  out.reserve(figures.size());
  for (const FigureView& f : figures) {
    ShownFigure shown{nullptr, f};
    if (f.raster && ctx.make_texture) shown.texture = ctx.make_texture(*f.raster, "fig-" + f.slug);
    out.push_back(std::move(shown));
  }
  return out;
}

void take_messages(App& app, AppContext& ctx) {
  const uint64_t job_number = app.job_number;
  while (std::optional<JobMessage> message = app.result_receiver.try_receive()) {
    CapabilityPage* page = capability_page(app);
    if (!page) continue;
    if (auto* done = std::get_if<Computed>(&*message)) {
      // The job number alone would let an older page's computation land on a newly opened page.
      if (done->job_number != job_number || done->page != page->serial) continue;
      page->busy = false;
      done->answer.request.clear();
      page->shown_answer = std::move(done->answer);
      page->shown_figures = load_figure_textures(ctx, done->figures);
      page->figures_dark = done->dark;
      page->figures_job = done->job_number;
      page->redraw_failed = false;
      // Started before a theme switch: its figures are drawn again in the theme now in force.
      redraw_figures_if_stale(app, ctx);
      if (page->compute_queued) {
        page->compute_queued = false;
        start_compute(app, ctx);
      }
    } else {
      auto& redrawn = std::get<Rerendered>(*message);
      // A redraw belongs to the figures it was made from: never over a newer answer's figures,
      // and never in a theme that has been switched away from meanwhile.
      if (redrawn.job_number != job_number || redrawn.page != page->serial ||
          redrawn.figures_job != page->figures_job || redrawn.dark != app.dark)
        continue;
      if (redrawn.failed) {
        page->redraw_failed = true;
        continue;
      }
      page->shown_figures = load_figure_textures(ctx, redrawn.figures);
      page->figures_dark = redrawn.dark;
    }
  }
}

void handle_shortcuts(App& app, AppContext& ctx, const FrameKeys& keys) {
  if (keys.ctrl_k) app.focus_search = true;
  if (keys.ctrl_enter) {
    if (const CapabilityPage* page = capability_page(app); page && !page->busy) start_compute(app, ctx);
    return;
  }
  CapabilityPage* page = capability_page(app);
  // While a computation of the page runs, a key press starts no second one.
  if (keys.enter && page && !keys.focus_held && !page->busy) start_compute(app, ctx);
}

}  // namespace velqor
