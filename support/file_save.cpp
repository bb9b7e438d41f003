/*
 * Saves through a temporary file beside the link's end, which is renamed over the target. Where a
 * step fails and writable_in_place holds, the bytes are written in place instead; otherwise the
 * first failure's reason is returned.
 */
#include "support/file_save.h"

#include "support/in_place_file.h"
#include "support/link_end.h"
#include "support/temporary_file.h"

namespace imm {

std::string save_file(const std::string& name, std::string_view bytes, WriteCall write) {
    const LinkEnd target = link_end(name);
    if (!target.reason.empty()) return target.reason;
    TemporaryFile file;
    std::string reason = file.create(target.path);
    if (reason.empty()) reason = file.write(bytes, write);
    if (reason.empty()) reason = file.replace_target();
    return !reason.empty() && file.writable_in_place() ? write_in_place(target.path, bytes, write) : reason;
}

}  // namespace imm
