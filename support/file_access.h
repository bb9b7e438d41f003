// Who may use a file: its owner, group, permission bits and access-control list.
// A file that replaces another by a rename takes these over from it, so that a
// save neither gives nor takes access from anyone.
#pragma once

#include <string>

namespace imm {

// Gives the file open at descriptor, made in the folder to replace the target,
// the owner, group, permission bits and access-control list of the regular file
// at the target; where none stands there, the permission bits and list that a
// file created in the folder with mode 0666 gets (the folder's default list, or
// 0666 less the umask). Reads them back. Returns 0, the errno of the call that
// failed, or EPERM where the system kept something else (such as a set-group-ID
// bit it dropped).
int take_over_access(int descriptor, const std::string& target, const std::string& folder);

}  // namespace imm
