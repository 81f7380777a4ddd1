// The shell's main window in a test program: the application object with a
// temporary home folder (KqMainTestSupport.h), the program's set-up run once
// with the sample tool catalogue in the data folder and the user-mode
// question answered, and helpers to read the log view and wait.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QPlainTextEdit>

#include "../../framework/ui/tests/KqMainTestSupport.h"
#include "AppTestSupport.h"
#include "ApplicationSetup.h"
#include "KqVclFrLogTxt.h"
#include "KqVclTextEditor.h"
#include "MainTavenor.h"

// Every line of the log view so far.
inline QString sLogViewTextF() {
  if (!xKqLogView) return {};
  QString s = xKqLogView->xmmoPre->toPlainText();
  if (xKqLogView->text) s += u'\n' + xKqLogView->text->toPlainText();
  return s;
}

// The settings file of the data folder before the set-up reads it.
inline void IniPresetP(const QString& sText) {
  QDir().mkpath(sDataDirF());
  QFile f(sDataDirF() + QStringLiteral("tavenor.ini"));
  if (f.open(QIODevice::WriteOnly)) f.write(sText.toUtf8());
}

// Further settings of the settings page a test presets before the set-up (lines "key=value").
inline QString sShellSettingsMore;

// The set-up of the program, once per test program; the window runs when it returns.
inline TfmMainTavenor& xShellF() {
  static TfmMainTavenor* x = [] {
    xMainAppF();
    xKqInstanceF().sCompany = QStringLiteral("Corvanel");
    xKqInstanceF().sProject = QStringLiteral("tavenor");
    IniPresetP(QStringLiteral("[frSettings]\ncbxAskUserMode=0\nrgpUserMode=1\n") + sShellSettingsMore);
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/brekkans/brekkans.db3"),
                sDataDirF() + QStringLiteral("brekkans.db3"));
    {
      // no style file beside the test program: its warning goes to a log, not into a message box
      auto* xSink = new TRecordingSink;
      ApplicationSetupP();
      IKqLog* xLog = xKqLogSink;
      delete xSink;
      xKqLogSink = xLog;
      xKqMainForm = fmMainTavenor.data();
    }
    fmMainTavenor->show();
    fWaitForF([] { return fmMainTavenor->MainState() == msRunning; });
    return fmMainTavenor.data();
  }();
  return *x;
}

// The window and its frames (and with them the pool's reads) end while the
// application object still exists.
class TShellEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { delete fmMainTavenor.data(); }
};
inline ::testing::Environment* const xShellEnvironment = ::testing::AddGlobalTestEnvironment(new TShellEnvironment);
