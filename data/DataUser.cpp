/*
 * Keeps colour maps and run statistics in an SQLite database and moves maps between its tables and
 * TColorMap32List. DbFileSetP has DbCreateP build a missing or empty file from the schema and
 * xSeedMapsF before the connection gets its name. The constructor puts three tables on the one
 * connection, with the entries linked to the current map row, so loading and saving both depend on
 * which row is current. After a connect the rename trigger is set up first, then xNoti tells its
 * listeners; it tells them again before a disconnect.
 */
#include "DataUser.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "KqConsole.h"
#include "KqDb.h"
#include "KqFormat.h"
#include "KqNumbers.h"
#include "KqSafeFile.h"
#include "KqSqlDates.h"
#include "KqStrings.h"
#include "KqVclGrid.h"

std::function<QString()> TdmUser::xDbFileF;

// The tables, their sources and handlers are set up before DataModuleCreate runs, so the base
// class's set-up finds them complete.
TdmUser::TdmUser(QObject* xOwner) : TdmBaseZeos(xOwner), xNoti(new TKqNotifier<bool>(this)) {
  setObjectName(QStringLiteral("dmUser"));
  // Makes a table and its source, both owned by this module. The source's object name is the
  // table's with "tb" replaced by "d": tbColorMap gives dColorMap.
  auto xTableNewF = [this](const char* sName, const char* sTable, const char* sIndex) {
    auto* x = new TSqlTable(this);
    x->setObjectName(QString::fromLatin1(sName));
    x->TableName = QString::fromLatin1(sTable);
    x->IndexFieldNames = QString::fromLatin1(sIndex);
    x->SetConnection(ZConnection1);
    auto* xDs = new TDataSource(this);
    xDs->setObjectName(QLatin1Char('d') + x->objectName().mid(2));
    xDs->SetDataSet(x);
    return std::pair{x, xDs};
  };
  std::tie(tbColorMap, dsColorMap) = xTableNewF("tbColorMap", "ColorMap", "ColorMap");
  // Ordered by Item, because TColorMap32List::xMapF searches its entries in rising order and
  // ColorMapLoadP appends them as they come.
  std::tie(tbColorMapItem, dsColorMapItem) = xTableNewF("tbColorMapItem", "ColorMapItem", "Item");
  // The link limits this table to the entries of the current map. ColorMapSaveP appends entries
  // without setting their ColorMap and relies on the link for it.
  tbColorMapItem->MasterFields = QStringLiteral("ColorMap");
  tbColorMapItem->LinkedFields = QStringLiteral("ColorMap");
  tbColorMapItem->SetMasterSource(dsColorMap);
  std::tie(tbExecStat, dsExecStat) = xTableNewF("tbExecStat", "ExecStat", "Id");
  // The console records every run's start and end on the GUI thread: a
  // commit that waited for the disk each time would hold the window.
  ZConnection1->SetWriteAhead(true);

  tbColorMap->OnNewRecord = [](TDataSet* x) {
    CreatedStampP(x->FieldByName(QStringLiteral("CreatedAt")), x->FieldByName(QStringLiteral("CreatedBy")));
  };
  // Runs for a grid's post and for the post in ColorMapSaveP alike, so both leave the change
  // stamp.
  tbColorMap->BeforePost = [](TDataSet* x) {
    ChangedStampP(x, x->FieldByName(QStringLiteral("ChangedAt")),
                  x->FieldByName(QStringLiteral("ChangedBy")));
  };
  // The entries are deleted with the map by the database, in its transaction.
  tbColorMap->BeforeDelete = [this](TDataSet*) {
    // The number to confirm is counted from the linked entries, so their table has to be open; a
    // map without entries skips the confirmation.
    if (!tbColorMapItem->Active()) tbColorMapItem->Open();
    if (!tbColorMapItem->IsEmpty()) DeleteConfirmP(tbColorMapItem->RecordCount());
  };
  // The descriptions the maps come with are German: shown in the language now
  // shown, stored as they are.
  const auto xDescShownP = [](TDataSet* x) {
    // The text for editing stays the stored one; were it translated too, editing a description
    // would write the translation back into the database.
    x->FieldByName(QStringLiteral("Description"))->OnGetText = [](TField* f, QString& sText, bool fDisplayText) {
      sText = fDisplayText ? sTranslateF(f->AsString()) : f->AsString();
    };
  };
  tbColorMap->AfterOpen = xDescShownP;
  tbColorMapItem->AfterOpen = [xDescShownP](TDataSet* x) {
    x->FieldByName(QStringLiteral("Item"))->SetDisplayLabel(QStringLiteral("Element"));
    xDescShownP(x);
  };
  tbExecStat->AfterOpen = [](TDataSet* x) {
    AfterOpenAssignMemo(x);
    x->FieldByName(QStringLiteral("DurationHhmmss"))->OnGetText = &TdmUser::tbExecStatDurationHhmmssGetText;
    // Column titles in words of the language shown; the field names stay the keys.
    static const std::pair<const char*, const char*> axLabel[] = {
        {"Id", "Nr."},           {"CreatedAt", "Gestartet"},   {"CreatedBy", "Benutzer"},
        {"Project", "Projekt"},  {"Brekkan", "Programm"},      {"DataFile", "Eingabedatei"},
        {"DataSizeMb", "Größe MB"}, {"Arguments", "Argumente"}, {"DurationHhmmss", "Dauer"},
        {"Note", "Bemerkung"}};
    // FindField gives null for a column the table lacks, so a missing one is passed over instead
    // of stopping the opening.
    for (const auto& [sField, sLabel] : axLabel)
      if (TField* f = x->FindField(QString::fromLatin1(sField))) f->SetDisplayLabel(sTranslateF(QString::fromUtf8(sLabel)));
  };

  DataModuleCreate();
  fGridEditModeRequired = false;
}

