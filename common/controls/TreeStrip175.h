#pragma once
// The picture strip of the project tree and the time tree (bitmaps 175 and 176): eleven
// 16-pixel pictures, drawn in code. The time tree uses 6 (timing root), 7 (a table) and
// 9 (sequence root); the project tree uses 8 and 10. A picture nobody has drawn yet is
// transparent.
#include <QIcon>
#include <QVector>

inline constexpr int TREE_STRIP_PICTURES = 11;
inline constexpr int TREE_STRIP_TIMING_ROOT = 6;
inline constexpr int TREE_STRIP_TABLE = 7;
inline constexpr int TREE_STRIP_SEQUENCE_ROOT = 9;

// hiColour: the 24-bit strip (176) instead of the 4-bit one (175); both are drawn alike.
const QVector<QIcon>& TreeStrip175(bool hiColour);
