// A text of the project shown in an editor (the note, the console's lines).
// The editor lays a line out whole: a text beyond these limits would hold the
// window for minutes. Such a text is not laid out; it stays in the project
// unchanged, and the editor says why instead.
#pragma once

#include <QString>

namespace projtext {

constexpr qsizetype ciCharsMax = 1000000, ciLineMax = 100000;

enum TProjText { ptNote, ptConsole };

// The longest line of s, in characters.
qsizetype iLineMaxF(const QString& s);
// Empty when s fits the editor; else why it is not edited, in the user's language.
QString sTooLargeF(const QString& s, TProjText e);

}  // namespace projtext
