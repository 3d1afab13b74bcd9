// Help > Index and Help > About.
#include <QScopedPointer>

#include "app/about_form.h"
#include "app/main_form.h"
#include "platform/help_viewer.h"
#include "platform/message_box.h"

void TMainForm::IndexItmClick() {
  if (rendering) return;
  auto* app = platform::t_application::instance();
  const QString file = app ? app->help_file : QString();
  if (!platform::show_help_contents(file, this))
    platform::show_message(QStringLiteral("Unable to open Help file)"), this);
}

void TMainForm::AboutItmClick() {
  if (rendering) return;
  // Freed once control is back in the event loop, also if the dialog fails.
  QScopedPointer<TAboutForm, QScopedPointerDeleteLater> about(new TAboutForm(this));
  about->exec();
}
