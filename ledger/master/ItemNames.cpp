/*
 * Holds the item-name table as a list of lines, without widgets: each line has its row id (none
 * for the blank line kept at the end), the text being edited and the text last stored. Load reads
 * the table in rowid order, Edit changes a line's text only, and Store writes one line by
 * inserting, updating or refusing it; Delete removes a stored line from the table. Each step
 * returns a StepOutcome, not a message box, so its caller decides how to show a refusal or
 * failure, and Pending reports text not yet stored.
 */
#include "ledger/master/ItemNames.h"

#include "engine/core/EngineLog.h"
#include "ledger/common/CompanySettings.h"
#include "ledger/common/ShownFailure.h"
#include "platform/core/Cp932.h"
#include "platform/core/Failure.h"

namespace nv {

namespace {

constexpr size_t kItemNameWidth = 50;
constexpr const char* kFailed = "ｴﾗｰが発生しました:";

// Bytes of the UTF-8 character that starts at pos.
size_t CharLength(const std::string& s, size_t pos)
{
    const auto b = static_cast<unsigned char>(s[pos]);
    // The length comes from the lead byte: 0xE3, the first byte of あ, gives 3.
    const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // Clamped so a sequence cut short at the end never reads past the string.
    return std::min(n, s.size() - pos);
}

// A blank as people type them: the ASCII controls of white space and
// Unicode's space, line and paragraph separators (the full-width space too).
bool IsBlank(std::string_view c)
{
    static constexpr std::string_view kBlanks[] = {
        " ", "\t", "\n", "\v", "\f", "\r", "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002",
        "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029",
        "\u202F", "\u205F", "\u3000"};
    for (std::string_view b : kBlanks)
        if (c == b) return true;
    return false;
}

std::string Trimmed(const std::string& text)
{
    std::vector<std::pair<size_t, size_t>> chars;   // start, length
    // Splits the text into whole characters, so a multibyte blank such as the full-width space can
    // be matched at either end.
    for (size_t pos = 0; pos < text.size(); pos += chars.back().second) chars.emplace_back(pos, CharLength(text, pos));
    size_t first = 0, last = chars.size();
    auto blank = [&](size_t i) { return IsBlank(std::string_view(text).substr(chars[i].first, chars[i].second)); };
    while (first < last && blank(first)) ++first;
    while (last > first && blank(last - 1)) --last;
    // Text made only of blanks trims to empty; a full-width space followed by ネジ and a space trims
    // to ネジ.
    if (first == last) return {};
    return text.substr(chars[first].first, chars[last - 1].first + chars[last - 1].second - chars[first].first);
}

// A name fit to store, or the reason it is not.
std::optional<std::string> RefuseName(const std::string& name)
{
    for (size_t pos = 0, n; pos < name.size(); pos += n) {
        n = CharLength(name, pos);
        // Each character is converted to CP932 by itself, and the first that fails is named in the
        // reason.
        if (!Utf8ToCp932(std::string_view(name).substr(pos, n))) return "品名に使えない文字があります: " + name.substr(pos, n);
    }
    if (Utf8CharCount(name) > kItemNameWidth)
        return "品名は" + std::to_string(kItemNameWidth) + "文字以内で入力してください。";
    return std::nullopt;
}

} // namespace

StepOutcome ItemNames::Load()
{
    std::vector<Line> lines;
    try {
        // Lines are gathered in a local list and swapped in only when every row has read, so a
        // failed load keeps the lines held before.
        for (const auto& row : db_.Query("SELECT _rowid_, \"品名\" FROM \"品名\" ORDER BY _rowid_")) {
            const auto* text = std::get_if<std::string>(&row[1]);
            const std::string name = text ? *text : std::string();
            lines.push_back({std::get<int64_t>(row[0]), name, name});
        }
    } catch (const Failure& e) {
        return StepOutcome::Failed(kFailed + ShownFailure("ItemName", e), LogText(e));
    }
    // The blank line with no id, where a new name is added.
    lines.emplace_back();
    lines_ = std::move(lines);
    return StepOutcome::Done();
}

void ItemNames::Edit(int line, const std::string& text)
{
    // Out-of-range lines are ignored, and nothing is stored until Store.
    if (line >= 0 && line < LineCount()) lines_[size_t(line)].text = text;
}

StepOutcome ItemNames::Store(int line)
{
    if (line < 0 || line >= LineCount()) return StepOutcome::Done();
    Line& l = lines_[size_t(line)];
    const std::string name = Trimmed(l.text);
    const bool appending = !l.id;
    // Nothing to write for an empty blank line or an unchanged name, so storing the same line
    // twice costs no write.
    if (appending ? name.empty() : name == l.stored) return StepOutcome::Done();
    if (auto refused = RefuseName(name)) return StepOutcome::Refused(*refused);
    // Clearing a stored name is refused; deletion goes through Delete.
    if (!appending && name.empty()) return StepOutcome::Refused("品名を入力してください。削除は削除ボタンで行います。");
    try {
        if (appending) {
            db_.Execute("INSERT INTO \"品名\" (\"品名\") VALUES (?)", {name});
            l.id = db_.LastInsertRowId();
        } else {
            db_.Execute("UPDATE \"品名\" SET \"品名\" = ? WHERE _rowid_ = ?", {name, *l.id});
        }
    } catch (const Failure& e) {
        return StepOutcome::Failed(kFailed + ShownFailure("ItemName", e) + "\nﾚｺｰﾄﾞ: " + name, LogText(e));
    }
    // Both texts become the trimmed name, so the line is no longer pending.
    l.stored = l.text = name;
    // The stored line was the blank one, so a new blank line is added to keep one at the end.
    if (appending) lines_.emplace_back();
    return StepOutcome::Done();
}

StepOutcome ItemNames::Delete(int line)
{
    if (line < 0 || line >= LineCount()) return StepOutcome::Done();
    if (!lines_[size_t(line)].id) {
        // The blank line has no row to delete; clearing its text is all there is.
        lines_[size_t(line)].text.clear();
        return StepOutcome::Done();
    }
    try {
        db_.Execute("DELETE FROM \"品名\" WHERE _rowid_ = ?", {*lines_[size_t(line)].id});
    } catch (const Failure& e) {
        return StepOutcome::Failed(kFailed + ShownFailure("ItemName", e), LogText(e));
    }
    // Removed from the list only after the table delete succeeded.
    lines_.erase(lines_.begin() + line);
    return StepOutcome::Done();
}

bool ItemNames::Pending() const
{
    for (const Line& l : lines_) {
        const std::string name = Trimmed(l.text);
        // A stored line counts when its trimmed text differs from the stored one; the blank line
        // counts when it holds any text.
        if (l.id ? name != l.stored : !name.empty()) return true;
    }
    return false;
}

} // namespace nv
