// A regular file written over in its place, for a file that may be written but
// cannot be replaced by a rename. Its old content is read first and room for all
// of the new content taken, so that a full disk or a file-size limit leaves the
// file as it was, and on any later failure the old content and size are put back.
#pragma once

#include <string>
#include <string_view>

#include "support/whole_write.h"

namespace imm {

// Writes the bytes over the file at name, which must be a regular file, no link,
// and in a sticky folder that everyone may write to the user's own or the folder
// owner's (shared_folder.h). A file whose old content is too large to hold in
// memory is not written. Returns "" or the reason; where the old content could
// not be put back whole, or its size not restored or synced, the reason says
// what the file holds.
std::string write_in_place(const std::string& name, std::string_view bytes, WriteCall write);

// Writes the content of the file open at source over the file at name, as above.
std::string copy_in_place(const std::string& name, int source);

}  // namespace imm
