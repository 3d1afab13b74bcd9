// The program's message boxes, captioned with the application title.
#pragma once

class QString;
class QWidget;

namespace platform {

// The plain box: no icon, one OK button.
void show_message(const QString& text, QWidget* parent = nullptr);
// The error box of the default error handler.
void show_error(const QString& text, QWidget* parent = nullptr);
// A question with Yes and No; No is the default. Returns true for Yes.
bool ask_yes_no(const QString& text, QWidget* parent = nullptr);

}  // namespace platform
