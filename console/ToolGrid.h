// The read-only text grids of the tool frames: whole rows selected, rows 18
// pixels high, no headers, and two columns sharing the width by a percentage.
#pragma once

class QWidget;
class TKqVclGridString;

TKqVclGridString* xToolGridF(QWidget* xParent, const char* sName, int iCols);
// Column 0 takes the percentage of the client width within iMin..iMax, column 1 the rest.
void ToolGridColWidthsP(TKqVclGridString* xGrid, int iPercent, int iMin, int iMax);
