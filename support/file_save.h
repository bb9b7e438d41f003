// Saving bytes to a file the user chose, whole or not at all: Save Results and
// the plot's Save As.
#pragma once

#include <string>
#include <string_view>

#include "support/whole_write.h"

namespace imm {

// Saves the bytes as the content of the file at name. A chosen link is followed
// (link_end.h) and the file at its end gets the bytes; what stands there must be
// missing or a regular file that may be written, and anything else is left as
// it is. The bytes go to a temporary file beside it that replaces it once all of
// them are on disk (temporary_file.h). Where the folder takes no new file, or
// refuses the rename over the file, the file is written in its place
// (in_place_file.h). On any failure the file stays as it was and nothing is left
// beside it. Returns "" or why the file could not be saved. write is the call
// that writes the bytes, for tests that make it fail.
std::string save_file(const std::string& name, std::string_view bytes, WriteCall write = ::pwrite);

}  // namespace imm
