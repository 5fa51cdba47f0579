// The console's pictures, from its resources.
#pragma once

#include <QPixmap>
#include <QStringView>

namespace pelvane {

// images/<name>.png, read by the toolkit's own PNG reader: a reader left to
// guess the format loads and asks every image plugin first. Throws when the
// picture cannot be read.
QPixmap Picture(QStringView name);

}  // namespace pelvane
