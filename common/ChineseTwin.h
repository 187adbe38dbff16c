#pragma once
// Texts shown with a Chinese twin written beside them: the twin while the program shows its
// Chinese texts (the language setting, g_chineseUi), the English text otherwise.
#include <QString>

namespace ui {

// True while the program shows its Chinese texts.
bool Chinese();
// The English text as written, or its twin.
QString ChineseTwin(const char* english, const char* chinese);
// An English text already made (translated or filled in), or the twin.
QString ChineseTwin(const QString& english, const char* chinese);
// The same on the language handed over, for rules that take it as a value.
QString ChineseTwin(bool chinese, const char* english, const char* twin);

} // namespace ui
