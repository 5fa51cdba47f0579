/*
 * Sets the main window's logo and its two buttons' icons from named pictures.
 */
#include "console/FMainPictures.h"

#include "console/Pictures.h"
#include "ui_FMain.h"

namespace pelvane {

void SetPictures(Ui::TfrmMain& form) {
  form.Image2->setPixmap(Picture(u"pelvane"));
  form.BitBtn1->setIcon(Picture(u"cancel"));
  form.BtnSetupApply->setIcon(Picture(u"apply"));
}

}  // namespace pelvane
