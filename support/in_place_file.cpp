#include "support/in_place_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "support/descriptor.h"
#include "support/shared_folder.h"
#include "support/system_reason.h"

namespace imm {

namespace {

// Taking room checks the file-size limit only where it makes the file longer;
// writes past the limit fail all the same, halfway through the old content.
bool past_file_size_limit(std::size_t size) {
    rlimit limit{};
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
           static_cast<rlim_t>(size) > limit.rlim_cur;
}

// The most bytes held in memory to write a file in its place: the old content,
// to put it back on failure, or the content to copy.
constexpr off_t kMostBytesHeld = off_t{256} << 20;

std::string too_many_bytes(off_t size) {
    return "the file cannot be replaced, and " + std::to_string(size) +
           " bytes are too many to hold in memory while it is written in its place";
}

// Makes room for size bytes in content, where that many may be held in memory.
bool make_room(std::string& content, off_t size) {
    if (size > kMostBytesHeld) return false;
    try {
        content.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The file's content from its start, size bytes long; "" in reason when all were read.
std::string read_content(int descriptor, off_t size, std::string& reason) {
    std::string content;
    if (!make_room(content, size)) {
        reason = too_many_bytes(size);
        return content;
    }
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t read =
            ::pread(descriptor, content.data() + done, content.size() - done, static_cast<off_t>(done));
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) {
            reason = system_reason(read < 0 ? errno : EIO);
            break;
        }
        done += static_cast<std::size_t>(read);
    }
    return content;
}

// Puts the overwritten start of the old content back and the old size. Returns
// "", or what the file holds when that failed in part.
std::string restore(int descriptor, std::string_view overwritten, off_t old_size, WriteCall write) {
    if (write_whole(descriptor, overwritten, write).error != 0) {
        return "; the file now holds only part of the new content";
    }
    if (::ftruncate(descriptor, old_size) == 0 && ::fsync(descriptor) == 0) return "";
    struct stat now{};
    const bool longer = ::fstat(descriptor, &now) == 0 && now.st_size > old_size;
    return "; the file holds its old content whole" +
           (longer ? ", followed by " + std::to_string(now.st_size - old_size) + " more bytes" : std::string());
}

}  // namespace

std::string write_in_place(const std::string& name, std::string_view bytes, WriteCall write) {
    const Descriptor file(::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    const int descriptor = file.get();
    struct stat status{};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) return system_reason(errno);
    if (!S_ISREG(status.st_mode)) return kNotRegularFile;
    if (std::string refused = shared_folder_refusal(name, status.st_uid, "file"); !refused.empty()) return refused;
    if (past_file_size_limit(bytes.size())) return system_reason(EFBIG);
    std::string reason;
    const std::string old = read_content(descriptor, status.st_size, reason);
    if (!reason.empty()) return reason;
    int error = bytes.empty() ? 0 : ::posix_fallocate(descriptor, 0, static_cast<off_t>(bytes.size()));
    if (error == EOPNOTSUPP) error = 0;
    const WholeWrite written = error == 0 ? write_whole(descriptor, bytes, write) : WholeWrite{};
    if (error == 0) error = written.error;
    // Cutting the file after the new content takes the rest of the old along.
    const bool cut = error == 0 && bytes.size() < old.size();
    if (error == 0 && ::ftruncate(descriptor, static_cast<off_t>(bytes.size())) != 0) error = errno;
    if (error == 0 && ::fsync(descriptor) != 0) error = errno;
    if (error == 0) return "";
    const std::string_view overwritten = std::string_view(old).substr(0, cut ? old.size() : written.written);
    return system_reason(error) + restore(descriptor, overwritten, status.st_size, write);
}

std::string copy_in_place(const std::string& name, int source) {
    struct stat status{};
    if (::fstat(source, &status) != 0) return system_reason(errno);
    std::string reason;
    const std::string content = read_content(source, status.st_size, reason);
    return reason.empty() ? write_in_place(name, content, ::pwrite) : reason;
}

}  // namespace imm
