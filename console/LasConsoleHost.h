// What the console frames need of the application shell and of each other:
// the file list's folder and files, the settings they read, the user mode,
// the main window's two tool actions and the current console's insert
// operations. The shell installs its implementation; until then the
// defaults below answer (tests install stand-ins).
#pragma once

#include <QString>
#include <functional>

class TArgument;
class TConsoleTask;
class TLasFile;
class ILasUserMode;
template <typename T>
class TKqNotifier;

// The operations other frames call on the current console.
class ILasConsole {
 public:
  virtual ~ILasConsole() = default;
  // Puts a command at the start of the current command.
  virtual void AddCommandP(const QString& sCmd) = 0;
  // Puts "-" + the argument's name and its sample value into the current command.
  virtual void AddArgumentP(const TArgument& xArg) = 0;
  // Adds the file as an input ("-i") of the current command.
  virtual void AddFileP(const QString& sFn) = 0;
  // Appends a whole line at the end of the editor.
  virtual void AddFullLineP(const QString& sLine) = 0;
  // Appends a whole line and runs it.
  virtual void AddFullLineRunP(const QString& sLine) = 0;
  // Loads a script into the editor.
  virtual void LoadFromFileP(const QString& sFn) = 0;
  // The setting "console assistant off" changed.
  virtual void PopupSettingChangedP() = 0;
  // Hides the input assistant (fCancel: as cancelled).
  virtual void PopupHideP(bool fCancel) = 0;
  // Notifies when no run is pending any more (the run statistics follow it).
  virtual TKqNotifier<TConsoleTask*>* xNotiConsoleF() { return nullptr; }
};

class ILasConsoleHost {
 public:
  virtual ~ILasConsoleHost() = default;

  // File list: its folder (always with a trailing "/"), re-listing, and its entries.
  virtual QString DirectoryF() const { return QString(); }
  virtual void DirectorySetP(const QString& /*sDir*/) {}
  virtual void FileRefreshP() {}
  virtual bool fFileVisualizableF(const QString& /*sFn*/) const { return false; }
  virtual bool fFileSelectByNameF(const QString& /*sFnFull*/) { return false; }
  virtual void IterateFilesP(const std::function<void(TLasFile*)>& /*xProc*/, bool /*fSubdir*/,
                             bool /*fVisualizableOnly*/) {}

  // Settings page.
  // Tools folder, empty or with a trailing "/".
  virtual QString BrekkanDirF() const { return QString(); }
  virtual bool fAskAbortExecuteF() const { return true; }
  virtual void AskAbortExecuteSetP(bool /*f*/) {}
  virtual QString sDiffToolExtF() const { return QString(); }
  virtual int iExecStatDaysF() const { return 730; }
  virtual bool fConsoleAssistantOffF() const { return false; }
  virtual void ConsoleAssistantOffSetP(bool /*f*/) {}
  virtual bool fTextSizeSaveIndividualF() const { return false; }
  // Calls xFr's UserModeChangeP with the current mode (and keeps calling it on changes).
  virtual void UserModeInitThisP(ILasUserMode* /*xFr*/) {}

  // Main window.
  virtual void ProjChangedP(bool /*fAutoSaveNow*/) {}
  // The name of the open project; empty while none is open.
  virtual QString sProjNameF() const { return QString(); }
  // Shows the documentation of the tool selected in the tool list.
  virtual void BrekkanInfoP() {}
  // Shows the argument list of the tool selected in the tool list.
  virtual void BrekkanArgumentListP() {}
  // A tool is run from the console: the tool list's history takes its name.
  virtual void BrekkanHistAddP(const QString& /*sBrekkan*/) {}
  // The console other frames insert into; nullptr while there is none.
  virtual ILasConsole* xConsoleCurrentF() { return nullptr; }
};

// The installed host, or one answering the defaults.
ILasConsoleHost& xLasConsoleHostF();
// Installs a host (not owned; nullptr restores the defaults).
void LasConsoleHostSetP(ILasConsoleHost* x);
