// The file information view: for a LAS or LAZ file the header table and the
// record text of the file-information tool, for other files a preview by
// extension (hex dump, text, image) read on a pool task.
#pragma once

#include <QImage>
#include <atomic>
#include <functional>

#include "FilePreview.h"
#include "KqRes.h"
#include "KqVclFrAll.h"
#include "KqNotify.h"
#include "LasBase.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TKqTextEditor;
class TLasFileLoad;

class TfrQuistalView : public TfrKqAll, public ILasUserMode {
  Q_OBJECT
 public:
  explicit TfrQuistalView(QObject* AOwner);
  ~TfrQuistalView() override;
  void InitP() override;

  void FileAssignP(const TFileData& xFd);
  void LasLazInfoShowP(TLasFileLoad* xLfl);
  // The read of a point file failed: when it is the file assigned, its name,
  // size and date show with the reason (the loader's sReadError).
  void LasLazFailedP(const TLasFileLoad* xLfl);
  void ClearP() override;
  QString sHelpContextGetF() const override;
  void UserModeChangeP(TLasUserMode, bool fExpert) override;

  TFilePreviewType Fpt() const { return eFpt; }
  bool fPreviewBusyF() const { return iTasks.load() > 0; }

  // Runs "quistal64 -i "<name>"" in the console; wired by the main window.
  std::function<void(const QString& sLine)> OnRunQuistal;
  // The folder the console works in, for the relative name.
  std::function<QString()> OnConsoleDir;

  TKqTextEditor* textInfo;
  QLabel* imgInfoView;
  QLineEdit *frEditFilename, *frEditSize, *frEditDate;
  QWidget* pnlTop;
  QToolButton* btnHex;
  QToolButton* xbtnSearch;
  QAction *acCopyAll, *acRunQuistal, *acFormatThousands, *acQuistalSkip;
  // The menu item "Titelbereich anzeigen" (check mark): the title area shown.
  QAction* mniTitleShow;
  // The frame's popup menu.
  QMenu* ppm;
  // The loader whose header is shown; cleared when the pool removes it.
  TLasFileLoad* LoaderShown() const { return xLfl; }
  // The highlighter definition of "brekkansinfo.jhl" (empty when missing).
  const QByteArray& EhLas() const { return xEhLas; }
  // Which highlighter the text shows: true for "brekkansinfo.jhl".
  bool fEhLasShownF() const { return fEhLasShown; }

 private:
  TFileData xFd;
  TLasFileLoad* xLfl = nullptr;
  // What the header view shows, kept apart from the loader the pool may free.
  Tvennik_header xHdr{};
  QString sVlrShown;
  // What the open found wrong with the file; shown above the header.
  QString sWarnShown;
  bool fHdrKept = false;
  QByteArray xEhLas;
  bool fEhLasShown = false;
  // The pool's removal notice, and the notifier it was given to.
  TKqNotifier<TLasFileLoad*>::TProcRef xRemoveSub;
  const void* xRemoveNoti = nullptr;
  void RemoveSubscribeP();
  void HighlighterSetP(bool fEhLas);
  void HeaderTextBuildP();
  QByteArray xData;
  bool fDataIncomplete = false;
  TFilePreviewType eFpt = fptHex, eFptOrg = fptHex;
  bool fHexForce = false;
  QString sTxtOrg;
  quint64 iGeneration = 0;  // of the preview read whose result may show
  std::atomic<int> iTasks = 0;
  QImage xImg;
  std::shared_ptr<const std::function<void(const QString&)>> xVlrSub;

  void FactsP(const TFileData& x);
  void PreviewReadP();
  void PreviewShowP();
  void HeaderShowP();
  void HexToggleP();
};
