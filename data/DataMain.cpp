/*
 * Builds the program's data module: tables and one joined query on the base's connection, each
 * with a data source for the controls. Some tables follow the current record of a master, while
 * others show the same database table unfiltered. The constructor creates the datasets first, then
 * gives them their connection and handlers, and calls DataModuleCreate near its end; it opens none
 * of them. Later the base's timer asks DbFileSetP for the file and connects, and xNoti tells
 * listeners true after a connect and false before a disconnect.
 */
#include "DataMain.h"

#include "KqVclGrid.h"

// Supplies the database path and has to be set before the base's timer fires. While it is unset
// the connection keeps its present name, and if that is empty InitP logs and does not connect.
std::function<QString()> Tdm::xDbFileF;

namespace {
// With a master, the table shows just the rows matching the master's current record.
// tbBrekkanArgument, for example, is linked on Brekkan and indexed on Brekkan;ArgumentId, so the
// link field leads the index. Without a master it covers the whole table.
TSqlTable* xTableNewF(QObject* xOwner, const char* sName, const QString& sTable, const QString& sIndex,
                      TDataSource* xMaster = nullptr, const QString& sMasterFields = {}) {
  auto* x = new TSqlTable(xOwner);
  x->setObjectName(QString::fromLatin1(sName));
  x->TableName = sTable;
  x->IndexFieldNames = sIndex;
  if (xMaster) {
    x->MasterFields = sMasterFields;
    x->SetMasterSource(xMaster);
  }
  return x;
}

TDataSource* xSourceNewF(TDataSet* xDs) {
  // The source gets the dataset's parent as owner, so both live as long as the module.
  auto* x = new TDataSource(xDs->parent());
  x->setObjectName(QLatin1Char('d') + xDs->objectName().mid(2));
  x->SetDataSet(xDs);
  return x;
}

// New records get the creation stamp; posts of edits the change stamp.
void StampsSetP(TSqlTable* xTb) {
  // A table passed to StampsSetP needs the fields CreatedAt, CreatedBy, ChangedAt and ChangedBy,
  // since the handlers look them up by name on each call.
  xTb->OnNewRecord = [](TDataSet* x) {
    TdmBaseZeos::CreatedStampP(x->FieldByName(QStringLiteral("CreatedAt")),
                               x->FieldByName(QStringLiteral("CreatedBy")));
  };
  xTb->BeforePost = [](TDataSet* x) {
    TdmBaseZeos::ChangedStampP(x, x->FieldByName(QStringLiteral("ChangedAt")),
                               x->FieldByName(QStringLiteral("ChangedBy")));
  };
}

void IdLabelSetP(TDataSet* xDs) {
  xDs->AfterOpen = [](TDataSet* x) {
    // FindField gives null where the field is absent, so this handler suits datasets without an
    // ArgumentId too.
    if (TField* f = x->FindField(QStringLiteral("ArgumentId"))) f->SetDisplayLabel(QStringLiteral("ID"));
  };
}
}  // namespace

