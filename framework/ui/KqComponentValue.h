// The value of a control as one text and back, by control class: what the
// settings store keeps for each registered control. GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class TComponentValue {
 public:
  using TComponentValueSetEvent =
      std::function<void(QObject* xComp, const QString& sValue, const QString& sOpt, bool& fHandled)>;
  using TComponentValueGetEvent =
      std::function<void(QObject* xComp, QString& sValue, const QString& sOpt, bool& fHandled)>;

  // The one instance, created on first use.
  static TComponentValue* xInstF();

  // Called first; a hook that reports handled replaces the built-in handling.
  TComponentValueSetEvent OnUserSet;
  TComponentValueGetEvent OnUserGet;

  // The value text of a control; empty for none or an unsupported class.
  QString sGetF(QObject* xComp, const QString& sOpt);
  // Applies a value text; unusable values are logged and change nothing.
  void SetP(QObject* xComp, const QString& sValue, const QString& sOpt);
};
