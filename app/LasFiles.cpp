/*
 * Shows the entries of one folder and tells other frames, through a notifier, which entry is
 * selected, changed, gone or to be shown in 3D. SetDirectory leads to FileRefreshP, which walks
 * the disk, then filters, sorts, resets the model and selects an entry. The selection is a bare
 * pointer into the list that owns the entries, so it has to be dropped before its entry is freed.
 * Calls come back from the view, the edits and the listeners; fSelecting, fDirSetActive,
 * fListInProgress and fInSetLasFile keep them from starting the same work again.
 */
#include "LasFiles.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <string>

#include "KqConsole.h"
#include "KqFieldBound.h"
#include "KqFormat.h"
#include "KqIOUtils.h"
#include "KqNumbers.h"
#include "KqStrings.h"
#include "KqVclHist.h"
#include "KqVclPopup.h"
#include "KqVclMsg.h"
#include "KqWindows.h"
#include "LasConsoleHost.h"

namespace {

// Text colour of files the 3D view can show.
const QColor cxVisualizable(128, 131, 219);
// Background of the filter edit while it holds text, as a reminder that entries may be missing
// from the list.
const QColor cxFilterSet(250, 128, 114);

QString sTrF(const char* s) {
  return sTranslateF(QString::fromUtf8(s));
}

// "/data" becomes "/data/" and "/" stays as it is. The frame relies on the ending when it cuts the
// folder off a full name or puts a name behind it.
QString sWithDelimF(QString s) {
  if (!s.endsWith(u'/')) s += u'/';
  return s;
}

// Draws an item: the name, at the right the date or size of the order, and
// right of that the item buttons, which it also answers clicks and hints for.
class TLasFileDelegate : public QStyledItemDelegate {
 public:
  // xOnButton gets the row and the bit of the button that was released.
  TLasFileDelegate(QObject* xParent, std::function<void(int, int)> xOnButton)
      : QStyledItemDelegate(xParent), OnButton(std::move(xOnButton)) {}

  // The buttons of a row from the right: folder/console, hide, 3D.
  static QList<std::pair<int, QRect>> axButtonsF(const QRect& r, int iMask) {
    // Painting, clicks and hints all take their rectangles from here, so a button reacts exactly
    // where it is drawn. Buttons missing from the mask leave no hole. With r ending at x = 199 and
    // all three bits set, they cover 182 to 199, 163 to 180 and 144 to 161, one pixel apart.
    QList<std::pair<int, QRect>> ax;
    int iRight = r.right();
    for (const int ib : {TLasFileModel::ibDirConsole, TLasFileModel::ibItemHide, TLasFileModel::ibViewFile3d}) {
      if (!(iMask & ib)) continue;
      ax.append({ib, QRect(iRight - ciBtnW + 1, r.top(), ciBtnW, r.height())});
      iRight -= ciBtnW + 1;
    }
    return ax;
  }
  // Only the number of buttons matters, so the rectangle is a dummy; three buttons give 3 * 19 =
  // 57.
  static int iButtonsWidthF(int iMask) {
    return static_cast<int>(axButtonsF(QRect(0, 0, 1000, 10), iMask).size()) * (ciBtnW + 1);
  }

  // The base class draws the name in a shortened rectangle, and the rest of the row is drawn here.
  // With a right edge of 299, two buttons (38) and a sort text 52 wide (60 with its margin), the
  // name ends at 201 and the text area runs from 202 to 261.
  void paint(QPainter* p, const QStyleOptionViewItem& xOpt, const QModelIndex& xIdx) const override {
    const int iMask = xIdx.data(TLasFileModel::ciRoleButtons).toInt();
    const bool fDir = xIdx.data(TLasFileModel::ciRoleIsDir).toBool();
    const QString sSort = xIdx.data(TLasFileModel::ciRoleSortText).toString();
    const bool fSel = xOpt.state & QStyle::State_Selected;
    const int iBtnW = iButtonsWidthF(iMask);
    const int iSortW = sSort.isEmpty() ? 0 : xOpt.fontMetrics.horizontalAdvance(sSort) + 8;
    QStyleOptionViewItem xName(xOpt);
    xName.rect.setRight(xOpt.rect.right() - iBtnW - iSortW);
    QStyledItemDelegate::paint(p, xName, xIdx);
    QRect xR(xOpt.rect);
    xR.setLeft(xName.rect.right() + 1);
    // The base class marks the selection only within the shortened rectangle, so the strip behind
    // the text and buttons is filled here.
    if (fSel) p->fillRect(xR, xOpt.palette.highlight());
    p->setPen(xOpt.palette.color(fSel ? QPalette::HighlightedText : QPalette::Text));
    if (iSortW > 0)
      p->drawText(QRect(xR.left(), xR.top(), iSortW - 4, xR.height()), Qt::AlignRight | Qt::AlignVCenter, sSort);
    for (const auto& [ib, xBtn] : axButtonsF(xOpt.rect, iMask)) {
      // -1 means there is no picture, as for the console button of a file; a text sign is then
      // drawn instead, which also covers a picture that is not available.
      const int iImg = ib == TLasFileModel::ibViewFile3d ? imgView3d
                       : ib == TLasFileModel::ibItemHide ? imgItemHide
                       : fDir                             ? imgFolder
                                                          : -1;
      const QIcon xIcon = iImg >= 0 ? xImageF(iImg) : QIcon();
      if (!xIcon.isNull())
        xIcon.paint(p, xBtn.adjusted(1, 0, -1, 0), Qt::AlignCenter);
      else
        p->drawText(xBtn, Qt::AlignCenter,
                    ib == TLasFileModel::ibDirConsole ? (fDir ? QStringLiteral("»") : QStringLiteral(">"))
                    : ib == TLasFileModel::ibItemHide ? QStringLiteral("–")
                                                      : QStringLiteral("3D"));
    }
  }

  // A button acts on release only. Press and double click on it are reported as handled too, so
  // the base class is not asked about them.
  bool editorEvent(QEvent* e, QAbstractItemModel* xModel, const QStyleOptionViewItem& xOpt,
                   const QModelIndex& xIdx) override {
    const QEvent::Type t = e->type();
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick) {
      const QPoint xPt = static_cast<QMouseEvent*>(e)->position().toPoint();
      for (const auto& [ib, xBtn] : axButtonsF(xOpt.rect, xIdx.data(TLasFileModel::ciRoleButtons).toInt()))
        if (xBtn.contains(xPt)) {
          if (t == QEvent::MouseButtonRelease && OnButton) OnButton(xIdx.row(), ib);
          return true;
        }
    }
    return QStyledItemDelegate::editorEvent(e, xModel, xOpt, xIdx);
  }

  bool helpEvent(QHelpEvent* e, QAbstractItemView* xView, const QStyleOptionViewItem& xOpt,
                 const QModelIndex& xIdx) override {
    for (const auto& [ib, xBtn] : axButtonsF(xOpt.rect, xIdx.data(TLasFileModel::ciRoleButtons).toInt()))
      if (xBtn.contains(e->pos())) {
        const bool fDir = xIdx.data(TLasFileModel::ciRoleIsDir).toBool();
        QToolTip::showText(e->globalPos(),
                           sTrF(ib == TLasFileModel::ibViewFile3d ? "In 3D Ansicht anzeigen"
                                : ib == TLasFileModel::ibItemHide ? "Ausblenden"
                                : fDir                             ? "Zu Verzeichnis wechseln"
                                                                   : "In Konsole einfügen"),
                           xView);
        return true;
      }
    return QStyledItemDelegate::helpEvent(e, xView, xOpt, xIdx);
  }