Tdm::Tdm(QObject* xOwner) : TdmBaseZeos(xOwner), xNoti(new TKqNotifier<bool>(this)) {
  setObjectName(QStringLiteral("dm"));
  const QString sArg = QStringLiteral("ArgumentId");
  tbArgument = xTableNewF(this, "tbArgument", QStringLiteral("Argument"), QStringLiteral("Name"));
  dsArgument = xSourceNewF(tbArgument);
  tbBrekkan = xTableNewF(this, "tbBrekkan", QStringLiteral("Brekkan"), QStringLiteral("Brekkan"));
  dsBrekkan = xSourceNewF(tbBrekkan);
  tbModule = xTableNewF(this, "tbModule", QStringLiteral("Module"), QStringLiteral("Module"));
  dsModule = xSourceNewF(tbModule);
  tbBrekkanArgument = xTableNewF(this, "tbBrekkanArgument", QStringLiteral("BrekkanArgument"),
                                 QStringLiteral("Brekkan;ArgumentId"), dsBrekkan, QStringLiteral("Brekkan"));
  dsBrekkanArgument = xSourceNewF(tbBrekkanArgument);
  tbBrekkanModule = xTableNewF(this, "tbBrekkanModule", QStringLiteral("BrekkanModule"),
                               QStringLiteral("Brekkan;Module"), dsBrekkan, QStringLiteral("Brekkan"));
  dsBrekkanModule = xSourceNewF(tbBrekkanModule);
  tbModuleArgument = xTableNewF(this, "tbModuleArgument", QStringLiteral("ModuleArgument"),
                                QStringLiteral("Module;ArgumentId"), dsModule, QStringLiteral("Module"));
  dsModuleArgument = xSourceNewF(tbModuleArgument);
  tbAGroup = xTableNewF(this, "tbAGroup", QStringLiteral("AGroup"), QStringLiteral("AGroup"));
  dsAGroup = xSourceNewF(tbAGroup);
  tbArgumentAGroup = xTableNewF(this, "tbArgumentAGroup", QStringLiteral("ArgumentAGroup"),
                                QStringLiteral("ArgumentId;AGroup"), dsArgument, sArg);
  dsArgumentAGroup = xSourceNewF(tbArgumentAGroup);
  tbArgumentSyn = xTableNewF(this, "tbArgumentSyn", QStringLiteral("ArgumentSyn"), sArg);
  dsArgumentSyn = xSourceNewF(tbArgumentSyn);
  tbArgumentDescSyn = xTableNewF(this, "tbArgumentDescSyn", QStringLiteral("ArgumentDescSyn"), sArg);
  dsArgumentDescSyn = xSourceNewF(tbArgumentDescSyn);

  // The next two tables read the link tables from the other side: tbBrekkanArgument lists the
  // arguments of one Brekkan, tbArgumentBrekkan the Brekkan rows of one argument.
  tbArgumentBrekkan =
      xTableNewF(this, "tbArgumentBrekkan", QStringLiteral("BrekkanArgument"), sArg, dsArgument, sArg);
  dsArgumentBrekkan = xSourceNewF(tbArgumentBrekkan);
  tbArgumentModule =
      xTableNewF(this, "tbArgumentModule", QStringLiteral("ModuleArgument"), sArg, dsArgument, sArg);
  dsArgumentModule = xSourceNewF(tbArgumentModule);
  tbArgumentAGroupAll = xTableNewF(this, "tbArgumentAGroupAll", QStringLiteral("ArgumentAGroup"),
                                   QStringLiteral("ArgumentId;AGroup"));
  dsArgumentAGroupAll = xSourceNewF(tbArgumentAGroupAll);
  tbBrekkanArgumentAll = new TSqlQuery(this);
  tbBrekkanArgumentAll->setObjectName(QStringLiteral("tbBrekkanArgumentAll"));
  // The LEFT JOIN keeps link rows whose argument is missing, with a null Name. kq_key is not built
  // into SQLite, so the connection must provide it before this query is opened.
  tbBrekkanArgumentAll->SQL = QStringLiteral(
      "SELECT ba.\"Brekkan\", ba.\"ArgumentId\", a.\"Name\" FROM \"BrekkanArgument\" ba "
      "LEFT JOIN \"Argument\" a ON a.\"ArgumentId\" = ba.\"ArgumentId\" "
      "ORDER BY kq_key(ba.\"Brekkan\"), kq_key(a.\"Name\")");
  dsBrekkanArgumentAll = xSourceNewF(tbBrekkanArgumentAll);
  tbBrekkanModuleAll = xTableNewF(this, "tbBrekkanModuleAll", QStringLiteral("BrekkanModule"),
                                  QStringLiteral("Brekkan;Module"));
  dsBrekkanModuleAll = xSourceNewF(tbBrekkanModuleAll);
  tbModuleArgumentAll = xTableNewF(this, "tbModuleArgumentAll", QStringLiteral("ModuleArgument"),
                                   QStringLiteral("Module;ArgumentId"));
  dsModuleArgumentAll = xSourceNewF(tbModuleArgumentAll);

  // Runs after the last dataset is created, because one added below the loop would get no
  // connection. The base's xqryWork is a direct child as well and is included.
  for (TDataSet* x : findChildren<TDataSet*>(Qt::FindDirectChildrenOnly)) {
    x->SetConnection(ZConnection1);
    IdLabelSetP(x);
  }
  StampsSetP(tbArgument);
  StampsSetP(tbBrekkan);
  StampsSetP(tbModule);
  // The database assigns the id of a new argument.
  tbArgument->BeforePost = [](TDataSet* x) {
    if (x->State() == dsInsert) x->FieldByName(QStringLiteral("ArgumentId"))->Clear();
    ChangedStampP(x, x->FieldByName(QStringLiteral("ChangedAt")),
                  x->FieldByName(QStringLiteral("ChangedBy")));
  };
  // This table has no master link to fill in the id, so a new row takes it from the current
  // argument. With tbArgument closed or empty the field is left alone.
  tbArgumentAGroupAll->OnNewRecord = [this](TDataSet* x) {
    if (tbArgument->Active() && !tbArgument->IsEmpty())
      x->FieldByName(QStringLiteral("ArgumentId"))
          ->SetAsVariant(tbArgument->FieldByName(QStringLiteral("ArgumentId"))->AsVariant());
  };

  // Comes after the datasets are built so that the translation finds them, and sets fCreateDone,
  // without which a connect sends no notice.
  DataModuleCreate();
  iOrderBrekkan = -1;
  fGridEditModeRequired = false;
}

Tdm::~Tdm() {
  // Set before teardown goes on, so that a disconnect from here sends no notice to listeners.
  fDestroying = true;
}

void Tdm::DbFileSetP() {
  if (xDbFileF) ZConnection1->SetDatabaseName(xDbFileF());
}

void Tdm::ZConnection1AfterConnect() {
  TdmBaseZeos::ZConnection1AfterConnect();
  if (fCreateDone) xNoti->NotifyP(true);
}

void Tdm::ZConnection1BeforeDisconnect() {
  // Listeners hear false while the connection is still open. Running InitP again on an open
  // connection therefore gives false, then true once the new connect succeeds.
  if (!fDestroying) xNoti->NotifyP(false);
}
