/*
 * Builds a file under a temporary name beside the target, then renames it over the target. Calls
 * come in order: create, then connect or write, then replace_target. When writable_in_place holds
 * after a failure, write_target_in_place copies the content over the target instead. watch_ is
 * watching the temporary name from before the file exists. The destructor unlinks the name unless
 * the rename cleared it.
 */
#include "support/temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>

#include "support/file_access.h"
#include "support/in_place_file.h"
#include "support/system_reason.h"
#include "support/unit_table.h"

namespace imm {

namespace {

// EEXIST is retried on this many names before create gives up.
constexpr int kNameAttempts = 100;

std::string folder_of(const std::string& file) {
    const std::string folder = std::filesystem::path(file).parent_path().string();
    // "." gives pathconf and the messages a folder even for a bare name.
    return folder.empty() ? "." : folder;
}

// The temporary name of the given attempt: the target's own name followed by
// ".PID-N.tmp", the target's name cut short (between characters) where both
// would be longer than the folder's file system takes.
std::string temporary_name(const std::string& target, int attempt) {
    const std::filesystem::path path(target);
    const std::string ending = "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
    const long most = ::pathconf(folder_of(target).c_str(), _PC_NAME_MAX);
    // pathconf returns -1 when it has no limit or fails, so NAME_MAX is used then.
    const std::size_t longest = most > 0 ? static_cast<std::size_t>(most) : NAME_MAX;
    std::string name = path.filename().string();
    if (name.size() + ending.size() > longest) {
        // With a limit of 255 and ending ".1234-0.tmp" (11 bytes), a 250-byte name is cut to 244.
        // An ending as long as the limit leaves no name at all.
        std::size_t cut = longest > ending.size() ? longest - ending.size() : 0;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // a UTF-8 continuation
        name.resize(cut);
    }
    return (path.parent_path() / (name + ending)).string();
}

}  // namespace

TemporaryFile::~TemporaryFile() {
    // The unit is closed first; per the header, it writes through its own copy of the descriptor.
    if (unit_ >= 0) UnitTable::instance().close(unit_);
    if (descriptor_ >= 0) ::close(descriptor_);
    // Once replace_target succeeds, name_ is empty, so the file now at the target is not removed.
    if (!name_.empty()) ::unlink(name_.c_str());
}

std::string TemporaryFile::create(const std::string& target) {
    target_ = target;
    struct stat old{};
    const bool exists = ::lstat(target.c_str(), &old) == 0;
    const bool regular = exists && S_ISREG(old.st_mode);
    target_regular_ = regular;
    if (exists && S_ISDIR(old.st_mode)) return system_reason(EISDIR);
    if (exists && !regular && !S_ISLNK(old.st_mode)) return kNotRegularFile;
    // Only an existing regular file must be writable, since a link or a missing target is simply
    // replaced by the rename.
    if (regular && ::access(target.c_str(), W_OK) != 0) return system_reason(errno);

    // A new name in the target's folder, so that the rename stays on one file
    // system; watched before it exists, so that it never outlives the process.
    // No one else may open it while the new content goes in.
    for (int attempt = 0; descriptor_ < 0; ++attempt) {
        const std::string name = temporary_name(target, attempt);
        // Watching before open leaves no moment in which the file exists unwatched.
        watch_.watch(name);
        // O_EXCL makes an existing name fail with EEXIST, which moves on to the next attempt's
        // name.
        descriptor_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor_ >= 0) {
            name_ = name;
        } else if (const int error = errno; error != EEXIST || attempt + 1 == kNameAttempts) {
            watch_.release();
            // A permission refusal lets writable_in_place offer writing the target in place
            // instead.
            not_replaceable_ = permission_refused(error);
            return "no new file can be made in the folder " + folder_of(target) + ": " + system_reason(error);
        }
    }
    return "";
}

std::string TemporaryFile::connect(std::int64_t unit) {
    if (UnitTable::instance().connect(unit, descriptor_, name_) != io_ok) return system_reason(UnitTable::last_error());
    unit_ = unit;
    return "";
}

std::string TemporaryFile::write(std::string_view bytes, WriteCall write) const {
    const int error = write_whole(descriptor_, bytes, write).error;
    return error == 0 ? "" : system_reason(error);
}

std::string TemporaryFile::replace_target() {
    if (unit_ >= 0) {
        UnitTable& units = UnitTable::instance();
        const bool flushed = units.flush(unit_) == io_ok;
        // The flush error is read before close, which could change last_error.
        const int flush_error = UnitTable::last_error();
        units.close(unit_);
        unit_ = -1;
        if (!flushed) return system_reason(flush_error);
    }
    if (const int error = take_over_access(descriptor_, target_, folder_of(target_)); error != 0) {
        not_replaceable_ = true;
        return "the file's owner, group and permissions cannot be kept: " + system_reason(error);
    }
    // The content must be on disk before the target's name points at it, or a crash could leave
    // the target empty.
    if (::fsync(descriptor_) != 0) return system_reason(errno);
    if (std::rename(name_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        not_replaceable_ = permission_refused(error);
        return system_reason(error);
    }
    name_.clear();
    watch_.release();
    return "";
}

// The content comes from descriptor_, which holds what was written or flushed through the unit.
std::string TemporaryFile::write_target_in_place() const { return copy_in_place(target_, descriptor_); }

}  // namespace imm
