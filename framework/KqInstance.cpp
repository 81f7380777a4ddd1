#include "KqInstance.h"

TKqLang* xKqLang = nullptr;
IKqLog* xKqLogSink = nullptr;
IKqMainForm* xKqMainForm = nullptr;
