// Runs the tests inside a Qt application on the offscreen platform, so that
// widgets, fonts and images work without a display.
#include <cstdlib>

#include <QFile>
#include <QTemporaryDir>

#include "platform/application.h"
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // Test discovery runs this program outside the test environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef TITLORA_TEST_SCALE_FACTOR
  // A program whose tests see a screen scaled as a user's screen may be.
  setenv("QT_SCALE_FACTOR", TITLORA_TEST_SCALE_FACTOR, 1);
#endif
  // A configuration home of this run's own: Qt's file dialog opens first in
  // the folder last visited by any program of the user (QtProject.conf), and
  // one in /proc makes it read /proc/kmsg, which never ends for root.
  QTemporaryDir config_home;
  if (config_home.isValid()) setenv("XDG_CONFIG_HOME", QFile::encodeName(config_home.path()).constData(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  platform::application app(argc, argv);
  return RUN_ALL_TESTS();
}
