// Effects > Presets: the built-in looks, the user's (presets.ini beside
// titlora.ini), Save Current As Preset and Delete Preset.
//
// The submenu is made again each time it opens, so that a presets file
// changed meanwhile is shown as it is. Choosing a preset tells the window
// through apply, which applies it as one step of the look's history.
#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include "settings/presets.h"
#include "settings/settings_file.h"
#include "settings/settings_location.h"

class QAction;
class QMenu;
class QWidget;

class presets_menu : public QObject {
  Q_OBJECT
 public:
  // The submenu, added to parent_menu; values are the settings the window
  // holds, where is where they live (read at each use).
  presets_menu(QMenu* parent_menu, QWidget* window, const settings::settings_values& values,
               const settings::settings_location& where);

  // Fills the submenu from the presets file as it is now.
  void fill();

  // A preset chosen: the window applies it.
  std::function<void(const settings::preset&)> apply;

 private:
  QString presets_path() const;
  void fill_later();
  void apply_named(const QString& name);
  void save_current();
  void delete_named(const QString& name);

  QWidget* window_;
  const settings::settings_values& values_;
  const settings::settings_location& where_;
  QMenu* menu_;
  QAction* save_action_;
  QMenu* delete_menu_;
};
