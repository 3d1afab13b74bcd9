// Titlora: one line of text turned into a decorated title image.
#include "app/main_form.h"
#include "platform/application.h"

int main(int argc, char** argv) {
  platform::t_application app(argc, argv);
  TMainForm form;
  form.show();
  return app.exec();
}
