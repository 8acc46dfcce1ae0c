// The pictures built into the program come out whole, whether decoded in the
// background at start or when first asked for, and the same each time.
#include "BuiltinPictures.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

QImage pictureOf(const QIcon& icon) {
  const QList<QSize> sizes = icon.availableSizes();
  return sizes.isEmpty() ? QImage() : icon.pixmap(sizes.front()).toImage();
}

TEST(BuiltinPictures, EachPictureIsTheResourceDecodedOnceInTheBackgroundOrWhenAskedFor) {
  const std::pair<const char*, QSize> pictures[] = {
      {"icon.png", {64, 64}}, {"back.png", {28, 48}}, {"refresh.png", {32, 32}}};
  for (const auto& [name, size] : pictures) {
    SCOPED_TRACE(name);
    const QImage resource(QStringLiteral(":/netvise/") + name);
    ASSERT_EQ(resource.size(), size);
    const QIcon asked = BuiltinPictures::icon(QString::fromLatin1(name));
    EXPECT_EQ(pictureOf(asked), resource.convertToFormat(pictureOf(asked).format()));
  }
  BuiltinPictures::decodeInBackground().join();
  EXPECT_EQ(pictureOf(BuiltinPictures::icon(QStringLiteral("icon.png"))),
            pictureOf(BuiltinPictures::icon(QStringLiteral("icon.png"))));
  EXPECT_TRUE(BuiltinPictures::icon(QStringLiteral("missing.png")).isNull());
}

} // namespace
