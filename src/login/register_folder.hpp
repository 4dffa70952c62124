// The register's folder that the settings may name: the menu works there
// wherever it was started. Whoever may move an entry on the way to it could
// lead every clerk into a register of their own making, so each folder on
// the way, and the folder itself, belongs to root or to the owner of the
// settings, and a folder on the way that others may write is sticky (then
// none but root and the owners of the folder and of the entry may move
// it). The register's folder itself may be the group's shared one.
#pragma once

#include "login/settings.hpp"

namespace login {

// Makes the folder that s names the working folder, walking to it one
// entry at a time from "/" and entering the very folder that was judged.
// Nothing to do without a folder line. Refused: the whole text for the
// operator, in the form of the settings' refusals.
refusal enter_register_folder(const settings& s);

}  // namespace login
