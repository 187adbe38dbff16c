#pragma once
// DialogRequest: the record through which an opener passes a parameter to a modal dialog
// and receives its result (an entered name, "PASSWORD=OK", ...). Each instance is static
// and lives for the whole run.
#include <QString>

struct DialogRequest {
    QString text;
    int purpose = 0;
};
