// The program's visual style: activated once at start, its colours cached in
// the style colour variables of KqGui.h for the framework's own drawing.
//
// A style is either one of the toolkit's built-in styles (by name) or a style
// file ".vsf": lines "key=value" in sections, "#" starts a comment:
//   [Style]   Base=<built-in style the file starts from>
//   [Colors]  <system colour name>=#RRGGBB   (Window, Highlight, BtnFace, ...)
//   [Sheet]   the rest of the file: a Qt style sheet
// GUI thread only.
#pragma once

#include <QString>

#include "KqGui.h"

// Activates the style named like the file (a built-in one), else loads the
// file; false when neither exists. A broken file, or anything but a regular
// file there (a FIFO is refused at once), raises EOwnGeneral naming it.
bool StyleApplyF(const QString& sFile);
// Activates the program's style (sFile, or "<program>.vsf", else
// "<company>.vsf" in the program folder) and caches its colours; a missing
// style is reported through MessageOrLogP and the default style stays.
void StyleLoadP(const QString& sFile);
// A system colour as the active style draws it; plain colours unchanged.
TColor xStyleColorF(TColor xColor);
