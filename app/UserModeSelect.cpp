#include "UserModeSelect.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "KqVclEditBtnRow.h"

TfmUserModeSelect* fmUserModeSelect = nullptr;

TfmUserModeSelect::TfmUserModeSelect(QObject* AOwner) : TfmKq(AOwner) {
  lbUserModeT = new QLabel(this);
  lbTavenor = new QLabel(this);
  btnUserModeSimple = new QPushButton(this);
  btnUserModeExpert = new QPushButton(this);
  cbxRememberChoice = new QCheckBox(this);
  frLang = new TfrKqEditBtnRow(this);
}

void TfmUserModeSelect::InitP() {
  TfmKq::InitP();
}

void TfmUserModeSelect::btnUserModeClick(QPushButton*) {}

void TfmUserModeSelect::cbxRememberChoiceClick() {}

void TfmUserModeSelect::closeEvent(QCloseEvent* e) {
  TfmKq::closeEvent(e);
}

void TfmUserModeSelect::keyPressEvent(QKeyEvent* e) {
  TfmKq::keyPressEvent(e);
}
