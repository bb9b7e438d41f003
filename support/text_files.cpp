/*
 * Text-file helpers built on the shared UnitTable. writelines saves a whole text through
 * save_file. readlines copies one unit's file into another, line by line. readline returns the
 * next record that is not blank or a comment. readline_utility::readline reads one raw line, and
 * textbox_lines_from_file gathers a file's lines for the report area.
 */
#include "support/text_files.h"

#include <algorithm>

#include "support/file_save.h"
#include "support/strings.h"
#include "support/unit_files.h"
#include "support/unit_table.h"

namespace imm {

std::string writelines(std::string_view name, std::string_view text) {
    return save_file(std::string(name), std::string(trimmed(text)) + "\n");
}

std::int64_t readlines(std::int64_t& u, std::string_view input_name, std::string_view output_name) {
    auto& table = UnitTable::instance();
    // The output goes on the unit nuunit gives for u.
    const std::int64_t out = nuunit(u);
    std::int64_t status = table.open(out, output_name, OpenMode::create);
    if (status != io_ok) return status;
    // When the input cannot be opened, the output unit opened just before is closed again.
    status = table.open(u, input_name, OpenMode::existing);
    if (status != io_ok) {
        table.close(out);
        return status;
    }
    std::string line;
    std::int64_t line_status = 0;
    std::int64_t length = 0;
    for (;;) {
        readline_utility::readline(u, line, line_status, length);
        // The end of the input and a read error both stop the copy alike. So status stays io_ok
        // unless a write failed.
        if (line_status == 0) break;
        status = table.write_record(out, " " + line);
        if (status != io_ok) break;
        // Each record is flushed as it is written, so the output holds every line copied before a
        // failing write.
        table.flush(out);
        table.flush(u);
    }
    table.close(u);
    table.close(out);
    // u names the output unit even when a write failed, though both units are closed.
    u = out;
    return status;
}

std::int64_t readline(std::int64_t unit, std::string& line) {
    auto& table = UnitTable::instance();
    std::string record;
    for (;;) {
        const std::int64_t status = table.read_line(unit, record);
        if (status != io_ok) return status;
        assign_fixed(line, record);
        const auto first = line.find_first_not_of(' ');
        // A record that is all blanks, or whose first non-blank is '!', is read past.
        if (first == std::string::npos || line[first] == '!') continue;
        // Shifting out the leading blanks left-adjusts the record, and assign_fixed pads it back
        // to the line's length.
        assign_fixed(line, std::string_view(line).substr(first));
        if (const auto comment = line.find('!'); comment != std::string::npos) {
            // The comment is blanked rather than erased, so the line keeps its length.
            std::fill(line.begin() + static_cast<std::ptrdiff_t>(comment), line.end(), ' ');
        }
        if (s_len_trim(line) > 0) return io_ok;
    }
}

namespace readline_utility {

void readline(std::int64_t unit, std::string& line, std::int64_t& status, std::int64_t& length) {
    // Any status but io_ok, end of file or error, reads as 0.
    status = UnitTable::instance().read_line(unit, line) == io_ok ? 1 : 0;
    if (status == 0) line.clear();
    length = static_cast<std::int64_t>(line.size());
}

}  // namespace readline_utility

TextboxLines textbox_lines_from_file(std::string_view name) {
    auto& table = UnitTable::instance();
    TextboxLines result;
    const std::int64_t unit = nuunit(100);
    // OpenMode::create means a missing file is created, so an empty file yields no texts.
    result.status = table.open(unit, name, OpenMode::create);
    if (result.status != io_ok) return result;
    std::string line;
    for (std::int64_t number = 1; table.read_line(unit, line) == io_ok; ++number) {
        // The first line is skipped, per the header's rule.
        if (number > 1) result.texts.push_back(std::string(trimmed(line)) + "\r\n");
    }
    table.close(unit);
    return result;
}

}  // namespace imm
