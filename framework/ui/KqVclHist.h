// The value history: a short list of recently used texts, shown under an
// edit or list control, that lets the user pick one again. Values can be
// pinned to the top, the list is filtered by typing, the maximum count is a
// setting of the frame, and the lines live in a hidden memo that the frame's
// settings store saves and reloads under the caller's name addon.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

#include "KqVclFrAll.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QToolBar;
class QToolButton;

// One stored line: a version digit, a pinned digit, then the value.
struct THistLine {
  quint8 bVersion = 0;
  bool fPinned = false;
  QString sValue;
  THistLine() = default;
  explicit THistLine(const QString& sLine);
  QString sLineF() const;
  void ClearP();
  // Pinned lines and an empty filter pass; else the upper-cased value must
  // contain the (upper-cased) filter.
  bool fFilterOkF(const QString& sFilter) const;
};

using TOnHistSelectValue = std::function<void(QObject* Sender, const QString& sValue)>;

// Read when a history frame is initialised: the callers set them just before
// they open their history popup.
extern bool fHistNoConf;
extern QString sHistConfAddon;

class TfrKqHist : public TfrKqAll {
  Q_OBJECT
 public:
  explicit TfrKqHist(QObject* AOwner);
  void InitP() override;
  void ShowP() override;
  void HideP() override;
  void FrameEnter();

  // A value longer than a history entry may be (fieldbound::fkEntry) is refused.
  void AddP(const QString& sValue, QObject* xObj = nullptr, bool fPinned = false);
  // The lines become the values given, in one pass: as adding them one by one
  // to an empty history leaves it (the last value first, as many as it keeps).
  void ValuesSetP(const QStringList& asValues);
  // Removes the lines of the value (the selected one's when empty); pinned
  // lines only with fPinnedToo.
  void DeleteP(const QString& sValue, bool fPinnedToo);
  int iIndexOfF(const QString& sValue) const;
  // EAbort when no item is selected.
  QString sSelectedValueF() const;
  static bool fKeyPopupF(int iKey, Qt::KeyboardModifiers eShift);

  QStringList xLinesF() const;
  QObject* xLineObjectF(int i) const { return i >= 0 && i < axObj.size() ? axObj.at(i).data() : nullptr; }
  QString sFilterF() const;
  void FilterSetP(const QString& s);
  void ListRefreshP();
  void SelectP();
  void btnPinClick();
  void acHistRemoveThisExecute() { DeleteP(QString(), false); }
  void acHistClearExecute();
  void acSettingsExecute();

  QListWidget* lst;
  QWidget* pnlTop;
  QLabel* xlbFilter;
  QLabel* lbHintFirst;
  QToolBar* tbr;
  QWidget* pnlSettings;
  QSpinBox* udHistMax;
  QLineEdit* edHistMax;
  QToolButton* btnClear;
  QPlainTextEdit* xHist;
  QAction *acHistRemoveThis, *acHistClear, *acSettings;
  QTimer* tmListItemClick;
  QList<int> aiHistPos;
  TOnHistSelectValue OnSelectValue;

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override;

 private:
  // The lines with the objects beside them; the memo takes the lines.
  QList<QPointer<QObject>> axObjF() const;
  void LinesSetP(const QStringList& as, const QList<QPointer<QObject>>& ax);
  void LinesRemoveP(const std::function<bool(const THistLine&)>& fDrop);
  void lstKeyDown(QKeyEvent* k);
  // An entry too long for a history is not taken: the log says so, naming the settings file.
  void EntryRefusedP(const QString& sWhy) const;
  QString sHistAddon;  // the settings key's addon
  int iItemHeight = 18;
  QList<QPointer<QObject>> axObj;  // beside the lines, nil for most
};
