// The search of a text in the READMEs of all tools, on the thread pool. Each
// search has a generation: starting another one cancels the running one,
// whose result is dropped. The task reads the files itself and touches no
// widget; it counts hits with the text editor's own search routine, so its
// counts agree with the editor's.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

struct TBrekkanSearch {
  QString sBrekkan;
  int iFoundCnt = 0;
  bool operator==(const TBrekkanSearch& o) const = default;
};
using TListBrekkanSearch = QList<TBrekkanSearch>;

// The README of a tool in the tools folder (which ends with "/").
QString sBrekkanReadmeF(const QString& sDir, const QString& sBrekkan);

class TBrekkanSearchAll : public QObject {
  Q_OBJECT
 public:
  explicit TBrekkanSearchAll(QObject* xOwner = nullptr);
  // Cancels a running search and waits for its task to end.
  ~TBrekkanSearchAll() override;

  // Starts a search on the pool; a running one is cancelled and its result dropped.
  void StartP(const QStringList& asBrekkan, const QString& sDir, const QString& sSearch,
              Qt::CaseSensitivity eCs = Qt::CaseInsensitive);
  // Drops the running search.
  void CancelP();
  bool fRunningF() const;
  quint64 iGenerationF() const;

  // The tools whose README holds the text, with their hit counts, in the
  // order given; the files that cannot be read are skipped, why (naming each)
  // in asErr.
  // Stops early (with what it has) once fCancel is set.
  static TListBrekkanSearch xSearchF(const QStringList& asBrekkan, const QString& sDir, const QString& sSearch,
                                     Qt::CaseSensitivity eCs, const std::function<bool()>& fCancel,
                                     QStringList* asErr);

  // On the GUI thread, for the latest search only: the hits and why files could not be read.
  std::function<void(const TListBrekkanSearch& xHits, const QStringList& asErr)> OnDone;

  struct TState;

 private:
  std::shared_ptr<TState> xState;
};
