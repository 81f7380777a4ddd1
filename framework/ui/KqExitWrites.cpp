/*
 * Runs the registered exit writes in rounds until all succeed or the user decides otherwise. Each
 * round collects its failures, logs them, derives one piece of advice from their wording and asks
 * what to do. Retrying and saving elsewhere both lead to another full round; quitting and going
 * back end the loop. The question goes to xAskF when set, else to the dialog built at the end.
 */
#include "KqExitWrites.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>

#include "KqConsole.h"
#include "KqExceptions.h"
#include "KqStrings.h"

// Writes run in the order they were added.
void TKqExitWrites::AddP(const QString& sWhat, std::function<void()> xWriteP) {
  xWrites.append({sWhat, std::move(xWriteP)});
}

namespace {

// clang-format off
const QString sAdviceSpace = QStringLiteral("Schaffen Sie Platz und wiederholen Sie, speichern Sie das Projekt an einem anderen Ort, oder beenden Sie ohne zu speichern (die Änderungen gehen verloren).");
const QString sAdviceAccess = QStringLiteral("Geben Sie Schreibrecht auf den Ordner oder die Datei und wiederholen Sie, speichern Sie das Projekt an einem anderen Ort, oder beenden Sie ohne zu speichern (die Änderungen gehen verloren).");
const QString sAdviceOther = QStringLiteral("Beheben Sie die Ursache und wiederholen Sie, speichern Sie das Projekt an einem anderen Ort, oder beenden Sie ohne zu speichern (die Änderungen gehen verloren).");
// clang-format on

// Whether a failure's text ends in one of the reasons the system gives for these errors.
bool fReasonOfF(const QString& sFailure, std::initializer_list<int> aiErrno, const char* sMore = nullptr) {
  // Recognises an error by its wording alone, so the failure text must end exactly in the system's
  // message, with nothing after it, not even a full stop.
  for (int i : aiErrno)
    if (sFailure.endsWith(QString::fromLocal8Bit(std::strerror(i)))) return true;
  return sMore && sFailure.endsWith(QString::fromUtf8(sMore));
}

// The advice that fits the failures: room for a full disk (or a file-size
// limit), write access for a read-only folder or file, else the cause mended
// (a folder that has gone, a cause of both kinds).
QString sAdviceF(const QStringList& asFailures) {
  // Each failure sets one flag, and specific advice needs that flag alone: a full disk together
  // with a read-only folder gets the general advice.
  bool fSpace = false, fAccess = false, fOther = false;
  for (const QString& s : asFailures) {
    if (fReasonOfF(s, {ENOSPC, EDQUOT, EFBIG}))
      fSpace = true;
    else if (fReasonOfF(s, {EACCES, EPERM, EROFS}, "the file is read-only"))
      fAccess = true;
    else
      fOther = true;
  }
  if (fSpace && !fAccess && !fOther) return sAdviceSpace;
  if (fAccess && !fSpace && !fOther) return sAdviceAccess;
  return sAdviceOther;
}

}  // namespace

