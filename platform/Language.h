#pragma once
// The user interface language. English texts are the source in the code; the Chinese
// translator is installed or removed whenever the language flag is set, so that a text
// chosen afterwards follows the new language. Texts shown in one language only are
// written as plain strings and never pass through the translator.
#include <QString>

namespace platform {

// Installs (true) or removes (false) the Chinese translator of the application.
// Returns false when the translation could not be loaded.
bool SetChineseTranslator(bool chinese);
bool IsChineseTranslatorInstalled();

// The resource folder of the compiled Chinese translations (one file per area).
QString ChineseTranslationPath();

} // namespace platform