 private:
  static constexpr int ciBtnW = 18;
  std::function<void(int, int)> OnButton;
};

}  // namespace

// ---------------------------------------------------------------- model

int TLasFileModel::rowCount(const QModelIndex& xParent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return xParent.isValid() ? 0 : xList.VisibleCount();
}

// Rows are visible positions, not positions in the list, so the entry has to come from xRowF.
// Without an entry every role gives an empty value.
QVariant TLasFileModel::data(const QModelIndex& xIdx, int iRole) const {
  const TLasFileEntry* x = xList.xRowF(xIdx.row());
  if (!x) return {};
  switch (iRole) {
    case Qt::DisplayRole: {
      QString s = x->xFileData.sFnFull;
      // In "/data/" the entry "/data/sub/a.las" reads "sub/a.las". An entry added by hand from
      // another folder keeps its full name.
      if (s.startsWith(sDir)) s = s.mid(sDir.size());
      return x->fDirectory ? s + u'/' : s;
    }
    case Qt::ForegroundRole:
      if (!x->fDirectory && fVisualizableKindF(x->xFileData)) return cxVisualizable;
      return {};
    case Qt::ToolTipRole:
      return x->xFileData.sFnFull;
    case ciRoleIsDir:
      return x->fDirectory;
    // The mask drives the delegate. A folder never gets the 3D button, and outside expert mode
    // that button is the only one a row can have.
    case ciRoleButtons: {
      int i = 0;
      if (fView3dShow && !x->fDirectory && fVisualizableKindF(x->xFileData)) i |= ibViewFile3d;
      if (fExpert) i |= ibItemHide | ibDirConsole;
      return i;
    }
    // Empty for the name order, and for folders in the size order; the delegate then gives the
    // whole width to the name.
    case ciRoleSortText:
      if (xList.SortOrder == fsoDate) return QLocale().toString(xDateTimeToQtF(x->xFileData.xDt), QLocale::ShortFormat);
      if (xList.SortOrder == fsoSize && !x->fDirectory) return sByteSizeF(x->xFileData.iSize, false);
      return {};
    default:
      return {};
  }
}

// ---------------------------------------------------------------- frame

TfrLasFiles::TfrLasFiles(QObject* AOwner) : TfrKqAll(AOwner) {
  // A start value for resolving relative names. Nothing is listed yet and xedDir stays empty,
  // which tmInitTimer and ProjSaveP take as the sign that no folder has been set.
  sDirectory = sWithDelimF(QDir::currentPath());
  xNotiFile = new TKqNotifier<TFileData>(this);
  xNotiFile->setObjectName(QStringLiteral("file"));

  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(1);
  tbrDir = new QToolBar(this);
  tbrDir->setObjectName(QStringLiteral("tbrDir"));
  xedDir = new QLineEdit(this);
  xedDir->setObjectName(QStringLiteral("xedDir"));
  tbrFilter = new QToolBar(this);
  tbrFilter->setObjectName(QStringLiteral("tbrFilter"));
  edFilter = new QLineEdit(this);
  edFilter->setObjectName(QStringLiteral("edFilter"));
  btnFilterDel = new QToolButton(this);
  btnFilterDel->setObjectName(QStringLiteral("btnFilterDel"));
  btnFilterDel->setText(QStringLiteral("×"));
  xModel = new TLasFileModel(xListFile, sDirectory, this);
  listFile = new QListView(this);
  listFile->setObjectName(QStringLiteral("listFile"));
  listFile->setModel(xModel);
  // Lets the view measure one row for all, which matters in folders with many entries.
  listFile->setUniformItemSizes(true);
  listFile->setItemDelegate(
      new TLasFileDelegate(listFile, [this](int iRow, int iButton) { ItemButtonClickP(iRow, iButton); }));
  listFile->setSelectionMode(QAbstractItemView::SingleSelection);
  listFile->setContextMenuPolicy(Qt::CustomContextMenu);
  listFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
  xlbStatInfo = new QLabel(this);
  xlbStatInfo->setObjectName(QStringLiteral("xlbStatInfo"));
  xlbStatInfo->setWordWrap(true);
  tmUpdateAuto = new QTimer(this);
  tmUpdateAuto->setObjectName(QStringLiteral("tmUpdateAuto"));
  // The wait after typing in xedDir. It is half a second up to the first timeout; the timeout
  // handler then raises it to two seconds.
  tmUpdateAuto->setInterval(500);

  // Has to follow the creation of the edits and toolbars, as it puts the edits and the filter
  // button into them.
  ActionsCreateP();
  xLay->addWidget(tbrDir);
  xLay->addWidget(tbrFilter);
  xLay->addWidget(listFile, 1);
  xLay->addWidget(xlbStatInfo);

  // Keys, clicks and RowMoveP arrive here. Code that only brings the view in line with the
  // selection sets fSelecting first.
  connect(listFile->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    if (!fSelecting) CurrentItemSelectP();
  });
  connect(listFile, &QListView::doubleClicked, this, [this] {
    TLasFile* x = xLasFileSel;
    if (!x) return;
    if (x->fDirectory) {
      // The enabled state of acProjOpen, kept by ActionStatesP, tells that the selected file is a
      // project; any other file goes to the console by its name relative to the folder.
      DirEnterP(x);
    } else if (acProjOpen->isEnabled()) {
      acProjOpen->trigger();
    } else if (OnToConsole) {
      OnToConsole(sRelF(x->xFileData.sFnFull));
    }
  });
  // the frame's popup menu, for the item under the mouse
  connect(listFile, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // The menu's actions work on the selected entry, so the item under the mouse is selected
    // first. A click beside the items leaves the selection alone.
    const QModelIndex i = listFile->indexAt(p);
    if (i.isValid()) listFile->setCurrentIndex(i);
    ppm->popup(listFile->viewport()->mapToGlobal(p));
  });
  listFile->installEventFilter(this);
  edFilter->installEventFilter(this);
  xedDir->installEventFilter(this);
  connect(edFilter, &QLineEdit::textChanged, this, [this](const QString& s) {
    QPalette xPal = edFilter->palette();
    xPal.setColor(QPalette::Base, s.isEmpty() ? palette().color(QPalette::Base) : cxFilterSet);
    edFilter->setPalette(xPal);
    // Each key typed filters again and, when the selected entry drops out, moves the selection to
    // the first row left.
    FilterApplyP(false);
  });
  connect(btnFilterDel, &QToolButton::clicked, edFilter, &QLineEdit::clear);
  connect(xedDir, &QLineEdit::textChanged, this, [this] { DirTextChangedP(); });
  // Stopped at once, so each start by DirTextChangedP leads to one run. SetDirectory returns early
  // when the text names the folder already listed.
  connect(tmUpdateAuto, &QTimer::timeout, this, [this] {
    fDirSetActive = false;
    tmUpdateAuto->stop();
    tmUpdateAuto->setInterval(2000);
    SetDirectory(xedDir->text());
  });
}

TfrLasFiles::~TfrLasFiles() = default;