// With the flag set, ZConnection1BeforeDisconnect no longer calls listeners, which may be half
// gone themselves while the program closes.
TdmUser::~TdmUser() {
  fDestroying = true;
}

void TdmUser::DbFileSetP() {
  // Without a settings page the connection keeps the file name it has.
  if (!xDbFileF) return;
  const QString sFile = xDbFileF();
  // missing, or empty (a copy that went wrong): made with its schema
  const QFileInfo xInfo(sFile);
  // Has to come before the connection opens the file: SQLite would make a missing one itself, but
  // without tables. An empty name creates nothing and is still handed on; a directory of that name
  // is not replaced either.
  if (!sFile.isEmpty() && (!xInfo.exists() || (xInfo.isFile() && xInfo.size() == 0))) DbCreateP(sFile);
  ZConnection1->SetDatabaseName(sFile);
}

void TdmUser::ZConnection1AfterConnect() {
  TdmBaseZeos::ZConnection1AfterConnect();
  // A map renamed takes its entries along, in the statement that renames it
  // (the grid's post or a save): made for this connection, so that databases
  // of every age get it and the file stays as it is.
  try {
    // A TEMP trigger ends with its connection, hence the new one after each connect. UPDATE OF
    // also fires when the name is written unchanged, which the WHEN filters out. Renaming "Height"
    // to "Relief" moves its entries to "Relief" within the same statement.
    ZConnection1->ExecSql(QStringLiteral(
        "CREATE TEMP TRIGGER IF NOT EXISTS \"ColorMapRename\" AFTER UPDATE OF \"ColorMap\" ON main.\"ColorMap\" "
        "WHEN new.\"ColorMap\" IS NOT old.\"ColorMap\" BEGIN "
        "UPDATE \"ColorMapItem\" SET \"ColorMap\" = new.\"ColorMap\" WHERE \"ColorMap\" = old.\"ColorMap\"; END"));
  } catch (const Exception& e) {
    // A failure here is logged and the connection stays open.
    LogP(QStringLiteral("ColorMap rename trigger: ") + e.Message(), ltWarning);
  }
  // Comes after the trigger, so a listener that renames a map at once already has it. Connects
  // before fCreateDone is set stay silent.
  if (fCreateDone) xNoti->NotifyP(true);
}

