// The notes page: free text that belongs to the project (key "Notes").
#pragma once

#include <QPointer>
#include <functional>
#include <optional>
#include <string>

#include "KqProjTextLimit.h"
#include "KqRes.h"
#include "KqVclFrAll.h"
#include "KqVclProjJson.h"

class QLabel;
class TKqTextEditor;

class TfrLasNote : public TfrKqAll, public IZidIvij, public ILasUserMode {
  Q_OBJECT
 public:
  explicit TfrLasNote(QObject* AOwner);
  void InitP() override;
  // The one page, made on first use (owned by the application).
  static TfrLasNote* xInstF();
  static TfrLasNote* xFrBaseF() { return xBase; }
  static void FrBaseSetP(TfrLasNote* x) { xBase = x; }

  QString sHelpContextGetF() const override;
  void ProjResetP() override;
  bool fProjLoadF(const TKqJson& xJson) override;
  void ProjSaveP(TKqJson& xJson) override;
  QString sProjInfoF(const TKqJson& xJson) override;
  int iProjOrderF() override { return 2; }
  void UserModeChangeP(TLasUserMode, bool) override {}

  // The largest note the editor takes, in characters and in characters per
  // line; a larger one is shown as such and kept in the project unchanged.
  static constexpr qsizetype ciNoteCharsMax = projtext::ciCharsMax, ciNoteLineMax = projtext::ciLineMax;

  TKqTextEditor* textNote;
  QWidget* pnlTop;
  QLabel* xlbTop;
  // The project changed (every edit); wired by the main window.
  std::function<void()> OnProjChanged;

 protected:
  bool eventFilter(QObject* xObj, QEvent* xEv) override;

 private:
  static inline QPointer<TfrLasNote> xBase;
  bool fLoading = false;
  // The note of the loaded project when it is too large to edit: saved as it came.
  std::optional<std::string> xNoteKept;
  void NoteKeptSetP(std::optional<std::string> x);
};
