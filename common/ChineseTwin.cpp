/*
 * Chooses between an English text and its UTF-8 Chinese twin, reading g_chineseUi on every call so
 * that a later LoadSettings takes effect at once.
 */
#include "common/ChineseTwin.h"

#include "common/AppSettings.h"

namespace ui {

bool Chinese()
{
    return g_chineseUi.load() != 0;
}

QString ChineseTwin(const char* english, const char* chinese)
{
    return ChineseTwin(Chinese(), english, chinese);
}

QString ChineseTwin(const QString& english, const char* chinese)
{
    return Chinese() ? QString::fromUtf8(chinese) : english;
}

QString ChineseTwin(bool chinese, const char* english, const char* twin)
{
    return chinese ? QString::fromUtf8(twin) : QString::fromUtf8(english);
}

} // namespace ui
