// The component settings store: every framework form and frame keeps a
// TKqConfList of the controls whose values it remembers between runs;
// TKqConfManager routes one control's value text to the settings writer of
// its storage kind. GUI thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "KqComponentOps.h"
#include "KqConf.h"

// One registered control.
struct TKqConfComp {
  QPointer<QObject> xComponent;  // not owned
  QString sAddon;                // key suffix, empty for none
  QString sOpt;                  // "ws", "sect", "txt", "idx", "fontsize" or empty
  TConfType eCt = ctIni;
  // The control's Name, with "_" and the addon when there is one.
  QString sConfKeyF() const;
};

class TKqConfManager {
 public:
  // The set-up routine registers the INI writer for ctIni here.
  static void ConfWriterSetP(TConfType eCt, std::shared_ptr<IKqConfReadWrite> xWriter);
  // The writer of the kind, else the first one registered from ctIni upward;
  // EOwnUnexpected "no conf writer found" when there is none.
  static IKqConfReadWrite& xConfWriterF(TConfType eCt);
  // The file the writer of the kind keeps (for messages); empty when it keeps none.
  static QString sConfFileF(TConfType eCt);
  static void SaveCompP(const QString& sOwner, const TKqConfComp& xCc, const QString& sValue);
  static QString sLoadCompF(const QString& sOwner, const TKqConfComp& xCc, const QString& sDefault);
};

class TKqConfList : public QObject, public TKqComponentOps<TKqConfList> {
  Q_OBJECT
 public:
  // The section is the owner's Name now.
  explicit TKqConfList(QObject* xOwner);
  ~TKqConfList() override;
  // Registers a control and restores its stored value at once; nothing for none.
  void AddP(QObject* xComp, const QString& sAddon, const QString& sOpt, TConfType eCt);
  void LoadP();
  void SaveP();
  // SaveP of every list there is, in the order they were made.
  static void SaveEveryP();
  const QString& Section() const { return sOwner; }
  qsizetype Count() const { return xList.size(); }

 private:
  void LoadOneP(const TKqConfComp& x);
  QString sOwner;
  QList<TKqConfComp> xList;
};
