// The frame base of the framework and the factory every framework form and
// frame is made with.
//
// A form's or frame's design is built in its constructor; what the framework
// does after the design (translation, settings restore, naming, the deferred
// initialisation) runs in AfterConstruction, which xKqCreateF calls once the
// most derived constructor has finished. Make every framework form and frame
// with xKqCreateF.
#pragma once

#include <QFrame>
#include <utility>

class QMenu;

template <typename T, typename... A>
T* xKqCreateF(A&&... args) {
  T* x = new T(std::forward<A>(args)...);
  x->AfterConstruction();
  return x;
}

class TfrKq : public QFrame {
  Q_OBJECT
 public:
  // Owned by AOwner: a child widget of it when it is a widget, else kept in
  // its owned list without a parent.
  explicit TfrKq(QObject* AOwner);
  // The design name (the class name without "T") unless one was given, the
  // height after the design, InitP, the icons of the actions.
  virtual void AfterConstruction();
  virtual void InitP() {}
  int HeightOnCreate() const { return iHeightOnCreate; }

  QMenu* ppm;   // the frame's popup menu
  QObject* al;  // the action list: the actions are its children

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
  int iHeightOnCreate = 0;
};