// Nothing is selected at the start, so the actions that need an entry are off. Refresh is switched
// on by the first SetDirectory.
void TfrLasFiles::InitP() {
  TfrKqAll::InitP();
  SetCaption(sTrF("Dateien"));
  acFileRemove->setEnabled(false);
  acFileRefresh->setEnabled(false);
  acOpenInConsole->setEnabled(false);
  acProjOpen->setEnabled(false);
}

void TfrLasFiles::tmInitTimer() {
  TfrKqAll::tmInitTimer();
  // no project set a folder: the data folder
  if (xedDir->text().isEmpty()) SetDirectory(sDataDirF());
  xLasConsoleHostF().UserModeInitThisP(this);
}

void TfrLasFiles::ActionsCreateP() {
  // Captions and hints are German source texts that pass through the translation. The action is
  // also added to the frame, without which its shortcut would not work there. The object name can
  // differ from the member, as with "mniItemHide" for acItemHide.
  auto xAct = [this](const char* sName, const char* sCaption, const char* sHint = nullptr) {
    auto* a = new QAction(sTrF(sCaption), this);
    a->setObjectName(QString::fromLatin1(sName));
    if (sHint) a->setToolTip(sTrF(sHint));
    addAction(a);
    return a;
  };
  acFileRefresh = xAct("acFileRefresh", "Aktualisieren");
  acFileRefresh->setShortcut(Qt::Key_F5);
  // F5 works only while the focus is within this frame, so other frames can use the key
  // themselves.
  acFileRefresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  acSortName = xAct("acSortName", "Name", "Sortierung nach Name");
  acSortDate = xAct("acSortDate", "Zeitpunkt", "Sortierung nach Zeitpunkt");
  acSortSize = xAct("acSortSize", "Größe", "Sortierung nach Größe");
  // The group keeps one order checked. Choosing the checked one again still sends triggered, which
  // SortOrderChooseP uses to turn the direction.
  auto* xGrp = new QActionGroup(this);
  for (QAction* a : {acSortName, acSortDate, acSortSize}) {
    a->setCheckable(true);
    xGrp->addAction(a);
  }
  acSortName->setChecked(true);
  acFilterLasLaz = xAct("acFilterLasLaz", "Punktwolken (LAS/LAZ) anzeigen");
  acFilterRaster = xAct("acFilterRaster", "Rasterdateien anzeigen");
  acFilterShp = xAct("acFilterShp", "Vektordateien anzeigen");
  acSubdir = xAct("acSubdir", "Unterverzeichnisse einlesen", "Inhalt der Unterverzeichnisse anzeigen");
  acShowHidden = xAct("acShowHidden", "Versteckte anzeigen");
  acVisualizeableOnly = xAct("acVisualizeableOnly", "Nur Visualisierbare");
  acShowDirectories = xAct("acShowDirectories", "Verzeichnisse anzeigen");
  for (QAction* a : {acFilterLasLaz, acFilterRaster, acFilterShp, acSubdir, acShowHidden, acVisualizeableOnly,
                     acShowDirectories})
    a->setCheckable(true);
  acShowDirectories->setChecked(true);
  // Enabled once an entry has been hidden; the check mark then shows that something is hidden.
  acShowHidden->setEnabled(false);
  acDirUp = xAct("acDirUp", "Übergeordnes Verzeichnis");
  acDirSel = xAct("acDirSel", "Verzeichnis wählen...");
  acDirSel->setIcon(xImageF(imgFolder));
  // Does the same as acDirSel, but is an action of its own: ActionStatesP shows it in the menu
  // only for a folder, while the toolbar button stays.
  mniDirSel = xAct("mniDirSel", "Verzeichnis wählen...");
  mniDirSel->setVisible(false);
  acDirSubEnter = xAct("acDirSubEnter", "Zu Verzeichnis wechseln");
  acDirSubEnter->setVisible(false);
  acCopyFullFilename = xAct("acCopyFullFilename", "Dateiname in Zwischenablage");
  acOpenExplorer = xAct("acOpenExplorer", "Im Dateimanager anzeigen");
  acFileDelete = xAct("acFileDelete", "Löschen", "Datei löschen");
  acOpenExtern = xAct("acOpenExtern", "Extern öffnen");
  acFileReload = xAct("acFileReload", "Datei neu einlesen");
  acOpenInConsole = xAct("acOpenInConsole", "Datei in Konsole öffnen");
  acShowAllIn3dView = xAct("acShowAllIn3dView", "Alle in 3D Ansicht anzeigen");
  acShowAllIn3dView->setEnabled(false);
  acFileAdd = xAct("acFileAdd", "Hinzufügen");
  acFileRemove = xAct("acFileRemove", "Entfernen");
  acProjOpen = xAct("acProjOpen", "Projekt öffnen");
  acItemHide = xAct("mniItemHide", "Ausblenden");
  acToConsole = xAct("mniToConsole", "In Konsole einfügen");
  acViewFile3d = xAct("mniViewFile3d", "In 3D Ansicht anzeigen");
  acHistDir = xAct("acHistDir", "Auswahl", "Verzeichnis Historie");
  acHistDir->setIcon(xImageF(imgDown));
  acDirSwitchToProjDir = xAct("acDirSwitchToProjDir", "Verzeichnis auf Projektdatei setzen");
  acDirSwitchToProjDir->setIcon(xImageF(imgProjSave));

  xedDir->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  xedDir->setMinimumWidth(150);
  xedDir->setMaximumWidth(300);
  edFilter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  tbrDir->addWidget(xedDir);
  tbrDir->addAction(acHistDir);
  // The tool button exists only after addAction, so it can be named only now.
  tbrDir->widgetForAction(acHistDir)->setObjectName(QStringLiteral("btnHistDir"));
  tbrDir->addAction(acDirUp);
  tbrDir->addAction(acFileRefresh);
  tbrDir->addAction(acSubdir);
  tbrDir->addAction(acShowHidden);
  tbrDir->addAction(acDirSel);
  // "Filter:" opens the type filters
  auto* xMnuType = new QMenu(this);
  xMnuType->setObjectName(QStringLiteral("mniFilterType"));
  xMnuType->addActions({acFilterLasLaz, acFilterRaster, acFilterShp});
  xMnuType->addSeparator();
  xMnuType->addActions({acVisualizeableOnly, acShowDirectories});
  btnFilterType = new QToolButton(this);
  btnFilterType->setObjectName(QStringLiteral("btnFilterType"));
  btnFilterType->setText(sTrF("Filter:"));
  btnFilterType->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btnFilterType->setPopupMode(QToolButton::InstantPopup);
  btnFilterType->setAutoRaise(true);
  btnFilterType->setMenu(xMnuType);
  tbrFilter->addWidget(btnFilterType);
  tbrFilter->addWidget(edFilter);
  tbrFilter->addWidget(btnFilterDel);
  btnFilterDel->setToolTip(sTrF("Filter löschen"));
  for (QAction* a : {acSortName, acSortDate, acSortSize}) tbrFilter->addAction(a);

  connect(acFileRefresh, &QAction::triggered, this, [this] { FileRefreshP(); });
  connect(acSortName, &QAction::triggered, this, [this] { SortOrderChooseP(fsoName); });
  connect(acSortDate, &QAction::triggered, this, [this] { SortOrderChooseP(fsoDate); });
  connect(acSortSize, &QAction::triggered, this, [this] { SortOrderChooseP(fsoSize); });
  // These connections use triggered, which setChecked does not send. Code can therefore set a
  // switch, as SetDirectory does with acSubdir, without starting a filter run or a walk.
  for (QAction* a : {acFilterLasLaz, acFilterRaster, acFilterShp, acVisualizeableOnly})
    connect(a, &QAction::triggered, this, [this] { FilterApplyP(false); });
  // Unlike the type filters this changes which entries exist, so the disk has to be walked again.
  connect(acSubdir, &QAction::triggered, this, [this] {
    acDirSubEnter->setVisible(acSubdir->isChecked());
    FileRefreshP();
  });
  connect(acShowDirectories, &QAction::triggered, this, [this] {
    fShowDirectories = acShowDirectories->isChecked();
    FileRefreshP();
  });
  // Works as a push button: it brings all hidden entries back and then goes off again, as nothing
  // is left to show.
  connect(acShowHidden, &QAction::triggered, this, [this] {
    xListFile.ShowHiddenP();
    acShowHidden->setEnabled(false);
    acShowHidden->setChecked(false);
    SortAndShowP();
  });
  connect(acDirUp, &QAction::triggered, this, [this] { DirUpP(); });
  connect(acHistDir, &QAction::triggered, this, [this] { DirHistPopupP(false); });
  connect(acDirSwitchToProjDir, &QAction::triggered, this, [this] {
    const QString s = OnProjDir ? OnProjDir() : QString();
    if (!s.isEmpty()) SetDirectory(s);
  });
  connect(acDirSel, &QAction::triggered, this, [this] { DirSelP(); });
  connect(mniDirSel, &QAction::triggered, this, [this] { DirSelP(); });
  connect(acProjOpen, &QAction::triggered, this, [this] {
    if (!xLasFileSel || !OnProjOpen) return;
    // Exceptions must not travel through Qt's signal handling, so they are reported here.
    try {
      OnProjOpen(xLasFileSel->xFileData.sFnFull);
    } catch (...) {
      ApplicationHandleExceptionP(this);
    }
  });
  connect(acDirSubEnter, &QAction::triggered, this, [this] {
    // For "/data/sub/a.las" this goes to "/data/sub", the folder that holds the selected entry.
    if (xLasFileSel) SetDirectory(QFileInfo(xLasFileSel->xFileData.sFnFull).path());
  });
  connect(acCopyFullFilename, &QAction::triggered, this, [this] {
    if (xLasFileSel) QApplication::clipboard()->setText(xLasFileSel->xFileData.sFnFull);
  });
  connect(acOpenExplorer, &QAction::triggered, this, [this] {
    TKqWindows::FileManagerShowFileP(xLasFileSel ? xLasFileSel->xFileData.sFnFull : Directory());
  });
  connect(acOpenExtern, &QAction::triggered, this, [this] {
    if (xLasFileSel) QDesktopServices::openUrl(QUrl::fromLocalFile(xLasFileSel->xFileData.sFnFull));
  });
  connect(acFileDelete, &QAction::triggered, this, [this] { FileDeleteP(); });
  connect(acFileReload, &QAction::triggered, this, [this] {
    if (xLasFileSel) PublishP(xLasFileSel, &TFileData::fForceReload);
  });
  connect(acOpenInConsole, &QAction::triggered, this, [this] {
    if (xLasFileSel && OnOpenInConsole) OnOpenInConsole(xLasFileSel->xFileData.sFnFull);
  });
  connect(acShowAllIn3dView, &QAction::triggered, this, [this] { ShowAllIn3dViewP(); });
  connect(acFileAdd, &QAction::triggered, this, [this] { FileAddP(); });
  connect(acFileRemove, &QAction::triggered, this, [this] {
    TLasFile* x = xLasFileSel;
    if (!x || !x->fManual) return;
    // The selection has to go before the entry is freed, since SetLasFileSel writes to the entry
    // selected before. The entry only leaves the list; the file stays on the disk.
    SetLasFileSel(nullptr);
    xListFile.RemoveP(x);
    FileRefreshP({froKeepIndex});
  });
  connect(acItemHide, &QAction::triggered, this, [this] {
    if (!xLasFileSel) return;
    // The row is noted before hiding, because afterwards the next entry stands there. Hiding row 4
    // of five selects row 3, the new last one.
    const int iRow = listFile->currentIndex().row();
    xListFile.HideP(xLasFileSel);
    acShowHidden->setEnabled(true);
    acShowHidden->setChecked(true);
    SortAndShowP();
    listFile->setCurrentIndex(xModel->index(std::min(iRow, xListFile.VisibleCount() - 1)));
    // When the last visible entry was hidden the index is invalid and the view may report no
    // change, so the selection is cleared by this call. Otherwise the entry is usually selected
    // already and the call does nothing.
    CurrentItemSelectP();
  });
  connect(acToConsole, &QAction::triggered, this, [this] {
    if (xLasFileSel && OnToConsole) OnToConsole(sRelF(xLasFileSel->xFileData.sFnFull));
  });
  connect(acViewFile3d, &QAction::triggered, this, [this] {
    if (xLasFileSel) PublishP(xLasFileSel, &TFileData::fShowNow);
  });

  // The frame's popup menu: the entry, the list, the folder, the filters.
  ppm->addActions({acViewFile3d, acToConsole, acProjOpen, acOpenInConsole, acOpenExtern, acOpenExplorer,
                   acCopyFullFilename, acFileReload, acItemHide, acFileDelete});
  ppm->addSeparator();
  ppm->addActions({acFileAdd, acFileRemove, acShowAllIn3dView, acFileRefresh});
  ppm->addSeparator();
  ppm->addActions({mniDirSel, acDirSubEnter, acDirUp, acSubdir, acShowHidden});
  ppm->addSeparator();
  ppm->addActions({acFilterLasLaz, acFilterRaster, acFilterShp, acVisualizeableOnly, acShowDirectories});
}

