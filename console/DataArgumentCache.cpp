/*
 * Prepares the catalogue queries and fills the in-memory lists of arguments, tools and groups from
 * them. The constructor only sets the query texts; the lists stay empty until RefreshFullP reads
 * all three in one go and then notifies the listeners. The newest instance is kept in a file-wide
 * pointer for users that are not handed the cache.
 */
#include "DataArgumentCache.h"

#include <QPointer>

#include "DataMain.h"
#include "KqConsole.h"
#include "KqDatasetAll.h"
#include "KqLang.h"

namespace {
// A QPointer becomes null by itself when the cache is destroyed. A second cache takes the place of
// the first, and its end does not bring the first one back.
QPointer<TdmArgumentCache> xCacheInstance;
}

TdmArgumentCache::TdmArgumentCache(Tdm* xDm, QObject* xOwner) : QObject(xOwner), xDm(xDm) {
  setObjectName(QStringLiteral("dmArgumentCache"));
  xCacheInstance = this;
  xNoti = new TKqNotifier<TDataArgument>(this);
  auto xQueryF = [this](const char* sName, const QStringList& xLines) {
    auto* q = new TSqlQuery(this);
    q->setObjectName(QLatin1String(sName));
    q->SetConnection(this->xDm->ZConnection1);
    q->SQL = xLines.join(u'\n');
    return q;
  };
  // The left join keeps arguments without a group, with a null AGroup. The sort order puts all
  // rows of one argument next to each other, which TListArgument::RefreshP needs to merge them.
  qryAg = xQueryF("qryAg", {QStringLiteral("select "), QStringLiteral("  a.ArgumentId, "), QStringLiteral("  g.AGroup, "),
                            QStringLiteral("  a.Name, "), QStringLiteral("  a.Desc, "),
                            QStringLiteral("  a.ParamCount, "), QStringLiteral("  a.ParamSample "),
                            QStringLiteral(" from Argument a"),
                            QStringLiteral(" left join ArgumentAGroup g on a.ArgumentId = g.ArgumentId"),
                            QStringLiteral(" order by a.Name, a.ArgumentId, g.AGroup")});
  qryDataBrekkan = xQueryF("qryDataBrekkan", {QStringLiteral("select Brekkan, Desc from Brekkan "),
                                              QStringLiteral("  order by Brekkan")});
  // An argument a tool has both directly and through a module yields two rows, since tm differs
  // and the union keeps both. Sorting by Brekkan first lets TListDataBrekkan::RefreshP start a new
  // tool whenever the name changes.
  qryDataBrekkanModuleArgument = xQueryF(
      "qryDataBrekkanModuleArgument",
      {QStringLiteral("-- select all arguments (tool+module) in order brekkan,name and mark if tool or module"),
       QStringLiteral("select Brekkan, ArgumentId, tm from ( "),
       QStringLiteral("select distinct a.Brekkan, b.ArgumentId, 'm' as tm, c.Name "),
       QStringLiteral("  from ModuleArgument b, BrekkanModule a, Argument c"),
       QStringLiteral("  where a.Module = b.Module    "), QStringLiteral("    and b.[ArgumentId] = c.[ArgumentId]    "),
       QStringLiteral("union"), QStringLiteral("select a.Brekkan, a.ArgumentId, 't' as tm, c.Name"),
       QStringLiteral("  from BrekkanArgument a, Argument c"), QStringLiteral("  where a.[ArgumentId] = c.[ArgumentId]"),
       QStringLiteral(") order by Brekkan, Name")});
  if (xKqLang) xKqLang->TranslateOnInitP(this);
}

TdmArgumentCache::~TdmArgumentCache() = default;

TdmArgumentCache* TdmArgumentCache::xInstanceMayNilF() { return xCacheInstance; }

bool TdmArgumentCache::fConnectedF() const { return xDm && xDm->ZConnection1->Connected(); }

void TdmArgumentCache::RefreshFullP() {
  LogP(QStringLiteral("data refresh"), ltInfo);
  xAc.RefreshP(*qryAg);
  xDataBrekkan.RefreshP(*qryDataBrekkan, *qryDataBrekkanModuleArgument);
  xAg.clear();
  TSqlTable* tb = xDm->tbAGroup;
  // Closes the table on every way out, also when opening it or finding a field throws.
  struct TClose {
    TSqlTable* tb;
    ~TClose() { tb->Close(); }
  } xClose{tb};
  tb->Close();
  // A filter left on the shared table would hide groups from the list.
  tb->SetFiltered(false);
  tb->Open();
  tb->SortByP(QStringLiteral("Name"), true);
  TField* xCode = tb->FieldByName(QStringLiteral("AGroup"));
  TField* xName = tb->FieldByName(QStringLiteral("Name"));
  TField* xDesc = tb->FieldByName(QStringLiteral("Description"));
  TField* xPrio = tb->FieldByName(QStringLiteral("Prio"));
  for (tb->First(); !tb->Eof(); tb->Next()) {
    TAGroup x;
    x.sAGroup = xCode->AsString();
    x.sName = xName->AsString();
    x.sDesc = xDesc->AsString();
    x.iPrio = xPrio->AsInteger();
    // The selection is stored as codes in xAc, which its RefreshP does not clear, so the flags of
    // the new group objects can be restored from there.
    x.fSel = xAc.xSlAGroupSel.contains(x.sAGroup, Qt::CaseInsensitive);
    xAg.append(x);
  }
  // Sent last, when all three lists are new, so that no listener sees new arguments beside old
  // tools.
  xNoti->NotifyP(daAGroup);
}
