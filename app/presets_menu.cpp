/*
 * Builds a submenu from the built-in preset names and the user's presets file, and carries out
 * applying, saving and deleting from it. fill() rebuilds both menus whenever the submenu is about
 * to show, and again after a save or a delete. An entry captures only its preset's name, so a
 * click looks the preset up afresh and copes with one that has gone since. The preset found goes
 * to the window through the apply callback.
 */
#include "app/presets_menu.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QTimer>

#include "platform/application.h"
#include "platform/error.h"
#include "platform/message_box.h"

using namespace platform;

namespace {

// A name as a menu shows it: an ampersand would mark a shortcut key.
QString menu_text(const QString& name) {
  // "Black & White" becomes "Black && White" for display only; object names and lookups keep the
  // raw name.
  QString text = name;
  return text.replace(u'&', QStringLiteral("&&"));
}

}  // namespace

presets_menu::presets_menu(QMenu* parent_menu, QWidget* window, const settings::settings_values& values,
                           const settings::settings_location& where)
    : QObject(window), window_(window), values_(values), where_(where) {
  menu_ = parent_menu->addMenu(QStringLiteral("&Presets"));
  save_action_ = new QAction(QStringLiteral("Save Current As Preset..."), this);
  // A QMenu takes a QWidget as parent, which this QObject is not, so the window owns it.
  delete_menu_ = new QMenu(QStringLiteral("Delete Preset"), window);
  menu_->setObjectName(QStringLiteral("presets_menu"));
  save_action_->setObjectName(QStringLiteral("save_preset_action"));
  delete_menu_->setObjectName(QStringLiteral("delete_preset_menu"));
  connect(menu_, &QMenu::aboutToShow, this, guarded([this] { fill(); }));
  connect(save_action_, &QAction::triggered, this, guarded([this] { save_current(); }));
}

QString presets_menu::presets_path() const { return where_.presets_file(); }

void presets_menu::fill() {
  // clear() deletes only actions the menu itself owns. save_action_ belongs to this object and the
  // delete submenu to the window, so both survive and are added again below.
  menu_->clear();
  delete_menu_->clear();
  const QStringList user = settings::user_preset_names(presets_path());
  const auto add_apply = [this](const QString& name) {
    QAction* act = menu_->addAction(menu_text(name));
    act->setObjectName(QStringLiteral("preset:") + name);
    connect(act, &QAction::triggered, this, guarded([this, name] { apply_named(name); }));
  };
  for (const QString& name : settings::built_in_preset_names()) add_apply(name);
  menu_->addSeparator();
  for (const QString& name : user) add_apply(name);
  if (!user.isEmpty()) menu_->addSeparator();
  menu_->addAction(save_action_);
  menu_->addMenu(delete_menu_);
  for (const QString& name : user) {
    QAction* act = delete_menu_->addAction(menu_text(name));
    act->setObjectName(QStringLiteral("delete_preset:") + name);
    connect(act, &QAction::triggered, this, guarded([this, name] { delete_named(name); }));
  }
  delete_menu_->setEnabled(!user.isEmpty());
}

// After a command of the menu's own: the action that was triggered is
// still in use until its signal returns.
void presets_menu::fill_later() {
  QTimer::singleShot(0, this, guarded([this] { fill(); }));
}

void presets_menu::apply_named(const QString& name) {
  const std::optional<settings::preset> p = settings::find_preset(name, presets_path());
  if (!p) {
    show_error(QStringLiteral("There is no preset '%1' in %2 any more.").arg(name, presets_path()), window_);
    fill_later();
    return;
  }
  // Calling an empty std::function would throw, so nothing happens until the window has set one.
  if (apply) apply(*p);
}

void presets_menu::save_current() {
  QInputDialog dlg(window_);
  dlg.setObjectName(QStringLiteral("preset_name_dialog"));
  dlg.setWindowTitle(QStringLiteral("Save Current As Preset"));
  dlg.setLabelText(QStringLiteral("Name of the preset:"));
  if (dlg.exec() != QDialog::Accepted) return;
  const QString name = dlg.textValue();
  if (const QString problem = settings::preset_name_problem(name); !problem.isEmpty()) {
    show_error(QStringLiteral("Cannot save the preset '%1': %2.").arg(name, problem), window_);
    return;
  }
  const QString path = presets_path();
  // Names differing only in case count as the same preset: typing "gold" when "Gold" exists asks
  // first, and a refusal returns before anything is written.
  for (const QString& existing : settings::user_preset_names(path))
    if (existing.compare(name, Qt::CaseInsensitive) == 0 &&
        !ask_yes_no(QStringLiteral("The preset '%1' exists already. Replace it?").arg(existing), window_))
      return;
  settings::make_settings_folder(where_);
  settings::save_user_preset(path, name, values_);
  // Refilling at once works here because the triggered action is save_action_, which clear() does
  // not delete.
  fill();
}

void presets_menu::delete_named(const QString& name) {
  if (!ask_yes_no(QStringLiteral("Delete the preset '%1'?").arg(name), window_)) return;
  settings::delete_user_preset(presets_path(), name);
  fill_later();
}