void TfrLasFiles::DirSelP() {
  QFileDialog xDlg(this, sTrF("Projektverzeichnis auswählen"), Directory());
  xDlg.setObjectName(QStringLiteral("xdlgDirSel"));
  xDlg.setFileMode(QFileDialog::Directory);
  xDlg.setOption(QFileDialog::ShowDirsOnly);
  xDlg.setOption(QFileDialog::DontUseNativeDialog);
  if (xDlg.exec() != QDialog::Accepted) return;
  const QString s = xDlg.selectedFiles().value(0);
  if (s.isEmpty()) return;
  // The dialog may return a name typed in that does not exist yet; an existing folder is left as
  // it is.
  QDir().mkpath(s);
  SetDirectory(s);
}

QString TfrLasFiles::Directory() const {
  if (sDirectory.isEmpty()) LogP(QStringLiteral("no dir set"), ltInfo);
  return sDirectory;
}

// In "/data/" the name "../x/a.las" becomes "/x/a.las". An empty name gives the folder itself.
// cleanPath takes away a trailing "/", so callers that need a folder name add it again.
QString TfrLasFiles::sAbsF(const QString& sFn) const {
  return QDir::isAbsolutePath(sFn) ? QDir::cleanPath(sFn) : QDir::cleanPath(sDirectory + sFn);
}

// The opposite of sAbsF for names below the folder; a name from elsewhere stays full.
QString TfrLasFiles::sRelF(const QString& sFnFull) const {
  return sFnFull.startsWith(sDirectory) ? sFnFull.mid(sDirectory.size()) : sFnFull;
}

