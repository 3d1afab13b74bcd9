// The main window's presets: the Presets submenu of the Effects menu, with
// the built-in looks, the user's, Save Current As Preset and Delete Preset.
// The user's presets live in presets.ini beside titlora.ini.
#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QTimer>

#include "app/main_window.h"
#include "platform/application.h"
#include "platform/error.h"
#include "platform/message_box.h"

using namespace platform;

namespace {

// A name as a menu shows it: an ampersand would mark a shortcut key.
QString menu_text(const QString& name) {
  QString text = name;
  return text.replace(u'&', QStringLiteral("&&"));
}

}  // namespace

QString main_window::presets_path() const { return settings_where_.presets_file(); }

// The menu as the presets file holds it now: made again each time the menu
// opens, so that a file changed meanwhile is shown as it is.
void main_window::fill_presets_menu() {
  presets_menu_->clear();
  delete_preset_menu_->clear();
  const QStringList user = settings::user_preset_names(presets_path());
  const auto add_apply = [this](const QString& name) {
    QAction* act = presets_menu_->addAction(menu_text(name));
    act->setObjectName(QStringLiteral("preset:") + name);
    connect(act, &QAction::triggered, this, guarded([this, name] { apply_preset_named(name); }));
  };
  for (const QString& name : settings::built_in_preset_names()) add_apply(name);
  presets_menu_->addSeparator();
  for (const QString& name : user) add_apply(name);
  if (!user.isEmpty()) presets_menu_->addSeparator();
  presets_menu_->addAction(save_preset_action_);
  presets_menu_->addMenu(delete_preset_menu_);
  for (const QString& name : user) {
    QAction* act = delete_preset_menu_->addAction(menu_text(name));
    act->setObjectName(QStringLiteral("delete_preset:") + name);
    connect(act, &QAction::triggered, this, guarded([this, name] { delete_preset(name); }));
  }
  delete_preset_menu_->setEnabled(!user.isEmpty());
}

// After a command of the menu's own: the action that was triggered is
// still in use until its signal returns.
void main_window::refill_presets_menu_later() {
  QTimer::singleShot(0, this, guarded([this] { fill_presets_menu(); }));
}

void main_window::apply_preset_named(const QString& name) {
  const std::optional<settings::preset> p = settings::find_preset(name, presets_path());
  if (!p) {
    show_error(QStringLiteral("There is no preset '%1' in %2 any more.").arg(name, presets_path()), this);
    refill_presets_menu_later();
    return;
  }
  apply_preset(*p);
}

// The one step that applies a preset: the look the settings would hold
// with the preset's keys over them, the text, the font and the window kept,
// recorded as one step of the history and shown as Undo shows a step.
void main_window::apply_preset(const settings::preset& p) {
  settings::settings_values after;
  after.window = settings_.window;
  settings::load_settings(platform::ini_text(settings::settings_text(settings_).toUtf8()), after, QSize(1024, 768));
  after.model.bring_bars_in_line();
  settings::apply_preset(p, after);
  settings::look l = settings::look_of(after.model, after.style);
  // The font as the window holds it, not as the file would name it.
  l.font = model().font;
  if (history_.record(l)) update_history_actions();
  restore_look(l);
}

void main_window::save_current_as_preset() {
  QInputDialog dlg(this);
  dlg.setObjectName(QStringLiteral("preset_name_dialog"));
  dlg.setWindowTitle(QStringLiteral("Save Current As Preset"));
  dlg.setLabelText(QStringLiteral("Name of the preset:"));
  if (dlg.exec() != QDialog::Accepted) return;
  const QString name = dlg.textValue();
  if (const QString problem = settings::preset_name_problem(name); !problem.isEmpty()) {
    show_error(QStringLiteral("Cannot save the preset '%1': %2.").arg(name, problem), this);
    return;
  }
  const QString path = presets_path();
  for (const QString& existing : settings::user_preset_names(path))
    if (existing.compare(name, Qt::CaseInsensitive) == 0 &&
        !ask_yes_no(QStringLiteral("The preset '%1' exists already. Replace it?").arg(existing), this))
      return;
  settings::make_settings_folder(settings_where_);
  settings::save_user_preset(path, name, settings_);
  fill_presets_menu();
}

void main_window::delete_preset(const QString& name) {
  if (!ask_yes_no(QStringLiteral("Delete the preset '%1'?").arg(name), this)) return;
  settings::delete_user_preset(presets_path(), name);
  refill_presets_menu_later();
}
