// The writes a main window makes when the program ends (the project's
// automatic save, the settings, the layout), made before the window goes.
// When one fails (a full disk), the user sees which and why, and the window
// stays until the user retries, saves the project elsewhere, quits without
// saving, or goes back to the program. Nothing is lost without the user's say.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

class TKqExitWrites {
 public:
  // A write, its failure raised as an Exception with the user's text.
  struct TWrite {
    QString sWhat;  // "Projekt", "Einstellungen" (German, translated when shown)
    std::function<void()> xWriteP;
  };
  enum TAnswer { anRetry, anSaveElsewhere, anQuit, anBack };

  void AddP(const QString& sWhat, std::function<void()> xWriteP);
  // Saves the project under another name; raises EAbort when the user
  // cancels. Without it the choice is not offered.
  std::function<void()> SaveElsewhereP;
  // Asks the user about the failures (the text lists them); a dialog unless set.
  std::function<TAnswer(const QString& sText, bool fElsewhere)> xAskF;

  // Makes every write; true when all succeeded or the user chose to quit
  // without saving, false when the user goes back to the program.
  bool fDoneF(QWidget* xParent);
  // The failures of the last round, one "what: why" line each.
  const QStringList& Failures() const { return asFailures; }

  // The dialog itself: its buttons are named "Retry", "SaveElsewhere",
  // "Quit" and "Back" (Escape).
  static TAnswer eAskF(QWidget* xParent, const QString& sText, bool fElsewhere);

 private:
  QList<TWrite> xWrites;
  QStringList asFailures;
};