// The way every change of folder takes: edit, history, dialog, project and double click. It
// selects the first entry, unless a project is being loaded.
void TfrLasFiles::SetDirectory(const QString& sDirIn) {
  LogP(QStringLiteral("files set dir [%1]").arg(sDirIn), ltInfo);
  // sDirIn may be the name inside an entry, as DirEnterP passes it, and the walk below can free
  // that entry. It must not be read after FileRefreshP; sNew is a string of its own.
  const QString sNew = sWithDelimF(sAbsF(sDirIn.trimmed()));
  // The name alone is not enough: the start value from the constructor has not been listed, so a
  // first call with that same folder still has to run.
  if (sNew == sDirectory && fDirListed) return;
  sDirectory = sNew;
  fDirListed = true;
  fDirSetCurrentF(sDirectory);
  if (OnProjChanged) OnProjChanged();
  xListFile.SlHiddenClearP();
  // Keeps DirTextChangedP from taking this text for typing and starting the timer.
  fDirSetActive = true;
  xedDir->setText(sDirectory);
  fDirSetActive = false;
  // The walk frees the entries of the folder left behind, so the selection is given up before it.
  SetLasFileSel(nullptr);
  // A selection waiting in SetLasFileSel could point to one of those entries as well. This matters
  // when a listener changes the folder while it is being told of a selection.
  xLasFileNext = nullptr;
  fNextPending = false;
  acSubdir->setChecked(false);
  acDirSubEnter->setVisible(false);
  FileRefreshP({froNoFileSet, froKeepIndex});
  if (xListFile.VisibleCount() > 0) {
    // a project being loaded selects its own file afterwards
    const bool fLoading = OnProjLoading && OnProjLoading();
    // While a project loads, the first row becomes current in the view only; no entry is selected
    // and no listener is told.
    fSelecting = fLoading;
    listFile->setCurrentIndex(xModel->index(0));
    fSelecting = false;
    if (!fLoading) CurrentItemSelectP();
  }
  acFileRefresh->setEnabled(true);
  // Has to come before AddP, as this call creates the history frame on first use.
  DirHistPopupP(true);
  if (xFrDirHist) xFrDirHist->AddP(sDirectory);
}

void TfrLasFiles::DirHistPopupP(bool fPrepare) {
  // The settings are handed over through members: sHistConfAddon holds its value only for the call
  // of fPopupF and is cleared right after it.
  fHistNoConf = false;
  sHistConfAddon = QStringLiteral("LasFilesDir");
  const bool fNew = TfrKqPopup::fPopupF<TfrKqPopup, TfrKqHist>(
      xedDir,
      [this](TfrKqPopup* x) {
        xFrDirHist = qobject_cast<TfrKqHist*>(x->FrEdit());
        if (!xFrDirHist) return;
        xFrDirHist->OnSelectValue = [this](QObject*, const QString& s) { SetDirectory(s); };
      },
      {}, fPrepare, sHistConfAddon);
  sHistConfAddon.clear();
  // The rest is done once per popup; a second run would set up the same frame again.
  if (!fNew || !xFrDirHist) return;
  // made now: its size, no settings panel, and the project folder at hand
  if (auto* xPopup = qobject_cast<TfrKqPopup*>(xFrDirHist->parentWidget())) xPopup->setMinimumSize(120, 50);
  xFrDirHist->setMinimumSize(120, 50);
  xFrDirHist->pnlSettings->hide();
  xFrDirHist->tbr->addAction(acDirSwitchToProjDir);
}

// Runs on each change of the text. A relative name counts from the listed folder, so "sub" in
// "/data/" means "/data/sub/". A name that is no folder turns grey and starts no timer.
void TfrLasFiles::DirTextChangedP() {
  if (fDirSetActive) return;
  const QString sNew = sWithDelimF(sAbsF(xedDir->text().trimmed()));
  fDirectoryExists = QFileInfo(sNew).isDir();
  QPalette xPal = xedDir->palette();
  xPal.setColor(QPalette::Text, fDirectoryExists ? palette().color(QPalette::Text) : QColor(Qt::gray));
  xedDir->setPalette(xPal);
  tmUpdateAuto->stop();
  if (!fDirectoryExists) return;
  // only the edit's own write is ignored: every key typed after it judges the
  // text again, so the folder is set once the typing rests on an existing one
  if (xedDir->text() != sNew) {
    fDirSetActive = true;
    // The cursor stays where it was, before the added "/". After "/data" has become "/data/",
    // typing "2" gives "/data2/" and not "/data/2".
    const int iPos = xedDir->cursorPosition();
    xedDir->setText(sNew);
    xedDir->setCursorPosition(iPos);
    fDirSetActive = false;
  }
  tmUpdateAuto->start();
}

// Brings the list in line with the disk and selects again. What to select is remembered by name,
// since the walk may free the entry itself.
void TfrLasFiles::FileRefreshP(TFileRefreshOptions seO) {
  // The walk calls listeners, and one of them may ask for a refresh; the list must not be walked
  // again while it is being changed.
  if (fListInProgress) return;
  xLasFileNext = nullptr;
  fNextPending = false;
  fListInProgress = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QString sR;
  if (!seO.Contains(froNoFileSet)) {
    const int iRow = listFile->currentIndex().row();
    // With froKeepIndex the entry now standing at the current row is taken, at most the last row.
    if (seO.Contains(froKeepIndex) && iRow >= 0) {
      if (TLasFile* x = xListFile.xRowF(std::min(iRow, xListFile.VisibleCount() - 1))) sR = x->xFileData.sFnFull;
    } else if (xLasFileSel) {
      sR = xLasFileSel->xFileData.sFnFull;
    }
  }
  const QString sNew = xListFile.RefreshF(
      sDirectory, acSubdir->isChecked(), [this](TLasFile* x) { xNotiFile->NotifyP(x->xFileData); },
      [this](TLasFile* x) {
        // The entry is freed after this callback, so the selection is let go here without touching
        // the entry again later.
        if (x == xLasFileSel) {
          xLasFileSel = nullptr;
        }
        xNotiFile->NotifyP(x->xFileData);
      });
  // With nothing to go back to, the first new entry is selected, so a file just written to the
  // folder comes up by itself.
  if (sR.isEmpty()) sR = sNew;
  // No selection here: the next step looks up the remembered name, and the first row would only be
  // announced to the listeners in between.
  FilterApplyP(true);
  if (!seO.Contains(froNoFileSet)) SetLasFileSel(xListFile.xFindF(sR));
  fListInProgress = false;
  QApplication::restoreOverrideCursor();
  listFile->viewport()->update();
}

// Collects the switches and filters the list in memory, without reading the disk. fNoReselect is
// for callers that set the selection themselves.
void TfrLasFiles::FilterApplyP(bool fNoReselect) {
  TLasFileFilter f;
  f.sText = edFilter->text();
  f.fLasLaz = acFilterLasLaz->isChecked();
  f.fRaster = acFilterRaster->isChecked();
  f.fShp = acFilterShp->isChecked();
  f.fSubdir = acSubdir->isChecked();
  xListFile.FilterP(f);
  SortAndShowP();
  if (fNoReselect) return;
  // Also runs when nothing was selected. In an empty list xRowF(0) has no entry, and the selection
  // ends as none.
  if (!xLasFileSel || xLasFileSel->fFiltered) SetLasFileSel(xListFile.xRowF(0));
}

