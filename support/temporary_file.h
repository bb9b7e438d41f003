// A file written under a temporary name beside the file it is to replace and
// renamed over it once complete, so that the file at the target's name is either
// as it was or whole, with the access the old one gave (file_access.h). Whatever
// stands at that name is replaced, a link too (the file a link names is left
// alone). The temporary name fits beside any name the folder takes; it is removed
// when the object goes without having replaced the target, and when the process
// ends at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/leftover_files.h"
#include "support/whole_write.h"

namespace imm {

class TemporaryFile {
public:
    TemporaryFile() = default;
    // Disconnects the unit; the temporary file goes unless it took the target's place.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates the temporary file, empty, in the target's folder, readable and
    // writable by its owner alone. What stands at the target must be missing, a
    // link, or a regular file that may be written.
    // Returns "" or why not: the reason alone when the target is at fault, and
    // naming the folder when the folder refuses the new file.
    std::string create(const std::string& target);

    // Connects the created file to the unit, which writes it from then on (through
    // a copy of the descriptor it was created on). Returns "" or the system's reason.
    std::string connect(std::int64_t unit);

    // Writes the bytes as the created file's content. Returns "" or the system's reason.
    std::string write(std::string_view bytes, WriteCall write) const;

    // Flushes and disconnects the unit, gives the file the owner, group,
    // permissions and access-control list of the file at the target (or of a new
    // file there) and, once everything is on disk, renames it over the target.
    // Returns "" or the reason.
    std::string replace_target();

    // True when a regular file that may be written stands at the target, and the
    // folder, for want of permission, refused the temporary file or its rename,
    // or the file's access could not be kept: that file can still be written in
    // its place.
    bool writable_in_place() const { return not_replaceable_ && target_regular_; }

    // Writes the content written so far over the target in its place
    // (in_place_file.h). Returns "" or the reason.
    std::string write_target_in_place() const;

private:
    std::string target_;
    std::string name_;  // empty once it has replaced the target
    int descriptor_ = -1;
    std::int64_t unit_ = -1;
    bool target_regular_ = false;
    bool not_replaceable_ = false;
    LeftoverName watch_;
};

}  // namespace imm
