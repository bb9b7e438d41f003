/*
 * Writes a buffer whole through the given write call, at an offset equal to the bytes already
 * written. This way each retry after a short write carries on where the last one stopped, and the
 * file's own position plays no part.
 */
#include "support/whole_write.h"

#include <cerrno>

namespace imm {

WholeWrite write_whole(int descriptor, std::string_view bytes, WriteCall write) {
    WholeWrite done;
    while (done.written < bytes.size()) {
        const ssize_t written = write(descriptor, bytes.data() + done.written, bytes.size() - done.written,
                                      static_cast<off_t>(done.written));
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes sets no errno, so it is reported as EIO rather than retried
        // forever.
        if (written <= 0) {
            done.error = written < 0 ? errno : EIO;
            break;
        }
        done.written += static_cast<std::size_t>(written);
    }
    return done;
}

}  // namespace imm
