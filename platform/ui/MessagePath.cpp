#include "platform/ui/MessagePath.h"

namespace nv::ui {

QString UnbrokenPath(const QString& path)
{
    constexpr QChar kWordJoiner(0x2060);  // no break here, drawn as nothing
    constexpr QChar kBreakHere(0x200B);   // a break allowed, drawn as nothing
    constexpr QChar kNoBreakSpace(0x00A0);
    QString out;
    out.reserve(path.size() * 2);
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        out += c == QLatin1Char(' ') ? kNoBreakSpace : c;
        if (i + 1 == path.size()) break;
        // Between the two halves of a character outside the basic plane
        // nothing may go.
        if (c.isHighSurrogate()) continue;
        out += c == QLatin1Char('/') ? kBreakHere : kWordJoiner;
    }
    return out;
}

} // namespace nv::ui