// The order counts: sorting yields the visible rows, the reset makes the view read them and lose
// its current row, and only then can that row be set again. fSelecting keeps this from counting as
// a new choice.
void TfrLasFiles::SortAndShowP() {
  xListFile.SortP(sDirectory);
  xModel->ResetP();
  xlbStatInfo->setText(StatusText());
  fSelecting = true;
  const int iRow = xListFile.iRowOfF(xLasFileSel);
  if (iRow >= 0) listFile->setCurrentIndex(xModel->index(iRow));
  fSelecting = false;
}

void TfrLasFiles::LangTransFinalFrP() {
  TfrKqAll::LangTransFinalFrP();
  // The text is put together from translated parts, so it has to be built again after a change of
  // language.
  if (!xlbStatInfo->text().isEmpty()) xlbStatInfo->setText(StatusText());
}

// Folders are taken off the number of files: 12 entries with 2 folders read "10 Dateien. 2
// Verzeichnisse." Filtered and hidden entries still count in the first number.
QString TfrLasFiles::StatusText() const {
  QString s = sFormatSafeF(sTrF("%d Dateien"), {xListFile.Count() - xListFile.DirCnt()}) + QStringLiteral(". ");
  if (xListFile.DirCnt() > 0)
    s += QString::number(xListFile.DirCnt()) + u' ' + sTrF("Verzeichnisse") + QStringLiteral(". ");
  if (xListFile.FilteredCnt() > 0)
    s += sFormatSafeF(sTrF("%d gefiltert"), {xListFile.FilteredCnt()}) + QStringLiteral(".\r");
  if (xListFile.HiddenCnt() > 0) s += sFormatSafeF(sTrF("%d ausgeblendet"), {xListFile.HiddenCnt()}) + u'.';
  if (!xListFile.NamesLost().isEmpty()) {
    // s always holds the first part, so back() is valid. Only the part on hidden entries ends
    // without a space or line break.
    if (!s.back().isSpace()) s += u' ';
    s += sFormatSafeF(sTrF("%d nicht aufgeführt: Name ist kein gültiges UTF-8"),
                      {xListFile.NamesLost().size()}) +
         u'.';
  }
  return s.trimmed();
}

void TfrLasFiles::SortOrderChooseP(TFileSortOrder e) {
  // The same order again turns the direction; a new order keeps it. From size descending, a click
  // on date gives date descending.
  if (xListFile.SortOrder == e)
    xListFile.SortDesc = !xListFile.SortDesc;
  else
    xListFile.SortOrder = e;
  SortAndShowP();
}

// The one place that selects an entry: it updates the flags, the view and the actions and then
// tells the listeners. nullptr clears the selection, which listeners are not told.
void TfrLasFiles::SetLasFileSel(TLasFile* x) {
  // A listener told below may select again. The wish is only noted, and a later one replaces it:
  // if B and then C are asked for while A is announced, C alone is selected afterwards.
  if (fInSetLasFile) {
    xLasFileNext = x;
    fNextPending = true;
    return;
  }
  // Selecting the same entry again does not announce it twice.
  if (x == xLasFileSel) return;
  fInSetLasFile = true;
  try {
    if (xLasFileSel) xLasFileSel->xFileData.fSelected = false;
    xLasFileSel = x;
    const int iRow = xListFile.iRowOfF(x);
    fSelecting = true;
    if (x && iRow >= 0) {
      x->xFileData.fSelected = true;
      LogP(QStringLiteral("File [%1] selected").arg(x->xFileData.sFnFull), ltDebug);
      // Scrolls two rows further, so the rows after the selected one are in sight too: row 10 of
      // 50 scrolls to 12, row 49 to 49.
      listFile->scrollTo(xModel->index(std::min(iRow + 2, xListFile.VisibleCount() - 1)));
      listFile->setCurrentIndex(xModel->index(iRow));
    } else if (x) {
      LogP(QStringLiteral("File [%1] not found in list").arg(x->xFileData.sFnFull), ltWarning);
      xLasFileSel = nullptr;
    } else {
      listFile->setCurrentIndex(QModelIndex());
    }
    fSelecting = false;
    // Before the listeners are told, so they find the actions already matching the new entry.
    ActionStatesP();
    if (xLasFileSel) xNotiFile->NotifyP(xLasFileSel->xFileData);
  } catch (...) {
    fSelecting = false;
    // Without this every later call would only note its wish and nothing could be selected any
    // more.
    fInSetLasFile = false;
    throw;
  }
  fInSetLasFile = false;
  if (fNextPending) {
    fNextPending = false;
    // The noted entry is cleared before the call, so a listener can note a new one during it.
    SetLasFileSel(std::exchange(xLasFileNext, nullptr));
  }
}

// Carries the view's current row over to the selection, the opposite direction of SetLasFileSel.
void TfrLasFiles::CurrentItemSelectP() {
  const int iRow = listFile->currentIndex().row();
  if (xListFile.VisibleCount() == 0 || iRow < 0) {
    SetLasFileSel(nullptr);
    return;
  }
  TLasFile* x = xListFile.xRowF(iRow);
  if (!x) LogP(QStringLiteral("file list oor"), ltError);
  SetLasFileSel(x);
}

// Has to run after each change of the selection or of fViewFile3dShow. Without a selection fFile
// is false, and the tests behind it do not touch x.
void TfrLasFiles::ActionStatesP() {
  TLasFile* x = xLasFileSel;
  const bool fFile = x && !x->fDirectory;
  const bool fVis = fFile && fVisualizableKindF(x->xFileData);
  acViewFile3d->setVisible(fVis && fViewFile3dShow);
  acToConsole->setVisible(fFile);
  acFileDelete->setEnabled(fFile);
  acFileRemove->setEnabled(x && x->fManual);
  const QString sExt = fFile ? QFileInfo(x->xFileData.sFn).suffix().toLower() : QString();
  acOpenInConsole->setEnabled(sExt == QStringLiteral("cmd") || sExt == QStringLiteral("bat"));
  mniDirSel->setVisible(x && x->fDirectory);
  // The double click handler in the constructor also relies on this state to recognize a project
  // file.
  acProjOpen->setEnabled(fFile && QFileInfo(x->xFileData.sFn).suffix().compare(sProjExtNoDot, Qt::CaseInsensitive) == 0);
}

// The flag is up only while the listeners run, so they have to act on it within the call. It is
// lowered also when one of them throws, or the next ordinary notification would repeat the
// request. x is written afterwards and must still exist then.
void TfrLasFiles::PublishP(TLasFile* x, bool TFileData::* pFlag) {
  x->xFileData.*pFlag = true;
  try {
    xNotiFile->NotifyP(x->xFileData);
  } catch (...) {
    x->xFileData.*pFlag = false;
    throw;
  }
  x->xFileData.*pFlag = false;
}

// Files and nullptr are ignored, so callers can pass the selection unchecked.
void TfrLasFiles::DirEnterP(TLasFile* x) {
  if (x && x->fDirectory) SetDirectory(x->xFileData.sFnFull);
}

