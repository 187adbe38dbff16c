#pragma once
// The pictures of the user dialogs, drawn by the program: the four user icons (537
// administrator Mr., 538 operator Mr., 539 administrator Ms., 540 operator Ms.) and the
// login banner (534).
#include <QIcon>
#include <QPixmap>
#include <QSize>

inline constexpr int IDI_ADMIN_MR = 537;
inline constexpr int IDI_OPERATOR_MR = 538;
inline constexpr int IDI_ADMIN_MS = 539;
inline constexpr int IDI_OPERATOR_MS = 540;
inline constexpr int IDB_LOGIN_BANNER = 534;

// 32 x 32; an empty icon for another number.
QIcon UserIcon(int iconId);
// The icon of a user by sex (0 Mr., 1 Ms.) and rights (0 administrator).
int UserIconId(int sex, int rights);
QPixmap LoginBanner(const QSize& size);
