#pragma once
// Small icons of the five view frames by their icon numbers: 595 device list, 427 project
// view, 432 timing calendar, 597 time list, 598 sequence view.
#include <QIcon>

inline constexpr int IDI_DEVICE_LIST_FRAME = 595;
inline constexpr int IDI_PROJECT_FRAME = 427;
inline constexpr int IDI_TIME_CONTROL_FRAME = 432;
inline constexpr int IDI_TIME_LIST_FRAME = 597;
inline constexpr int IDI_SEQUENCE_FRAME = 598;

QIcon ViewFrameIcon(int iconId);
