// The program's message boxes: a dialog built in code for a message, a type
// and a set of buttons (German captions passed through the translator), the
// Yes/No confirmation with a "don't ask again" check box, the question before
// a file is overwritten, and the routine that logs a message once a log sink
// exists and shows it in a box before. All modal, GUI thread only.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

#include "KqConsole.h"
#include "KqSet.h"

class QCheckBox;
class QLabel;
class QPushButton;

enum TMsgDlgType : quint8 { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : quint8 {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbClose
};
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
constexpr int iMsgDlgBtnCount = 12;

// Modal results.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
              mrClose = 8, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14;

// Per button: control name, German caption, modal result.
extern const std::array<const char*, iMsgDlgBtnCount> asMsgDlgBtnName;
extern const std::array<const char*, iMsgDlgBtnCount> asMsgDlgBtnCaption;
extern const std::array<int, iMsgDlgBtnCount> aiMsgDlgBtnResult;

// The message dialog; Escape answers with the cancel button.
class TMessageForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TMessageForm2(QWidget* xParent);
  QPushButton* xDefaultButton = nullptr;
  QPushButton* xCancelButton = nullptr;
  QLabel* xMessage = nullptr;
  int iHelpContext = 0;
  QString sHelpFile;
  void reject() override;
};

// Built with the application's main window as parent; the caller frees it.
TMessageForm2* xMessageDialogCreateF(const QString& sMsg, TMsgDlgType eType, TMsgDlgButtons seButtons);
// Placed at iX and/or iY where not negative, else centred on the main window.
int iMessageDlgPosHelpF(const QString& sMsg, TMsgDlgType eType, TMsgDlgButtons seButtons, int iHelpCtx,
                        int iX, int iY, const QString& sHelpFile);
int iMessageDlgF(const QString& sMsg, TMsgDlgType eType, TMsgDlgButtons seButtons, int iHelpCtx);
int iInfoDlgF(const QString& sMsg, int iHelpCtx);
// Asks only while fAsk is set; a yes with the check box ticked clears fAsk.
bool fConfirmAskAgainF(bool& fAsk, const QString& sMsg, const QString& sCheck, bool fShowCheck);
// The same with the ask flag kept in a settings check box; unchecked gives fDefault.
bool fConfirmCheckBoxF(const QString& sMsg, QCheckBox* xCbx, const QString& sCheck, bool fShowCheck,
                       bool fDefault);
// True when the file may be written: new, or the user agreed to overwrite it.
bool fFileOverwriteConfirmF(const QString& sFn);
// Logs the text once a log sink exists, else shows it in a simple box.
void MessageOrLogP(const QString& sMsg, TLogType eLt);
