// The help viewer: the program's help file, an HTML document, shown in a
// window of its own.
//
// The window is top-level but owned by the window that asks for it: one
// viewer per owner, reused and raised on every request, and freed with its
// owner. It is titled with the application title followed by "Help".
#pragma once

class QString;
class QWidget;

namespace platform {

// Shows the contents of the help file `file` in the owner's viewer window.
// Returns false, and leaves any viewer already open as it was, when the file
// is missing, cannot be read, is too large for a help file or is not HTML
// text; true once the viewer shows it.
bool show_help_contents(const QString& file, QWidget* owner);

}  // namespace platform
