#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstring>
#include <vector>

#include "DemoCloud.h"
#include "KqTestSupport.h"
#include "LasBuilder.h"
#include "LasRecords.h"
#include "PointReader_las.h"
#include "TestKit.h"
#include "Vennik.h"

namespace {

QString sFakeDirF(const char* sVariant) {
  return QStringLiteral(FAKE_VENNIK_DIR "/") + QString::fromLatin1(sVariant);
}

// The events of a binding as texts.
struct TEvents {
  QStringList xSuccess, xErrors;
  void Attach(TVennik& x) {
    x.OnSuccess = [this](TVennik*, const QString& s) { xSuccess << s; };
    x.OnError = [this](TVennik*, int32_t i, const QString& s) { xErrors << QString::number(i) + u' ' + s; };
  }
};

QString sPathF(const testkit::TempDir& xDir, const char* sName) {
  return QString::fromStdString((xDir / sName).string());
}

// The library beside the programs loads, reports the project's version and
// reads LAS and LAZ (with a name outside any 8-bit code page) as the
// launcher's reader does; the handle goes with the closing.
TEST(TVennik, ReadsLasAndLazThroughTheBuiltLibrary) {
  testkit::TempDir xDir;
  TRecordingSink xSink;
  fDebugMode = true;
  TVennik x;
  TEvents xEv;
  xEv.Attach(x);
  x.InitP(QStringLiteral(VENNIK_DIR));
  fDebugMode = false;
  EXPECT_TRUE(xSink.xTexts().contains(QStringLiteral("Load [" VENNIK_DIR "/libVennik64.so]. PtSze=24")))
      << xSink.xTexts().join(u'|').toStdString();
  EXPECT_EQ(x.xVersion.bMajor, 1);
  EXPECT_TRUE(x.xVersion.sInfoF().startsWith(QStringLiteral("1.0.0, Build ")))
      << x.xVersion.sInfoF().toStdString();
  EXPECT_EQ(xEv.xSuccess, QStringList{QStringLiteral("version")});

  for (bool fLaz : {false, true}) {
    DemoCloudOptions xOpt;
    xOpt.points = 3000;
    xOpt.point_format = 3;
    xOpt.compressed = fLaz;
    const QString sFile = sPathF(xDir, fLaz ? "Wolke ä 漢.laz" : "Wolke ä 漢.las");
    ASSERT_TRUE(write_demo_cloud(sFile.toStdString(), xOpt));
    PointReader_las xReader;
    ASSERT_TRUE(xReader.open_file(sFile.toUtf8().constData()));

    bool fCompressed = !fLaz;
    Tvennik_header xHeader{};
    void* xHandle = x.OpenReader(sFile, fCompressed, xHeader);
    ASSERT_NE(xHandle, nullptr) << xEv.xErrors.join(u'|').toStdString();
    EXPECT_EQ(fCompressed, fLaz);
    EXPECT_EQ(xHeader.point_data_format, 3);
    EXPECT_EQ(xHeader.max_x, xReader.header.max_x);
    EXPECT_EQ(x.GetPointCount(), 3000);
    Tvennik_point* pPoint = x.GetPointPtr();
    ASSERT_NE(pPoint, nullptr);
    for (int i = 0; i < 3000; i++) {
      ASSERT_TRUE(i % 2 ? x.ReadPoint() : x.ReadPointFast() == 0);
      ASSERT_TRUE(xReader.read_point());
      ASSERT_EQ(std::memcmp(pPoint, xReader.point.core(), 25), 0) << i;
      ASSERT_EQ(pPoint->gps_time, xReader.point.gps_time);
      ASSERT_EQ(xLasPnt5F(*pPoint).xColor32, xColor32F(*pPoint));
    }
    EXPECT_TRUE(xEv.xSuccess.contains(QStringLiteral("open_reader (") + sFile + u')'));
    EXPECT_FALSE(x.ReadPoint());
    ASSERT_FALSE(xEv.xErrors.isEmpty());
    EXPECT_TRUE(
        xEv.xErrors.last().startsWith(QStringLiteral("1 read point: '") + sFile +
                                      QStringLiteral("': vennik_read_point: no point after")))
        << xEv.xErrors.last().toStdString();
    x.CloseReader();
    EXPECT_EQ(x.lasFileHandle, nullptr);
    EXPECT_EQ(x.pHeader, nullptr);
  }

  // A file that does not open: nil, the library's text under the command
  // word, and no handle kept.
  const QString sMissing = sPathF(xDir, "fehlt.las");
  bool fCompressed = false;
  Tvennik_header xHeader{};
  EXPECT_EQ(x.OpenReader(sMissing, fCompressed, xHeader), nullptr);
  EXPECT_TRUE(
      xEv.xErrors.last().startsWith(QStringLiteral("1 open_reader (") + sMissing + QStringLiteral("): ")))
      << xEv.xErrors.last().toStdString();
  EXPECT_EQ(x.lasFileHandle, nullptr);
}

// The count is the library's: the points the file's data holds, which a
// damaged header's count need not be (here 6,000,000,000 over one point);
// the header handed out counts them too, the file's own count in the warning.
TEST(TVennik, PointCountIsTheLibrarysNotTheHeaders) {
  testkit::TempDir xDir;
  lastest::LasBuilder xBuilder(4, 6);
  xBuilder.add_point({});
  xBuilder.legacy_point_count = 0;
  xBuilder.extended_point_count = 6000000000ull;
  const QString sFile = sPathF(xDir, "gross.las");
  std::string s = xBuilder.build();
  s.replace(255, 120, std::string(120, '\0'));  // no counts by return to tell the count either
  testkit::writeFile(sFile.toStdString(), s);
  TVennik x;
  x.InitP(QStringLiteral(VENNIK_DIR));
  bool fCompressed = true;
  Tvennik_header xHeader{};
  ASSERT_NE(x.OpenReader(sFile, fCompressed, xHeader), nullptr);
  EXPECT_FALSE(fCompressed);
  EXPECT_EQ(xHeader.extended_number_of_point_records, 1u);
  EXPECT_TRUE(x.sWarningF().contains(QStringLiteral("the point count is 6000000000 but its point data holds only 1 "
                                                    "records of 30 bytes, which are read")))
      << x.sWarningF().toStdString();
  EXPECT_EQ(x.GetPointCount(), 1);
  x.CloseReader();
}

// The writer wrappers write a file that reads back, compressed by its name.
TEST(TVennik, WritesThroughTheWrappers) {
  testkit::TempDir xDir;
  TVennik x;
  TEvents xEv;
  xEv.Attach(x);
  x.InitP(QStringLiteral(VENNIK_DIR));
  Tvennik_header xHeader{};
  xHeader.version_major = 1;
  xHeader.version_minor = 2;
  xHeader.point_data_format = 1;
  xHeader.point_data_record_length = 28;
  xHeader.x_scale_factor = xHeader.y_scale_factor = xHeader.z_scale_factor = 0.01;
  const QString sFile = sPathF(xDir, "neu.LAZ");
  EXPECT_TRUE(TVennik::fCompressedF(sFile));
  ASSERT_NE(x.OpenWriter(sFile, xHeader), nullptr);
  for (int i = 0; i < 50; i++) {
    Tvennik_point xPoint{};
    xPoint.intensity = uint16_t(i);
    x.SetPoint(xPoint);
    const double axXyz[3] = {i * 1.5, 2.0, -3.25};
    x.SetCoordinates(axXyz);
    double axBack[3];
    EXPECT_DOUBLE_EQ(x.GetCoordinates(axBack), i * 1.5);
    x.UpdateInventory();
    x.WritePoint();
  }
  x.CloseWriter();
  EXPECT_TRUE(xEv.xErrors.isEmpty()) << xEv.xErrors.join(u'|').toStdString();
  EXPECT_EQ(xEv.xSuccess.mid(1, 3), (QStringList{QStringLiteral("create"), QStringLiteral("set header"),
                                                 QStringLiteral("open write")}));
  EXPECT_EQ(xEv.xSuccess.last(), QStringLiteral("close writer"));
  EXPECT_EQ(x.lasFileHandle, nullptr);

  PointReader_las xReader;
  ASSERT_TRUE(xReader.open_file(sFile.toUtf8().constData()));
  EXPECT_NE(xReader.header.laz_description, nullptr);
  EXPECT_EQ(xReader.npoints, 50);
  EXPECT_EQ(xReader.header.max_x, 49 * 1.5);
}

// Failure texts of the binding, with stand-in libraries built by the tests.
TEST(TVennik, FailureTexts) {
  testkit::TempDir xDir;
  TRecordingSink xSink;

  // No library: raised once, then logged and aborted silently.
  fDllErrorShown = false;
  const QString sMissing = QDir(sPathF(xDir, "")).filePath(QStringLiteral("libVennik64.so"));
  try {
    TVennik::DllCheckP(sPathF(xDir, ""));
    ADD_FAILURE() << "no exception";
  } catch (const TVennikException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Vennik: DLL nicht gefunden [") + sMissing + u']');
  }
  EXPECT_THROW(TVennik::DllCheckP(sPathF(xDir, "")), EAbort);
  EXPECT_EQ(xSink.xEntries.last().sText, QStringLiteral("DLL nicht gefunden [") + sMissing + u']');
  EXPECT_EQ(xSink.xEntries.last().eLt, ltError);

  // A file that is no library: the loader's text, every time.
  testkit::writeFile((xDir / "libVennik64.so").string(), "not a library");
  for (int i = 0; i < 2; i++) {
    try {
      TVennik::DllCheckP(sPathF(xDir, ""));
      ADD_FAILURE() << "no exception";
    } catch (const EOwnGeneral& e) {
      EXPECT_TRUE(
          e.Message().startsWith(QStringLiteral("Can't load DLL [") + sMissing + QStringLiteral("]:\n")))
          << e.Message().toStdString();
      EXPECT_GT(e.Message().size(), QStringLiteral("Can't load DLL [").size() + sMissing.size() + 4);
    }
  }

  // A missing entry point is named.
  try {
    TVennik::DllCheckP(sFakeDirF("no_seek"));
    ADD_FAILURE() << "no exception";
  } catch (const TVennikException&) {
    ADD_FAILURE() << "wrong exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("DLL ") + sFakeDirF("no_seek") +
                               QStringLiteral("/libVennik64.so: Function \"vennik_seek_point\" not found"));
  }

  // A failing version call.
  try {
    TVennik::DllCheckP(sFakeDirF("fail_version"));
    ADD_FAILURE() << "no exception";
  } catch (const TVennikException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Vennik: No version"));
  }

  // Failing calls report their command word and the first text there is.
  struct TCase {
    const char* sVariant;
    QString sReport;
  } axCases[] = {
      {"empty_texts", QStringLiteral("7 cfio: FAIL")},
      {"warning_text", QStringLiteral("7 cfio: only a warning")},
      {"error_text", QStringLiteral("7 cfio: the error")},
  };
  for (const TCase& c : axCases) {
    TVennik x;
    TEvents xEv;
    xEv.Attach(x);
    x.InitP(sFakeDirF(c.sVariant));
    bool fCompressed = false;
    Tvennik_header xHeader{};
    ASSERT_EQ(x.OpenReader(sPathF(xDir, "x.las"), fCompressed, xHeader), nullptr);
    x.lasFileHandle = &xHeader;  // the stand-in ignores its handle
    EXPECT_FALSE(x.CheckForIntegerOverflow());
    EXPECT_EQ(xEv.xErrors.last(), c.sReport);
    x.lasFileHandle = nullptr;
  }
}

}  // namespace
