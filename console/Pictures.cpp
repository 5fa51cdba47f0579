#include "console/Pictures.h"

#include <QImageReader>

#include <stdexcept>

// The pictures are linked into a static library, which has to register them
// itself; this cannot stand inside a namespace.
static void InitPictureResources() {
  Q_INIT_RESOURCE(console);
}

namespace pelvane {

QPixmap Picture(QStringView name) {
  InitPictureResources();
  const QString path = QStringLiteral(":/console/images/%1.png").arg(name);
  QImageReader reader(path, "png");
  reader.setAutoDetectImageFormat(false);
  const QImage image = reader.read();
  if (image.isNull())
    throw std::runtime_error((path + QStringLiteral(": ") + reader.errorString()).toStdString());
  return QPixmap::fromImage(image);
}

}  // namespace pelvane
