// Pasting into the program's text fields. The toolkit's own paste reads the
// clipboard's data while it inserts it; data whose owner, another program,
// ends meanwhile has ended this program with it. Every paste into a text
// field of the program (the paste keys, the field's menu, the middle button)
// comes here instead: the clipboard's text is read once, copied and inserted
// as plain text. A clipboard without text (its owner gone, nothing in it,
// data of another kind) pastes nothing, and the status line says so.
#pragma once

#include <QClipboard>
#include <QString>
#include <optional>

class QWidget;

namespace kqpaste {

// The clipboard's text, copied; nothing when it holds no text.
std::optional<QString> xClipTextF(QClipboard::Mode eMode);
// The text field that w is or serves (a line edit, a plain or rich text edit,
// the viewport of one, a spin box or combo box with its line edit) when it
// takes text; else nullptr.
QWidget* xFieldF(QWidget* w);
// Pastes the clipboard's text into the field at its cursor, in place of its
// selection; says so when there is none. False when w is no text field.
bool fPasteIntoF(QWidget* w, QClipboard::Mode eMode = QClipboard::Clipboard);
// Takes every paste of the program's text fields through fPasteIntoF (once;
// the application object does it).
void GuardInstallP();

}  // namespace kqpaste
