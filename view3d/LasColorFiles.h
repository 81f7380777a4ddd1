// A colourizer as a file: the ".lcc" export chosen by the user and the
// favourites "FavoriteColor01.jfc" .. "FavoriteColor49.jfc" in the data folder.
// Both hold the colourizer's JSON, indented.
#pragma once

#include <QList>
#include <QString>

#include "LasColorizer.h"

constexpr int iFavoriteMax = 49;

// Writes the colourizer through a temporary file renamed into place; a
// failure raises an error naming the file.
void LasColorizerExportP(const TLasColorizer& xLc, const QString& sFn);
// Reads a file into the colourizer, all or nothing: a file that is not JSON,
// lacks a member or holds a bad value raises an error naming the file and
// the member and leaves the colourizer unchanged.
void LasColorizerImportP(TLasColorizer& xLc, const QString& sFn);
// The same from bytes; sFn only names the source in errors.
void LasColorizerLoadBytesP(TLasColorizer& xLc, const QByteArray& x, const QString& sFn);

// "FavoriteColorNN.jfc" in the folder (ending with "/").
QString sFavoriteFnF(const QString& sDir, int n);
// The favourite numbers stored in the folder, ascending: only names
// "FavoriteColorNN.jfc" (any letter case) with NN 01 to 49 count.
QList<int> xFavoriteNumbersF(const QString& sDir);
// The smallest number from 1 without a file; 0 when all 49 exist.
int iFavoriteNextF(const QList<int>& aiStored);
