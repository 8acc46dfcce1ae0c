/*
 * Decodes the embedded PNGs once each and caches them. Images go into a mutex-guarded map that any
 * thread may fill; icons are built from those images on the GUI thread. decodeInBackground fills
 * the image cache for the listed names ahead of use.
 */
#include "BuiltinPictures.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <map>
#include <mutex>
#include <system_error>

namespace {

const char* const kNames[] = {"icon.png", "back.png", "refresh.png"};

struct Decoded {
  std::mutex mutex;
  std::map<QString, QImage> images;
  std::map<QString, QIcon> icons; // GUI thread only
};

Decoded& decoded() {
  static Decoded pictures;
  return pictures;
}

QImage decode(const QString& name) {
  QImageReader reader(QStringLiteral(":/netvise/") + name, "png");
  return reader.read();
}

QImage imageOf(const QString& name) {
  Decoded& pictures = decoded();
  {
    const std::lock_guard<std::mutex> lock(pictures.mutex);
    if (const auto found = pictures.images.find(name); found != pictures.images.end()) {
      return found->second;
    }
  }
  // Decoding runs outside the lock so other threads are not held up. When two threads decode one
  // name at once, try_emplace keeps the first image stored, and both return that one.
  QImage image = decode(name);
  const std::lock_guard<std::mutex> lock(pictures.mutex);
  return pictures.images.try_emplace(name, std::move(image)).first->second;
}

} // namespace

QIcon BuiltinPictures::icon(const QString& name) {
  std::map<QString, QIcon>& icons = decoded().icons;
  if (const auto found = icons.find(name); found != icons.end()) {
    return found->second;
  }
  const QImage image = imageOf(name);
  // A name that does not decode gets an empty icon, and that icon is cached too.
  return icons.try_emplace(name, image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image))).first->second;
}

std::jthread BuiltinPictures::decodeInBackground() {
  try {
    return std::jthread([]() {
      for (const char* name : kNames) {
        imageOf(QString::fromLatin1(name));
      }
    });
  } catch (const std::system_error&) {
    return {}; // decoded when first asked for instead
  }
}
