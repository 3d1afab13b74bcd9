// Titlora: one line of text turned into a decorated title image.
#include "app/main_window.h"
#include "platform/application.h"

int main(int argc, char** argv) {
  platform::t_application app(argc, argv);
  main_window window;
  window.show();
  return app.exec();
}