void TfrLasFiles::DirUpP() {
  QString sLeft = sDirectory;
  // Without its final "/" the folder counts as an entry: "/data/sub/" becomes "/data/sub", whose
  // path is "/data". The comparison below ends the climb where there is no parent left.
  sLeft.chop(1);
  const QString sUp = QFileInfo(sLeft).path();
  if (sUp == sLeft) return;
  SetDirectory(sUp);
  // Selects the folder just left in place of the first row, so Ctrl+Right leads straight back.
  if (TLasFile* x = xListFile.xFindF(sLeft)) SetLasFileSel(x);
}

void TfrLasFiles::FileDeleteP() {
  TLasFile* x = xLasFileSel;
  if (!x || x->fDirectory) return;
  // A copy, as the name is still needed while the question is open and in the messages.
  const QString sFn = x->xFileData.sFnFull;
  if (!fConfirmAskAgainF(fAskPrioRemove,
                         u'[' + TKqIOUtils::sPathShortenF(sFn, 40) + QStringLiteral("] ") + sTrF("Löschen?"),
                         QString(), true))
    return;
  LogP(QStringLiteral("Delete file [%1]").arg(sFn), ltInfo);
  // When the file cannot be deleted, its entry and the selection stay as they were.
  if (!QFile::remove(sFn)) {
    iMessageDlgF(sFormatSafeF(sTrF("Datei [%s] konnte nicht gelöscht werden"), {sFn}), mtWarning, {mbOK}, 0);
    return;
  }
  // First every pointer to the entry, the selected and the waiting one, then the entry itself.
  SetLasFileSel(nullptr);
  xLasFileNext = nullptr;
  fNextPending = false;
  xListFile.RemoveP(x);
  FileRefreshP({froKeepIndex});
}

void TfrLasFiles::FileAddP() {
  const QString sFn = QFileDialog::getOpenFileName(
      this, sTrF("Datei hinzufügen"), sDataDirF(),
      sTrF("LAS Dateien") + QStringLiteral(" (*.las *.laz *.LA?);;") + sTrF("Alle Dateien") + QStringLiteral(" (*)"));
  if (!sFn.isEmpty()) FileAddNameP(sFn);
}

// A name already listed, in whatever letter case, gets no second entry: the old one is shown again
// and its size and time are read anew.
void TfrLasFiles::FileAddNameP(const QString& sFn) {
  TLasFile* x = xListFile.xFindF(sFn, true);
  if (x) {
    xListFile.UnhideP(x);
    xListFile.ReReadP(x);
  } else {
    x = xListFile.xAddManualF(sFn);
    if (!x) return;
  }
  // A new entry has no row before the sort, and SetLasFileSel would refuse it as not found in the
  // list.
  SortAndShowP();
  SetLasFileSel(x);
}

// The files are collected first and published last, so the question can name number and size
// before anything is loaded. Files already in the view are left out.
void TfrLasFiles::ShowAllIn3dViewP() {
  QList<TLasFile*> xQualify;
  qint64 iSum = 0;
  for (int i = 0; i < xListFile.Count(); ++i) {
    TLasFile* x = xListFile.Items(i);
    if (x->fDirectory || x->fFiltered || x->fInView || !fVisualizableKindF(x->xFileData)) continue;
    xQualify.append(x);
    iSum += x->xFileData.iSize;
  }
  QString sAsk;
  // 40 files pass without a question, 41 do not. The size asks from the first byte above 100
  // million, and 250,000,000 bytes read as 250 MB.
  if (xQualify.size() > 40) sAsk += sFormatSafeF(sTrF("Es werden %d Dateien eingefügt."), {xQualify.size()}) + u'\r';
  if (iSum > 100000000)
    sAsk += sFormatSafeF(sTrF("Es werden mehr als %d MB an Daten eingefügt."), {iSum / 1000000}) + u'\r';
  if (!sAsk.isEmpty() &&
      iMessageDlgF(sAsk + sTrF("Aktion wirklich ausführen?"), mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
    return;
  for (TLasFile* x : xQualify) PublishP(x, &TFileData::fShowNow);
}

// In the cyclic case 5 rows and up from row 0 give -1, which (-1 % 5 + 5) % 5 turns into 4; the
// added n is needed because % keeps the sign. With no current row the start is -1, so one step
// down reaches row 0.
void TfrLasFiles::RowMoveP(int iDelta, bool fCyclic) {
  const int n = xListFile.VisibleCount();
  if (n == 0) return;
  int i = listFile->currentIndex().row() + iDelta;
  if (fCyclic)
    i = (i % n + n) % n;
  else
    i = std::clamp(i, 0, n - 1);
  listFile->setCurrentIndex(xModel->index(i));
}

// Watches the list and both edits; true means the event is used up and the widget does not see it.
bool TfrLasFiles::eventFilter(QObject* xObj, QEvent* xEv) {
  if (xObj == xedDir && xEv->type() == QEvent::MouseButtonDblClick) {
    DirSelP();
    return true;
  }
  if (xEv->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(xEv);
    // Arrows and Enter on the number pad carry this modifier and would otherwise fail the
    // comparisons below.
    const Qt::KeyboardModifiers m = k->modifiers() & ~Qt::KeypadModifier;
    if ((xObj == listFile || xObj == xedDir) && TfrKqHist::fKeyPopupF(k->key(), m)) {
      DirHistPopupP(false);
      return true;
    }
    // The list can be walked through while the focus and the typing stay in the filter.
    if (xObj == edFilter && m == Qt::NoModifier && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
      RowMoveP(k->key() == Qt::Key_Up ? -1 : 1, true);
      return true;
    }
    if (xObj == listFile) {
      if (m == Qt::ControlModifier && k->key() == Qt::Key_Delete) {
        acFileDelete->trigger();
      } else if ((m == Qt::ControlModifier && k->key() == Qt::Key_Right) ||
                 (m == Qt::NoModifier && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter))) {
        DirEnterP(xLasFileSel);
      } else if (m == Qt::ControlModifier && k->key() == Qt::Key_Left) {
        DirUpP();
      } else if (m == Qt::NoModifier && k->key() == Qt::Key_Delete) {
        edFilter->clear();
      } else if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Space ||
                 (k->key() > 64 && k->key() < Qt::Key_Escape && !(m & (Qt::ControlModifier | Qt::AltModifier)))) {
        QApplication::sendEvent(edFilter, k);
      } else {
        return false;
      }
      return true;
    }
  }
  return TfrKqAll::eventFilter(xObj, xEv);
}

// ---------------------------------------------------------------- operations of other frames

void TfrLasFiles::IterateFilesP(const std::function<void(TLasFile*)>& xProc, bool fSubdir, bool fVisualizableOnly) {
  const bool fSubOld = acSubdir->isChecked(), fVisOld = acVisualizeableOnly->isChecked();
  acSubdir->setChecked(fSubdir);
  acVisualizeableOnly->setChecked(fVisualizableOnly);
  // Puts the switches back on every way out, also when xProc throws.
  auto xRestore = qScopeGuard([&] {
    acSubdir->setChecked(fSubOld);
    acVisualizeableOnly->setChecked(fVisOld);
  });
  for (int i = 0; i < xListFile.Count(); ++i) xProc(xListFile.Items(i));
}

// True says that the name is in the list; an entry that is filtered out or hidden is found as
// well, although it cannot become the selection.
bool TfrLasFiles::fFileSelectByNameF(const QString& sFn) {
  const QString sFull = sAbsF(sFn);
  TLasFile* x = xListFile.xFindF(sFull, true);
  if (!x) {
    LogP(QStringLiteral("> ") + sFormatSafeF(sTrF("Datei [%s] nicht gefunden."), {sFn}), ltInfo);
    return false;
  }
  SetLasFileSel(x);
  return true;
}