bool TKqExitWrites::fDoneF(QWidget* xParent) {
  QString sElsewhereError;
  for (;;) {
    // A round repeats every write, including those that succeeded before, so a write must bear
    // being run more than once. One failing write does not keep the later ones from running.
    asFailures.clear();
    for (const TWrite& x : std::as_const(xWrites)) {
      try {
        x.xWriteP();
      } catch (const EAbort&) {
      } catch (const Exception& e) {
        asFailures << sTranslateF(x.sWhat) + QStringLiteral(": ") + e.Message();
      } catch (const std::exception& e) {
        asFailures << sTranslateF(x.sWhat) + QStringLiteral(": ") + QString::fromUtf8(e.what());
      }
    }
    // A failed save elsewhere is carried into the next round, so the user is asked again even if
    // all writes now succeed. It is cleared right after, to be reported once.
    if (!sElsewhereError.isEmpty())
      asFailures << sTranslateF(QStringLiteral("Projekt speichern unter...")) + u' ' + sElsewhereError;
    sElsewhereError.clear();
    if (asFailures.isEmpty()) return true;
    for (const QString& s : std::as_const(asFailures))
      LogP(QStringLiteral("exit write failed: ") + s, ltError);
    const QString sText = sTranslateF(QStringLiteral("Beim Beenden konnte nicht gespeichert werden:")) +
                          QStringLiteral("\n\n") + asFailures.join(u'\n') + QStringLiteral("\n\n") +
                          sTranslateF(sAdviceF(asFailures));
    const bool fElsewhere = bool(SaveElsewhereP);
    switch (xAskF ? xAskF(sText, fElsewhere) : eAskF(xParent, sText, fElsewhere)) {
      case anRetry:
        // Leaves only the switch; the endless loop then starts the next round.
        break;
      case anSaveElsewhere:
        // A successful save elsewhere does not end the loop by itself: the writes run again and
        // must succeed. A cancelled one also leads to a new round, without an added error line.
        try {
          if (SaveElsewhereP) SaveElsewhereP();
        } catch (const EAbort&) {
        } catch (const Exception& e) {
          sElsewhereError = e.Message();
        }
        break;
      case anQuit:
        LogP(QStringLiteral("exit without saving"), ltWarning);
        // True although writes failed; Failures() still lists them.
        return true;
      case anBack:
        return false;
    }
  }
}

// Runs modally and returns the choice. Each button stores its answer and then accepts the dialog,
// so a result other than Accepted means it was closed without a button and counts as going back.
TKqExitWrites::TAnswer TKqExitWrites::eAskF(QWidget* xParent, const QString& sText, bool fElsewhere) {
  QDialog xDlg(xParent);
  xDlg.setObjectName(QStringLiteral("fmExitWrites"));
  xDlg.setWindowTitle(sTranslateF(QStringLiteral("Speichern fehlgeschlagen")));
  auto* xLay = new QVBoxLayout(&xDlg);
  auto* xText = new QLabel(sText, &xDlg);
  xText->setObjectName(QStringLiteral("lbText"));
  xText->setWordWrap(true);
  xText->setTextInteractionFlags(Qt::TextSelectableByMouse);
  xText->setMinimumWidth(480);
  xLay->addWidget(xText);
  auto* xBox = new QDialogButtonBox(&xDlg);
  // The button handlers hold this by reference, which works because exec() returns before it goes
  // out of scope.
  TAnswer eAnswer = anBack;
  // The role only affects how the box arranges the button. Even "Back" closes through accept(),
  // since the box's own accepted and rejected signals are not connected.
  auto xBtnF = [&](const char* sName, const char* sCaption, TAnswer e, QDialogButtonBox::ButtonRole eRole) {
    QPushButton* x = xBox->addButton(sTranslateF(QString::fromUtf8(sCaption)), eRole);
    x->setObjectName(QString::fromLatin1(sName));
    QObject::connect(x, &QPushButton::clicked, &xDlg, [&xDlg, &eAnswer, e] {
      eAnswer = e;
      xDlg.accept();
    });
    return x;
  };
  // As the default button, Enter retries.
  xBtnF("Retry", "Wiederholen", anRetry, QDialogButtonBox::AcceptRole)->setDefault(true);
  if (fElsewhere)
    xBtnF("SaveElsewhere", "Projekt speichern unter...", anSaveElsewhere, QDialogButtonBox::ActionRole);
  xBtnF("Quit", "Ohne Speichern beenden", anQuit, QDialogButtonBox::DestructiveRole);
  xBtnF("Back", "Zurück zum Programm", anBack, QDialogButtonBox::RejectRole);
  xLay->addWidget(xBox);
  if (xDlg.exec() != QDialog::Accepted) return anBack;  // Escape
  return eAnswer;
}
