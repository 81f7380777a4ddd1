// The program's set-up between the application object and the message loop:
// identity, language pictures, data folder, settings file, style, and the
// resource form, the data modules and the main window in their fixed order.
#pragma once

#include <QPointer>
#include <QString>

class Tdm;
class TdmUser;
class TdmArgumentCache;

// The data modules; nil until the set-up made them.
extern QPointer<Tdm> dm;
extern QPointer<TdmUser> dmUser;
extern QPointer<TdmArgumentCache> dmArgumentCache;

// The maker's web address (about text, introduction video).
extern const char* const csTavenorWww;

// Sets the program up (also: a closed pipe never ends it, SIGPIPE ignored).
void ApplicationSetupP();
// The program's end once its event loop ended: the main window and its frames
// go while the application object lives, then the read workers' idle threads
// end (the application object's own end ends those of its thread pool), so that
// no thread of the program is left at exit.
void ApplicationEndP();
// Which settings file is damaged and why, translated now; empty when the
// settings file is sound (or was not opened by the set-up).
QString sSettingsDamageTextF();