void TdmUser::ZConnection1BeforeDisconnect() {
  // Sent while the connection is still open, so listeners can let go of their data first.
  if (!fDestroying) xNoti->NotifyP(false);
}

void TdmUser::tbExecStatDurationHhmmssGetText(TField* xField, QString& sText, bool fDisplayText) {
  // Leaves sText as it came for an empty duration and for the text being edited.
  if (!fDisplayText || xField->IsNull()) return;
  // h:mm:ss; a run under a minute with its milliseconds ("0:00:00.557")
  const double dMs = std::fabs(xField->AsDateTime()) * 86400000.0;
  // A date-time counts days, so 0.5 is 43200000 ms and shows as "12:00:00". The check comes before
  // llround, which has no defined result for NaN or values beyond its range; those count as 0.
  const qint64 iMs = std::isfinite(dMs) && dMs < 9e15 ? std::llround(dMs) : 0;
  const qint64 iMin = iMs / 60000;
  // Hours are not wrapped at 24: a day and a half shows as "36:00:00". Seconds are cut, not
  // rounded, so 61500 ms gives "0:01:01".
  sText = QStringLiteral("%1:%2:%3")
              .arg(iMin / 60)
              .arg(iMin % 60, 2, 10, QChar(u'0'))
              .arg(iMs / 1000 % 60, 2, 10, QChar(u'0'));
  if (iMin == 0) sText += QStringLiteral(".%1").arg(iMs % 1000, 3, 10, QChar(u'0'));
  // The parts were taken from the absolute value, as / and % on a negative number would put a
  // minus into several of them. A duration that rounds to 0 ms gets no sign.
  if (xField->AsDateTime() < 0 && iMs != 0) sText.prepend(u'-');
}

// A failure is kept in xFailure and thrown again at the end, because the tables can show the
// stored rows only after xWrite has gone out of scope and rolled back. The caller gets the
// original exception.
void TdmUser::ColorMapSaveP(const TColorMap32List& xCml, const QString& sNameStored) {
  if (!tbColorMap->Active()) tbColorMap->Open();
  std::exception_ptr xFailure;
  {
    TSqlWriteGuard xWrite(*ZConnection1);
    try {
      // In another state than dsBrowse the table already has a record being inserted or edited;
      // that record is kept and receives the fields below.
      if (tbColorMap->State() == dsBrowse) {
        fTableLocateF(tbColorMap, QStringLiteral("ColorMap"), sNameStored.isEmpty() ? xCml.sName : sNameStored, {},
                      true, false);
        tbColorMap->Edit();
      }
      tbColorMap->FieldByName(QStringLiteral("ColorMap"))->SetAsString(xCml.sName);
      tbColorMap->FieldByName(QStringLiteral("Description"))->SetAsString(xCml.sDesc);
      tbColorMap->FieldByName(QStringLiteral("ColorMode"))->SetAsInteger(xCml.eColorMapMode);
      // Posted before the entries are touched. On a rename the trigger has then moved the old
      // entries to the new name, where the DELETE below finds them; the row is also the master the
      // new entries link to.
      tbColorMap->Post();

      ZConnection1->ExecSql(QStringLiteral("DELETE FROM \"ColorMapItem\" WHERE \"ColorMap\"=?"),
                            {xCml.sName});
      // The DELETE went past the table object, which could still hold the old entries.
      if (tbColorMapItem->Active())
        tbColorMapItem->Refresh();
      else
        tbColorMapItem->Open();
      int iFailed = 0;
      // Keeps linked grids from following each appended row.
      tbColorMapItem->DisableControls();
      for (const TColorMap32Item& x : xCml) {
        tbColorMapItem->Append();
        // Items are stored as whole numbers, so an entry at 2.6 comes back as 3.
        tbColorMapItem->FieldByName(QStringLiteral("Item"))->SetAsInteger(Round(x.dVal));
        // The column takes a signed number: the opaque colour 0xFFFF0000 is stored as -65536, and
        // ColorMapLoadP casts it back to the same bits.
        tbColorMapItem->FieldByName(QStringLiteral("Color32"))->SetAsInteger(static_cast<qint32>(x.xC32));
        tbColorMapItem->FieldByName(QStringLiteral("Description"))->SetAsString(x.sDesc);
        // A refused entry is counted and the loop goes on, so the log can name the number of
        // failures. The refused row is cancelled, or it would still be pending at the next Append.
        if (!fDataSetPostF(tbColorMapItem, false)) {
          ++iFailed;
          if (tbColorMapItem->State() != dsBrowse) tbColorMapItem->Cancel();
        }
      }
      tbColorMapItem->EnableControls();
      // A map saved with entries missing would lose them for good: the whole
      // save is rolled back instead.
      if (iFailed > 0) {
        const QString sFailure = sFormatSafeF(QStringLiteral("ColorMap save: Failure on %d items"), {iFailed});
        LogP(sFailure, ltError);
        throw EOwnGeneral(sFailure);
      }
      xWrite.Commit();
    } catch (...) {
      // An exception inside the loop skips the EnableControls after it; without this the grids
      // would stay frozen.
      if (tbColorMapItem->ControlsDisabled()) tbColorMapItem->EnableControls();
      tbColorMap->Cancel();
      xFailure = std::current_exception();
    }
  }
  if (!xFailure) return;
  // The write was rolled back: the tables show the stored rows again.
  try {
    tbColorMap->Refresh();
    if (tbColorMapItem->Active()) tbColorMapItem->Refresh();
  } catch (...) {
    // A failing refresh is logged and not thrown, so it cannot take the place of the error that
    // stopped the save.
    LogExceptionP(QStringLiteral("ColorMap save"), ltError);
  }
  std::rethrow_exception(xFailure);
}

