#include "KqInstance.h"

// xKqLang is defined with the translator's start (KqLangTextfile.cpp).
IKqLog* xKqLogSink = nullptr;
IKqMainForm* xKqMainForm = nullptr;
