// Names, paths and fields read from a file the program keeps (a project, the
// settings, a layout) are bounded before anything uses them. A value far
// longer than any the program writes would hold the window for minutes where
// it is laid out (an edit, a list, a label), and from a history it would come
// back at every start. A path is refused where the system would refuse it
// (longer than PATH_MAX less its closing zero, or a name in it longer than
// NAME_MAX, both in bytes), any other field beyond the longest line an editor
// lays out (ciLineMax of KqProjTextLimit), a line of the settings file beyond
// the most an editor takes whole. The texts of a project shown in
// its editors (the note, the console's lines) keep their own bound there.
#pragma once

#include <QString>
#include <string_view>

namespace fieldbound {

enum TKind : quint8 {
  fkPath,   // a file or folder name with or without its folders
  fkName,   // a name without folders: at most as long as one name in a path
  fkEntry,  // a line of a history: at most as long as a path
  fkText    // any other field
};

constexpr qsizetype ciPathMax = 4095;   // bytes (PATH_MAX 4096 holds the closing zero)
constexpr qsizetype ciNameMax = 255;    // bytes of one name in a path (NAME_MAX)
constexpr qsizetype ciTextMax = 100000; // characters
// A line of the settings file: as long as the most an editor takes whole
// (ciCharsMax of KqProjTextLimit), room for a full history of the longest paths.
constexpr qsizetype ciSettingMax = 1000000;  // characters

// Why the value is refused, in the user's language; empty when it is within its bound.
QString sWhyF(const QString& s, TKind e);
// The same for a value as a file holds it (UTF-8): one far beyond its bound
// is refused as it is, without being converted (a field of many MB converted
// to be checked held the window for seconds).
QString sWhyF(std::string_view sUtf8, TKind e);
// The user's message: the field read from the file is not taken, and why.
QString sRefusedF(const QString& sField, const QString& sFile, const QString& sWhy);
// Whether the value is within its bound; when it is not, the message goes to
// the log as a warning (and so to the status line).
bool fOkF(const QString& s, TKind e, const QString& sField, const QString& sFile);
bool fOkF(std::string_view sUtf8, TKind e, const QString& sField, const QString& sFile);

}  // namespace fieldbound
