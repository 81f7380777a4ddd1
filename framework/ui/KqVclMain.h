// The main window's services that need no window: component ids and the
// lookup by id, and the application-wide exception policy with the
// application object that applies it to every event.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

// Which exceptions the application's handler shows in a message box.
enum TExceptionMode : quint8 { emNone, emDlgOnly, emAllButAbort, emAll };

// Keeps debug mode from showing every exception in a message box; written by
// the settings page's check box "NoDebugExceptions".
extern bool fNoDebugExceptions;
// Shows an error message with an OK button; the framework's message box by
// default, replaceable for tests.
extern std::function<void(const QString& sMsg)> xExceptionMessageBoxP;

// A frame's id is its Name without "fr", the main window's its Name without
// "fm" and "Main"; any other component's its class name.
QString sIdOfF(const QObject* xObj);
// The first component below xRoot (itself included, depth-first by owner)
// whose id equals sId without regard to case; failing that, the same for sId
// without its trailing digits; else null.
QObject* xCompByIdF(QObject* xRoot, const QString& sId);

// Whether the exception (of the catch block being handled) opens a message box.
bool fExceptionShowF(TExceptionMode eMode, const std::exception_ptr& xEx, bool fDebug);
// The policy for the exception being handled: logged at level error with the
// context "App", shown by the mode's rule. Never raises.
void ApplicationExceptionP(TExceptionMode eMode);

// The application object: an exception that leaves an event handler goes to
// the framework's exception handling and never into Qt.
class TKqApplication : public QApplication {
  Q_OBJECT
 public:
  TKqApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* xReceiver, QEvent* xEvent) override;
};
