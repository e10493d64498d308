// The class list: the numbered subjects of the directory, and the message when there are none.
#pragma once

namespace scoreloom::ui {

struct App;

// The numbered list of subjects on rows 5 onward, below a frame the caller has drawn.
void draw_class_list(App& app);

// With no classes on file: the message "NO CLASSES ON FILE" and the menu pause; true then, and
// the caller returns to the main menu.
bool no_classes_on_file(App& app);

}  // namespace scoreloom::ui
