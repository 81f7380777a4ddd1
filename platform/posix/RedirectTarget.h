// The file a command's output is redirected to, opened as the shell opens it
// for ">" and ">>": emptied (or appended to) at once and written in place by
// the child as its output comes, so that a reader sees it grow and a second
// name of the file (a hard link) sees the same text. A missing folder is an
// error, as in the shell. Never waits: a FIFO that no program reads is
// refused. A file without any write permission bit is refused as read-only.
#pragma once

#include <string>

namespace posixplat {

// The open descriptor (close-on-exec, blocking writes), or -1 with the reason
// in reason.
int openRedirectTarget(const std::string& path, bool append, std::string& reason);

}  // namespace posixplat
