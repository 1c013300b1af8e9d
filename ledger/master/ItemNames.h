#pragma once
// The item-name table 品名 without its window: one line per name in table
// order, and last the line being appended. A line's edit is stored when the
// person presses Enter on it or leaves it, one statement committed at once:
// the appended line becomes a row of its own and a fresh line follows it.
#include "ledger/common/StepOutcome.h"
#include "platform/db/Database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nv {

class ItemNames {
public:
    explicit ItemNames(Database& db) : db_(db) {}

    // Reads the table; the line being appended comes last.
    StepOutcome Load();

    int LineCount() const { return int(lines_.size()); }
    // A line as typed (as stored once it is).
    const std::string& Text(int line) const { return lines_.at(size_t(line)).text; }
    // The line being appended, not yet in the table.
    bool Appending(int line) const { return line >= 0 && line < LineCount() && !lines_[size_t(line)].id; }
    void Edit(int line, const std::string& text);

    // Writes the line when it differs from the table: the name without the
    // blanks around it, an insert of a new name or an update of the line's
    // row. A blank appended line is left unstored.
    StepOutcome Store(int line);
    // Deletes the line's row from 品名; the appended line is only cleared.
    StepOutcome Delete(int line);
    // A line differs from the table.
    bool Pending() const;

private:
    struct Line {
        std::optional<int64_t> id;   // none for the line being appended
        std::string stored;          // the name as the table holds it
        std::string text;            // as typed
    };

    Database& db_;
    std::vector<Line> lines_;
};

} // namespace nv
