// The parts of the themes' widget style that the toolkit has no setting for, drawn by us over
// its widgets: the text cursor, the outlines of hovered and pressed widgets, the open combo box.
#pragma once

#include <imgui.h>

namespace velqor {

// After a text field: its cursor, 2 points wide in the theme's cursor colour, 0.5 s on and 0.5 s
// off (on at once after an edit), over the toolkit's own steady one-pixel cursor.
void text_cursor();
// After an interactive widget: the hovered or pressed outline, the widget grown by a point. A text
// field being edited has the selection's outline instead of the pressed one.
void state_outline(bool text_field = false);
// A combo box drawn in the theme's open style while its list is open.
bool styled_combo(const char* id, const char* preview, ImGuiComboFlags flags = 0);
// Around a window's begin (the About window, tooltips): the theme's window outline.
void push_window_outline();
void pop_window_outline();
// The theme the drawings above follow; apply_theme sets it.
void set_widget_look(bool dark);
// The fill of a widget that cannot be used (light #f8f8f8, dark #1b1b1b).
ImU32 non_interactive_fill();
// Frame padding of a widget at the current font that keeps it at least 26 points high.
ImVec2 widget_padding(float x, float y);

}  // namespace velqor