bool TfrLasFiles::fFileVisualizableF(const QString& sFn) const {
  TFileData xFd;
  // The kind is judged from the bare file name, before the list is searched.
  xFd.sFn = QFileInfo(sFn).fileName();
  if (!fVisualizableKindF(xFd)) return false;
  return xListFile.xFindF(sAbsF(sFn), true) != nullptr;
}

// Sends the file to the view without changing the selection.
void TfrLasFiles::FileByNameToViewP(const QString& sFn) {
  TLasFile* x = xListFile.xFindF(sAbsF(sFn), true);
  if (!x) {
    LogP(sFormatSafeF(sTrF("Datei [%s] nicht gefunden."), {sFn}), ltWarning);
    return;
  }
  PublishP(x, &TFileData::fShowNow);
}

void TfrLasFiles::ViewNotifyReceiverP(const T3dViewChange& x) {
  switch (x.eVcs) {
    case vcsFileSync:
      // Announces the selected file once more for a view that now wants to follow the selection.
      if (x.fValue && xLasFileSel) xNotiFile->NotifyP(xLasFileSel->xFileData);
      break;
    case vcsMulti:
      SetViewFile3dShow(x.fValue);
      break;
    case vcsFileAdd:
    case vcsFileRemoved:
      // fInView is what ShowAllIn3dViewP checks to leave out files already shown. Files that are
      // not in the list are ignored.
      if (TLasFile* e = xListFile.xFindF(x.xFd.sFnFull, true)) e->fInView = x.eVcs == vcsFileAdd;
      break;
  }
}

void TfrLasFiles::SetViewFile3dShow(bool f) {
  // Kept twice: here for the menu, in the model for the buttons in the rows. The model sends no
  // change for it, so the list is repainted by hand.
  fViewFile3dShow = f;
  xModel->fView3dShow = f;
  acShowAllIn3dView->setEnabled(f);
  ActionStatesP();
  listFile->viewport()->update();
}

// ---------------------------------------------------------------- project

void TfrLasFiles::ProjResetP() {
  SetLasFileSel(nullptr);
  const QString sProjDir = OnProjDir ? OnProjDir() : QString();
  // Makes the comparison independent of trailing slashes: "/data//" becomes "/data", while "/"
  // keeps its only one.
  auto xStrip = [](QString s) {
    while (s.size() > 1 && s.endsWith(u'/')) s.chop(1);
    return s;
  };
  if (!sProjDir.isEmpty() && xStrip(sProjDir) != xStrip(sDataDirF())) SetDirectory(sProjDir);
}

// "Dir" has to be handled before "FileCurrent", whose name is put behind the folder just set.
// Fields that are missing or no strings are skipped, and the result is true either way.
bool TfrLasFiles::fProjLoadF(const TKqJson& xJson) {
  const QString sBase = OnProjDir ? OnProjDir() : QString();
  const QString sProjFile = OnProjFile ? OnProjFile() : QString();
  // a name the system would refuse is not taken (the folder stays as it is), and says so
  // (one far too long as the file holds it, before it is converted)
  if (const auto it = xJson.find("Dir"); it != xJson.end() && it->is_string()) {
    const std::string& sRaw = it->get_ref<const std::string&>();
    const QString sField = sTrF("Projektverzeichnis");
    if (fieldbound::fOkF(sRaw, fieldbound::fkPath, sField, sProjFile)) {
      const QString sDir = QString::fromStdString(sRaw);
      // With the project in "/proj", "las" means "/proj/las". An absolute folder is taken as it
      // is.
      const QString sAbs = sBase.isEmpty() || QDir::isAbsolutePath(sDir) ? sDir : QDir(sBase).filePath(sDir);
      // Checked again because base and name together can be too long where the name alone is not.
      if (fieldbound::fOkF(sWithDelimF(sAbs), fieldbound::fkPath, sField, sProjFile)) SetDirectory(sAbs);
    }
  }
  if (const auto it = xJson.find("FileCurrent"); it != xJson.end() && it->is_string()) {
    const std::string& sRaw = it->get_ref<const std::string&>();
    const QString sField = sTrF("Aktuelle Datei");
    if (fieldbound::fOkF(sRaw, fieldbound::fkPath, sField, sProjFile)) {
      const QString sFn = sDirectory + QString::fromStdString(sRaw);
      // Looked up in exact letter case. A file that is no longer there clears the selection.
      if (fieldbound::fOkF(sFn, fieldbound::fkPath, sField, sProjFile)) SetLasFileSel(xListFile.xFindF(sFn));
    }
  }
  return true;
}

void TfrLasFiles::ProjSaveP(TKqJson& xJson) {
  // before a folder is listed (a project made at the first start) there is none to keep
  if (xedDir->text().isEmpty()) return;
  const QString sBase = OnProjDir ? OnProjDir() : QString();
  QString sDir = sDirectory;
  // A relative folder lets project and data be moved together: "/proj/las/" is stored as "las" for
  // a project in "/proj".
  if (!sBase.isEmpty()) sDir = QDir(sBase).relativeFilePath(sDirectory);
  xJson["Dir"] = sDir.toStdString();
  // fProjLoadF puts this name behind the folder again to find the entry.
  if (xLasFileSel) xJson["FileCurrent"] = xLasFileSel->xFileData.sFn.toStdString();
}

QString TfrLasFiles::sProjInfoF(const TKqJson& xJson) {
  const auto it = xJson.find("Dir");
  static const std::string sNone;
  // sNone is static because sDir is only a reference and needs a string that outlives this
  // statement. The text is not copied before its length has been judged.
  const std::string& sDir = it != xJson.end() && it->is_string() ? it->get_ref<const std::string&>() : sNone;
  // one too long to be a folder is not shown: why instead
  const QString sWhy = fieldbound::sWhyF(sDir, fieldbound::fkPath);
  return sTrF("Projektverzeichnis") + QStringLiteral(": ") +
         (sWhy.isEmpty() ? QString::fromStdString(sDir) : u'(' + sWhy + u')');
}

void TfrLasFiles::UserModeChangeP(TLasUserMode, bool fExpert) {
  acShowHidden->setVisible(fExpert);
  acSubdir->setVisible(fExpert);
  acItemHide->setVisible(fExpert);
  tbrFilter->setVisible(fExpert);
  // The model derives the row buttons from this when it is asked, so a repaint is enough to show
  // or remove them.
  xModel->fExpert = fExpert;
  listFile->viewport()->update();
}

void TfrLasFiles::ItemButtonClickP(int iRow, int iButton) {
  // The row comes from the delegate and is checked against the rows visible now.
  if (iRow < 0 || iRow >= xListFile.VisibleCount()) return;
  listFile->setCurrentIndex(xModel->index(iRow));  // selects the entry
  TLasFile* x = xLasFileSel;
  if (!x) return;
  // The buttons trigger the menu's actions, which work on the selected entry; that is why the row
  // had to be selected first.
  if (iButton == TLasFileModel::ibViewFile3d)
    acViewFile3d->trigger();
  else if (iButton == TLasFileModel::ibItemHide)
    acItemHide->trigger();
  else if (x->fDirectory)
    DirEnterP(x);
  else
    acToConsole->trigger();
}