// Replaces what xCml held with the current map. The entry table is left at its end, which is why
// First comes before the loop.
void TdmUser::ColorMapLoadP(TColorMap32List& xCml) {
  if (!tbColorMap->Active()) tbColorMap->Open();
  if (!tbColorMapItem->Active()) tbColorMapItem->Open();
  tbColorMapItem->First();
  xCml.clear();
  xCml.sName = tbColorMap->FieldByName(QStringLiteral("ColorMap"))->AsString();
  xCml.sDesc = tbColorMap->FieldByName(QStringLiteral("Description"))->AsString();
  const qint64 iMode = tbColorMap->FieldByName(QStringLiteral("ColorMode"))->AsLargeInt();
  // A stored number outside the modes becomes the nearest one, so -1 is read as cmmLinear. The
  // switch in TColorMap32List::xMapF has no default: an unknown mode would give the last entry's
  // colour for values between two entries.
  xCml.eColorMapMode = static_cast<TColorMapMode>(std::clamp<qint64>(iMode, cmmLinear, cmmCeil));
  TField* xItem = tbColorMapItem->FieldByName(QStringLiteral("Item"));
  TField* xColor = tbColorMapItem->FieldByName(QStringLiteral("Color32"));
  TField* xDesc = tbColorMapItem->FieldByName(QStringLiteral("Description"));
  for (; !tbColorMapItem->Eof(); tbColorMapItem->Next())
    xCml.append({static_cast<double>(xItem->AsLargeInt()),
                 static_cast<TColor32>(static_cast<qint32>(xColor->AsLargeInt())), xDesc->AsString()});
}

