// The temporary files that exist at this moment, so that a signal that ends
// the program removes them on its way out instead of leaving them in the
// folder. From the first file noted, the signals that would end the
// program (those it neither ignores nor handles itself when a file is
// noted) are caught for the rest of the run, so that a file costs no
// signal call; the handler removes every noted file, if any, puts the
// default back and raises the signal again, so the program still ends as
// that signal. Creating, renaming and removing a noted file happen while
// those signals are held back (temporary_names_held), so a signal sees
// either no file or a noted one.
#pragma once

#include "process/signal_guard.hpp"

namespace storage {

// Holds back the signals whose handler removes the noted files, for as
// long as it lives.
class temporary_names_held {
  public:
    temporary_names_held();

  private:
    process::signal_guard held_;
};

// Notes path (relative to the working folder, which must not change while
// it is noted). 0, or the errno that says why there is no room for it:
// ENAMETOOLONG, or EMFILE for too many at once.
[[nodiscard]] int note_temporary(const char* path);

// The file at path was renamed or removed.
void forget_temporary(const char* path);

}  // namespace storage
