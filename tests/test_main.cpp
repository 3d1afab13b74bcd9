// Runs the tests inside a Qt application on the offscreen platform, so that
// widgets, fonts and images work without a display.
#include <cstdlib>

#include "platform/application.h"
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // Test discovery runs this program outside the test environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  platform::t_application app(argc, argv);
  return RUN_ALL_TESTS();
}
