/*
 * Picks one face for a message by trying families with HoldsAll in order: first the base, then the
 * faces the toolkit's layout fell back to, then the system's Japanese families.
 */
#include "platform/ui/MessageFace.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QStringList>
#include <QTextLayout>

namespace nv::ui {

namespace {

// Whether the face drawn for font holds every character of text that shows.
bool HoldsAll(const QFont& font, const QString& text)
{
    const QRawFont face = QRawFont::fromFont(font);
    if (!face.isValid()) return false;
    for (const char32_t c : text.toUcs4())
        if (!QChar::isSpace(c) && QChar::category(c) != QChar::Other_Control && !face.supportsCharacter(c)) return false;
    return true;
}

} // namespace

QFont MessageFace(const QFont& base, const QString& text)
{
    if (HoldsAll(base, text)) return base;
    QStringList families;
    QTextLayout layout(text, base);
    // Laying the text out makes the toolkit choose its fallback faces, which the glyph runs then
    // name.
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
        if (const QString family = run.rawFont().familyName(); !families.contains(family)) families << family;
    families << QFontDatabase::families(QFontDatabase::Japanese);
    for (const QString& family : families) {
        QFont face = base;
        face.setFamilies({family});
        if (HoldsAll(face, text)) return face;
    }
    return base;
}

} // namespace nv::ui
