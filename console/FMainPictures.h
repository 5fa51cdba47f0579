// The main window's pictures, set on its form by code: a picture named in the
// form would be read by a reader that loads every image plugin first.
#pragma once

namespace Ui {
class TfrmMain;
}

namespace pelvane {

void SetPictures(Ui::TfrmMain& form);

}  // namespace pelvane
