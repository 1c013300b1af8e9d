#pragma once
// A path as a message shows it: a message box wraps its text wherever a
// line may break, and Japanese text may break between any two letters, so a
// name in a path would be cut in two ("補助簿補 / 足説明.htm"), or after a
// space inside it. The path given back breaks only after a "/", and reads
// the same.
#include <QString>

namespace nv::ui {

QString UnbrokenPath(const QString& path);

} // namespace nv::ui
