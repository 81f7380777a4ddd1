// The catalogue with the real 3D view on the X server of the test script:
// every demo cloud gives its own picture, in both formats.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "KqRadioGroup.h"
#include "KqSceneViewer.h"
#include "LasCatalogSupport.h"

namespace {

TEST(LasCatalogGl, EveryCloudItsOwnPictureAsPngAndJpg) {
  xUiAppF();
  TAppTestConf xConf;
  TRecordingSink xSink(true);
  TCatalogRig x;
  ASSERT_TRUE(TKqSceneViewer::fOpenGLAvailableF());
  for (const char* sExt : {"png", "jpg"}) {
    SCOPED_TRACE(sExt);
    x.fr->rgpFormatOut->SetItemIndex(QByteArray(sExt) == "png" ? 0 : 1);
    ASSERT_TRUE(x.fRunF());
    // Both passes write into one folder, so the listing is narrowed to the current extension
    // before the comparison.
    const QStringList as = x.asOutF().filter(QStringLiteral(".") + QString::fromLatin1(sExt));
    // The pattern $ matches the empty end of a name, so the replacement appends: demo_f1 becomes
    // demo_f1.png.
    ASSERT_EQ(as, (QStringList{"demo_f1", "demo_f3", "demo_f6", "demo_f8"}.replaceInStrings(
                      QRegularExpression(QStringLiteral("$")), QStringLiteral(".") + QString::fromLatin1(sExt))));
    const QString sKeep = QStringLiteral("demo_f3.") + QString::fromLatin1(sExt);
    // QFile::copy does not overwrite, so a picture kept from an earlier run has to go first.
    QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/catalog_") + sKeep);
    QFile::copy(TCatalogRig::sQF(x.xOut / sKeep.toStdString()),
                QCoreApplication::applicationDirPath() + QStringLiteral("/catalog_") + sKeep);
    QSet<QByteArray> xPictures;
    for (const QString& s : as) {
      const QImage xImg(TCatalogRig::sQF(x.xOut / s.toStdString()));
      ASSERT_FALSE(xImg.isNull()) << s.toStdString();
      // Looks at one pixel in sixteen, so 50 samples brighter than grey 40 stand for about 800 lit
      // pixels.
      int iLit = 0;
      for (int j = 0; j < xImg.height(); j += 4)
        for (int i = 0; i < xImg.width(); i += 4) iLit += qGray(xImg.pixel(i, j)) > 40 ? 1 : 0;
      EXPECT_GT(iLit, 50) << s.toStdString() << ": points drawn";
      // One pixel format makes the bytes comparable whatever the decoder returned. The set holds
      // its own copy of them, and two equal pictures would leave it fewer than four entries.
      const QImage xRgb = xImg.convertToFormat(QImage::Format_RGB32);
      xPictures.insert(QByteArray(reinterpret_cast<const char*>(xRgb.constBits()), xRgb.sizeInBytes()));
    }
    EXPECT_EQ(xPictures.size(), 4);  // four different clouds, four different pictures
  }
}

}  // namespace
