// Descriptors 0, 1 and 2 as a program finds them at its start.
#pragma once

namespace posixplat {

// Opens /dev/null (for reading and writing, in place) on each of the
// descriptors 0, 1 and 2 that the program was started without. Called first
// in main(), before anything else is opened: otherwise the next file, pipe or
// connection the program opens takes the closed number and receives what is
// written to that standard stream (or is read as standard input).
void open_standard_descriptors();

}  // namespace posixplat