QList<TColorMap32List> TdmUser::xSeedMapsF() {
  struct TEntry {
    int iVal;
    TColor32 xC;
    const char* sDesc;
  };
  // Entries have to be listed in rising order: nothing sorts them here, and DbCreateP takes a
  // map's range from its first and last entry.
  auto xMapF = [](const char* sName, const char* sDesc, TColorMapMode eMode,
                  std::initializer_list<TEntry> ax) {
    TColorMap32List x;
    x.sName = QString::fromUtf8(sName);
    x.sDesc = QString::fromUtf8(sDesc);
    x.eColorMapMode = eMode;
    for (const TEntry& e : ax) x.append({static_cast<double>(e.iVal), e.xC, QString::fromUtf8(e.sDesc)});
    return x;
  };
  constexpr auto c = [](uint8_t r, uint8_t g, uint8_t b) { return xColor32F(0xFF, r, g, b); };
  QList<TColorMap32List> ax;
  // Values between entries are mixed in HSL: 30, halfway from blue to cyan, gives about (0, 128,
  // 255).
  ax.append(xMapF("Rainbow", "Regenbogenfarben", cmmLinear,
                  {{0, c(0x80, 0x00, 0xFF), "Violett"},
                   {20, c(0x00, 0x00, 0xFF), "Blau"},
                   {40, c(0x00, 0xFF, 0xFF), "Cyan"},
                   {60, c(0x00, 0xFF, 0x00), "Grün"},
                   {80, c(0xFF, 0xFF, 0x00), "Gelb"},
                   {100, c(0xFF, 0x00, 0x00), "Rot"}}));
  // With cmmFloor a class that is not listed takes the entry below it: 20 to 63 show as 19,
  // "Reserved", and 65 to 254 as 64.
  ax.append(xMapF("PointClass", "LAS-Punktklassen", cmmFloor,
                  {{0, c(0xA0, 0xA0, 0xA0), "Created, never classified"},
                   {1, c(0xC8, 0xC8, 0xC8), "Unclassified"},
                   {2, c(0xA0, 0x78, 0x50), "Ground"},
                   {3, c(0x90, 0xE0, 0x70), "Low Vegetation"},
                   {4, c(0x40, 0xB0, 0x40), "Medium Vegetation"},
                   {5, c(0x10, 0x70, 0x20), "High Vegetation"},
                   {6, c(0xE0, 0x40, 0x30), "Building"},
                   {7, c(0xFF, 0x00, 0xFF), "Low Point (Noise)"},
                   {8, c(0xFF, 0xC0, 0x00), "Model Key-point"},
                   {9, c(0x20, 0x60, 0xE0), "Water"},
                   {10, c(0x70, 0x50, 0x70), "Rail"},
                   {11, c(0x50, 0x50, 0x50), "Road Surface"},
                   {12, c(0xF0, 0xF0, 0x90), "Overlap"},
                   {13, c(0xFF, 0xA0, 0x40), "Wire - Guard (Shield)"},
                   {14, c(0xFF, 0x80, 0x00), "Wire - Conductor (Phase)"},
                   {15, c(0x80, 0x80, 0x00), "Transmission Tower"},
                   {16, c(0xC0, 0xA0, 0x00), "Wire-structure Connector"},
                   {17, c(0x90, 0x90, 0xB0), "Bridge Deck"},
                   {18, c(0xFF, 0x40, 0xA0), "High Noise"},
                   {19, c(0x60, 0x60, 0x60), "Reserved"},
                   {64, c(0x00, 0xC0, 0xC0), "User definable"},
                   {255, c(0x00, 0x80, 0x80), "User definable"}}));
  ax.append(xMapF("Height", "Höhe: Tal bis Gipfel", cmmLinear,
                  {{0, c(0x00, 0x60, 0x30), "Tief"},
                   {250, c(0x80, 0xC0, 0x40), ""},
                   {500, c(0xF0, 0xE0, 0x80), ""},
                   {750, c(0xA0, 0x60, 0x30), ""},
                   {1000, c(0xFF, 0xFF, 0xFF), "Hoch"}}));
  // The modes read bytes: intensity is its high byte, return the return number,
  // scan angle the angle + 128, user data the byte itself. Their maps span that
  // range; the steps of intensity and user data double, so the small values
  // common in real data already differ.
  ax.append(xMapF("Intens", "Intensität (oberes Byte): dunkel bis hell", cmmLinear,
                  {{0, c(0x38, 0x38, 0x38), "Schwach"},
                   {1, c(0x60, 0x60, 0x60), ""},
                   {2, c(0x80, 0x80, 0x80), ""},
                   {4, c(0xA0, 0xA0, 0xA0), ""},
                   {8, c(0xC0, 0xC0, 0xC0), ""},
                   {16, c(0xD8, 0xD8, 0xD8), ""},
                   {32, c(0xE8, 0xE8, 0xE8), ""},
                   {64, c(0xF4, 0xF4, 0xF4), ""},
                   {255, c(0xFF, 0xFF, 0xFF), "Stark"}}));
  // The entry at 16 repeats the colour of 7, so it changes no colour; it stretches the map's range
  // to 0..16.
  ax.append(xMapF("Ret", "Rückgabenummer", cmmFloor,
                  {{0, c(0x80, 0x80, 0x80), "Keine"},
                   {1, c(0xFF, 0x00, 0x00), "1"},
                   {2, c(0xFF, 0x80, 0x00), "2"},
                   {3, c(0xFF, 0xFF, 0x00), "3"},
                   {4, c(0x00, 0xFF, 0x00), "4"},
                   {5, c(0x00, 0xFF, 0xFF), "5"},
                   {6, c(0x00, 0x00, 0xFF), "6"},
                   {7, c(0xFF, 0x00, 0xFF), "7 und mehr"},
                   {16, c(0xFF, 0x00, 0xFF), "7 und mehr"}}));
  // An angle of -30 is at 98 and +30 at 158. The equal colours at 0 and 98, and at 158 and 255,
  // keep the colour flat beyond 30 degrees.
  ax.append(xMapF("ScanAngle", "Scanwinkel (Grad + 128)", cmmLinear,
                  {{0, c(0x00, 0x00, 0xFF), "Links"},
                   {98, c(0x00, 0x00, 0xFF), "-30°"},
                   {113, c(0x00, 0xFF, 0xFF), "-15°"},
                   {128, c(0x00, 0xFF, 0x00), "Nadir"},
                   {143, c(0xFF, 0xFF, 0x00), "+15°"},
                   {158, c(0xFF, 0x00, 0x00), "+30°"},
                   {255, c(0xFF, 0x00, 0x00), "Rechts"}}));
  ax.append(xMapF("User", "Benutzerdaten", cmmLinear,
                  {{0, c(0x80, 0x00, 0xFF), ""},
                   {1, c(0x00, 0x00, 0xFF), ""},
                   {2, c(0x00, 0x80, 0xFF), ""},
                   {4, c(0x00, 0xFF, 0xFF), ""},
                   {8, c(0x00, 0xFF, 0x00), ""},
                   {16, c(0xFF, 0xFF, 0x00), ""},
                   {32, c(0xFF, 0x80, 0x00), ""},
                   {64, c(0xFF, 0x00, 0x00), ""},
                   {255, c(0xFF, 0x00, 0xFF), ""}}));
  // Two entries give a whole spectrum, because the hue runs straight from blue's 2/3 down to red's
  // 0 and passes green in the middle. The coordinate maps below work alike: 500 is green.
  ax.append(xMapF("Source", "Quell-ID", cmmLinear,
                  {{0, c(0x00, 0x00, 0xFF), ""}, {65535, c(0xFF, 0x00, 0x00), ""}}));
  ax.append(xMapF("X-Coord", "X-Koordinate: West bis Ost", cmmLinear,
                  {{0, c(0x00, 0x00, 0xFF), "West"}, {1000, c(0xFF, 0x00, 0x00), "Ost"}}));
  ax.append(xMapF("Y-Coord", "Y-Koordinate: Süd bis Nord", cmmLinear,
                  {{0, c(0x00, 0x00, 0xFF), "Süd"}, {1000, c(0xFF, 0x00, 0x00), "Nord"}}));
  return ax;
}

