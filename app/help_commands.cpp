// Help > Index and Help > About.
#include "app/main_form.h"

void TMainForm::IndexItmClick() {
  if (rendering) return;
}

void TMainForm::AboutItmClick() {
  if (rendering) return;
}
