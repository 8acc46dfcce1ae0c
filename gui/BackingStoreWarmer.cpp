#include "BackingStoreWarmer.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

namespace {
constexpr qsizetype kPageSize = 4096;
} // namespace

BackingStoreWarmer::BackingStoreWarmer(QWidget* window) {
  window->winId(); // the buffer belongs to the window's platform side
  QBackingStore* store = window->backingStore();
  if (store == nullptr) {
    return;
  }
  store->resize(window->size());
  QPaintDevice* device = store->paintDevice();
  if (device == nullptr || device->devType() != QInternal::Image) {
    return; // not a buffer in this process's memory
  }
  auto* image = static_cast<QImage*>(device);
  uchar* bytes = image->bits();
  const qsizetype size = image->sizeInBytes();
  // Each page is written with what it holds: the first paint draws over all
  // of it anyway, and the GUI thread does not touch it before the join.
  m_toucher = std::thread([bytes, size]() {
    for (qsizetype at = 0; at < size; at += kPageSize) {
      volatile uchar* byte = bytes + at;
      *byte = *byte;
    }
  });
}

BackingStoreWarmer::~BackingStoreWarmer() {
  if (m_toucher.joinable()) {
    m_toucher.join();
  }
}