// Each failure is thrown, and nothing reaches the final name until the database is complete.
void TdmUser::DbCreateP(const QString& sFile) {
  // An empty file there is replaced as the program's writers replace files:
  // the file a link names, with its mode; a read-only one, or one with
  // data, is left alone.
  const QFileInfo xLink(sFile);
  // The target of a link is worked on, since renaming over the link would put a plain file in its
  // place.
  const QFileInfo xInfo(xLink.isSymLink() ? xLink.symLinkTarget() : xLink.absoluteFilePath());
  const bool fReplace = xInfo.isFile();
  const QFileDevice::Permissions ePerm = fReplace ? xInfo.permissions() : QFileDevice::Permissions();
  constexpr QFileDevice::Permissions eWrite =
      QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
  // The permission bits are tested besides isWritable, because a superuser is told that a
  // read-only file is writable.
  if (fReplace && (xInfo.size() > 0 || !xInfo.isWritable() || !(ePerm & eWrite)))
    throw EOwnGeneral(QStringLiteral("DB [%s] cannot be created"), {sFile});
  // A folder that cannot be made shows up below, when the temporary file in it fails to open.
  QDir().mkpath(xInfo.absolutePath());
  QTemporaryFile xTmp(xInfo.absoluteFilePath() + QStringLiteral(".XXXXXX"));
  xTmp.setAutoRemove(true);
  if (!xTmp.open()) throw EOwnGeneral(QStringLiteral("DB [%s] cannot be created"), {sFile});
  // Closing keeps the file and its name until xTmp is destroyed. SQLite takes the empty file as a
  // new database.
  xTmp.close();
  {
    TSqlConnection xConn;
    xConn.SetDatabaseName(xTmp.fileName());
    xConn.ExecSql(sSchemaSqlF(QStringLiteral("tavenor.sql")));
    // One transaction for the seed rows; otherwise SQLite would commit, and wait for the disk, at
    // each INSERT. Declared after xConn, the guard ends before the connection does.
    TSqlWriteGuard xWrite(xConn);
    const QString sNow = sSqlDateTimeF(Now());
    const QString sUser = sWinUserNameF().left(50);
    for (const TColorMap32List& xMap : xSeedMapsF()) {
      // The stamps are set by hand, as the handlers of tbColorMap do not run for plain SQL. The
      // map's row goes in before the entries that name it.
      xConn.ExecSql(
          QStringLiteral("INSERT INTO \"ColorMap\" (\"ColorMap\",\"Description\",\"ColorMode\",\"CreatedAt\","
                         "\"CreatedBy\",\"RangeMin\",\"RangeMax\",\"UseCnt\") VALUES (?,?,?,?,?,?,?,0)"),
          {xMap.sName, xMap.sDesc, static_cast<int>(xMap.eColorMapMode), sNow, sUser,
           static_cast<qint64>(Round(xMap.dValMinF())), static_cast<qint64>(Round(xMap.dValMaxF()))});
      for (const TColorMap32Item& x : xMap)
        xConn.ExecSql(
            QStringLiteral("INSERT INTO \"ColorMapItem\" (\"ColorMap\",\"Description\",\"Item\",\"Color32\") "
                           "VALUES (?,?,?,?)"),
            {xMap.sName, x.sDesc, static_cast<qint64>(Round(x.dVal)), static_cast<qint32>(x.xC32)});
    }
    xWrite.Commit();
    // The connection has to let go of the file before its bytes are read below.
    xConn.Disconnect();
  }
  // The finished database reaches its name as every file of the program
  // does: through the safe writer, on the disk before it is renamed into place.
  QFile xBuilt(xTmp.fileName());
  QByteArray xData;
  if (xBuilt.open(QIODevice::ReadOnly)) xData = xBuilt.readAll();
  QString sError;
  // Empty data also covers a file that could not be opened; the error check catches a read that
  // broke off partway.
  if (xData.isEmpty() || xBuilt.error() != QFileDevice::NoError ||
      !TKqSafeFile::fWriteAllF(xInfo.absoluteFilePath(), xData, sError))
    throw EOwnGeneral(QStringLiteral("DB [%s] cannot be created"), {sFile});
}
