#pragma once
// A text in one face. Where the program's face lacks some of a text's
// characters, the toolkit draws those in another face and may draw the
// digits and brackets beside them in either, so one line reads in two faces
// of two widths ("メモリ: 23.5 GB" beside "Qt: 6.4.2"). The face given back
// is the base where it holds every character, else the face the toolkit
// falls back to where that face holds every character (a Japanese face has
// Latin letters and digits too), else any Japanese face that does.
#include <QFont>
#include <QString>

namespace nv::ui {

QFont MessageFace(const QFont& base, const QString& text);

} // namespace nv::ui
