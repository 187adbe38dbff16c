#pragma once
// The picture strip of the project tree and the time tree (bitmaps 175 and 176): eleven
// 16-pixel pictures, drawn in code. The time tree uses 6 (timing root), 7 (a table) and
// 9 (sequence root); the project tree and the time entry editor's tree use 8 (the project)
// and 10 (a node). The other pictures are grey folders.
#include <QIcon>
#include <QVector>

inline constexpr int TREE_STRIP_PICTURES = 11;
inline constexpr int TREE_STRIP_TIMING_ROOT = 6;
inline constexpr int TREE_STRIP_TABLE = 7;
inline constexpr int TREE_STRIP_PROJECT = 8;
inline constexpr int TREE_STRIP_SEQUENCE_ROOT = 9;
inline constexpr int TREE_STRIP_NODE = 10;

// hiColour: the 24-bit strip (176), smoothed and shaded, instead of the 4-bit one (175).
const QVector<QIcon>& TreeStrip175(bool hiColour);
