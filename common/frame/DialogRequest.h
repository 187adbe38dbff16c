#pragma once
// DialogRequest: the record through which an opener passes a parameter to a modal dialog
// and receives its result (an entered name, "PASSWORD=OK", ...). Each instance is static
// and lives for the whole run.
#include <QString>

struct DialogRequest {
    QString text;
    int purpose = 0;
};

// Purposes of the name entry dialog (g_nameEditRequest).
inline constexpr int NAME_EDIT_PROJECT_NODE = 155;
inline constexpr int NAME_EDIT_RESOURCE = 158;
inline constexpr int NAME_EDIT_TIME_TABLE = 185;
