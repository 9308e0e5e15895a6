// The SVG document around every figure: fixed size and stylesheet, an accessible title
// and description, and ids numbered per request so that figures side by side never clash.
#include <string>

#include "qz/figures/core.hpp"

namespace qz {

// Wraps each figure's body in a standalone 520×340 SVG that carries a shared stylesheet, an
// accessible title and a description. figure_stylesheet builds the CSS text once and reuses it for
// every document. figure_document numbers ids by the figure's position in the list, so several
// figures inlined on one page get distinct title, description and clip ids. It also rewrites the
// body's CLIPID placeholders to match, then appends the finished Figure. An absent sketch, or a
// list that has reached kMaxFigures, leaves the list unchanged.
const std::string& figure_stylesheet() {
  // A function-local static is initialised once and reused, so every figure embeds the identical
  // sheet. Each pair is emitted as selector{declarations} with no separators.
  static const std::string sheet = [] {
    static const char* const rules[][2] = {
        {".qzp-g", "stroke:#8a879455;stroke-width:1"},
        {".qzp-f", "fill:none;stroke:#8a8794"},
        {".qzp-t", "fill:#85828f;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:14px"},
        {".qzp-l", "fill:#7f7c8a;font-size:15px;font-weight:600"},
        {".qzp-c", "fill:none;stroke:#e0306f;stroke-width:2.6;stroke-linejoin:round;stroke-linecap:round"},
        {".qzp-c2,.qzp-c3,.qzp-c4", "fill:none;stroke-width:2.4;stroke-linejoin:round;stroke-linecap:round"},
        {".qzp-c2", "stroke:#18a874"},
        {".qzp-c3", "stroke:#7a5cf0"},
        {".qzp-c4", "stroke:#8a8794;stroke-width:1.8"},
        {".qzp-m", "fill:#18a874;stroke:#8a8794;stroke-width:1"},
        {".qzp-mt", "fill:#18a874;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:15px;font-weight:600"},
        {".qzp-d", "fill:#e0306f"},
        {".qzp-d2", "fill:#18a874"},
        {".qzp-d3", "fill:#7a5cf0"},
        {".qzp-d4", "fill:#8a8794"},
        {".qzp-b", "fill:#e0306f99"},
        {".qzp-b2", "fill:#18a87499"},
        {".qzp-b3", "fill:#7a5cf099"},
        {".qzp-b4", "fill:#8a879473"},
        {".qzp-s", "fill:#e0306f40"},
        {".qzp-s2", "fill:#18a87440"},
        {".qzp-s3", "fill:#7a5cf040"},
        {".qzp-s4", "fill:#8a879440"},
        {".qzp-bt", "fill:#7f7c8a;font-size:13px;font-weight:600"},
        {".qzp-lt", "fill:#7f7c8a;font-size:13px"},
        {".qzp-k", "fill:none;stroke:#8a8794;stroke-width:2"},
        {".qzp-vt", "fill:#18a874;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:13px"},
        {".qzp-hp", "fill:#e0306f"},
        {".qzp-hn", "fill:#7a5cf0"},
        {".qzp-ht", "fill:#7f7c8a;font-family:ui-monospace,Menlo,Consolas,monospace"},
    };
    std::string s;
    for (const auto& r : rules) {
      s += r[0];
      s += '{';
      s += r[1];
      s += '}';
    }
    return s;
  }();
  return sheet;
}

void figure_document(std::string_view inputs_note, std::string_view figure_key, std::vector<Figure>& figures,
                     std::optional<FigureSketch> sketch) {
  // Callers pass failed attempts straight in; an empty optional simply adds nothing.
  if (!sketch) return;
  std::string caption = sketch->caption;
  caption += inputs_note;
  if (figures.size() >= kMaxFigures) return;
  // The number is 1-based and follows the figure's position. The third figure for key "ohm-law"
  // gets doc_id "qzr-ohm-law-3" and clip id "qzr-ohm-law-3-k".
  std::string n = std::to_string(figures.size() + 1);
  // Keys are snake_case words; escaping only guards the attribute against a stray quote.
  std::string doc_id = "qzr-" + xml_escape(figure_key) + "-" + n;
  std::string title_id = doc_id + "-t";
  std::string desc_id = doc_id + "-d";
  std::string clip_id = doc_id + "-k";

  std::string body = std::move(sketch->body);
  // Every literal "CLIPID" in the body is replaced. Moving past the inserted id means the
  // replacement text is never scanned again.
  for (size_t at = 0; (at = body.find("CLIPID", at)) != std::string::npos; at += clip_id.size())
    body.replace(at, 6, clip_id);

  std::string svg;
  // The extra room covers the wrapper and stylesheet, so appending rarely reallocates.
  svg.reserve(body.size() + 1600);
  // aria-labelledby and aria-describedby point at the title and desc elements written below, so
  // their ids must match.
  svg += "<svg class=\"qzp\" viewBox=\"0 0 520 340\" role=\"img\" aria-labelledby=\"";
  svg += title_id;
  svg += "\" aria-describedby=\"";
  svg += desc_id;
  svg += "\" xmlns=\"http://www.w3.org/2000/svg\" font-family=\"system-ui, sans-serif\" font-size=\"12\" "
         "width=\"520\" height=\"340\">";
  svg += "<style>";
  svg += figure_stylesheet();
  svg += "</style><title id=\"";
  svg += title_id;
  svg += "\">";
  svg += xml_escape(sketch->title);
  svg += "</title><desc id=\"";
  svg += desc_id;
  svg += "\">";
  // The description is the caption with the inputs note appended, escaped for XML.
  svg += xml_escape(caption);
  svg += "</desc>";
  svg += body;
  svg += "</svg>";
  // The slug reuses the same position number, e.g. "ohm-law-live-3". The title is moved only after
  // it has been escaped into the SVG.
  figures.push_back({std::string(figure_key) + "-live-" + n, std::move(sketch->title), std::move(svg),
                     std::move(caption)});
}

}  // namespace qz
