#pragma once
// The program's per-user store (what the desktop platform keeps in its registry under the
// key "Ovelta"): a small profile file in the user's configuration folder, section "Ovelta".
// It holds the visual style ("ApplicationLook"); nothing in it is secret.
#include <QString>

namespace appreg {

// Default: <user config folder>/Ovelta/Ovelta.ini.
QString RegistryFile();
// Another file (tests); an empty path restores the default.
void SetRegistryFile(const QString& path);

int ReadRegistryInt(const char* value, int defaultValue);
bool WriteRegistryInt(const char* value, int number);

} // namespace appreg
