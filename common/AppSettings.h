#pragma once
// The program's settings in one place: the program-folder paths, the reads and writes of
// "softset.ini" and of the two catalogue files (with their in-memory caches), and the values
// the device link takes from the settings (reply time-out, language). Keys and defaults are
// in common/Settings.h.
//
// The g_ names below are the storage itself; the application object names the same values
// (theApp.basePath, theApp.deviceTypeCache, ...).
#include "common/CfgData.h"
#include "common/Settings.h"

#include <QString>

#include <atomic>
#include <string>

// The program folder with its closing '/', and the three files in it.
extern QString g_basePath;
extern QString g_softsetPath;
extern QString g_deviceTypePath;
extern QString g_resourceEventPath;
// 1 when the user interface is Chinese (LANGUAGE=1).
extern std::atomic<int> g_chineseUi;
// The reply time-out in ms (COMTIMEOUT, taken only in COMTIMEOUT_MIN..COMTIMEOUT_MAX).
extern std::atomic<int> g_comTimeout;

namespace settings {

// The caches of the two catalogue files, filled once by the start-up's loader.
struct CatalogueCaches {
    CCfgData deviceType;
    CCfgData events;
    std::atomic<int> deviceTypeLoaded{0};
    std::atomic<int> eventsLoaded{0};
    // Set when a catalogue file exists but could not be read by the loader (1 the device
    // types, 2 the events).
    std::atomic<int> loadFailed{0};
};
CatalogueCaches& Catalogues();

// Sets the program folder (the current directory, "./" when it has no usable name) and the
// three paths from it; the event catalogue is the English one until ChooseEventCatalogue.
void SetProgramFolder(const QString& currentDirectory);
// The event catalogue of the language: ResourceEvent.ini for Chinese, else
// ResourceEvent-En.ini.
void ChooseEventCatalogue(bool chinese);

// Reads LANGUAGE and COMTIMEOUT of softset.ini into g_chineseUi and g_comTimeout (the
// time-out falls back to its default first) and switches the translator to the language.
void LoadSettings();

// The reply time-out T in ms (g_comTimeout as it stands now), and 2 T, the wait of a step
// with two replies: the waits of the device windows and their workers.
int ReplyTimeout();
int TwoReplyTimeouts();

// True for the paths of the two catalogues (compared as texts).
bool IsCataloguePath(const QString& path);

// Settings and catalogue reads. out receives the text (the default when not found) cut to
// at most size - 1 bytes of the file, never inside a character; catalogue texts are
// converted from code page 936, defaults and softset.ini are UTF-8. Returns the number of
// the value's bytes taken (its length in the file when it fits); a missing key gives 0 from
// a loaded catalogue cache and the default's length from a file.
int ReadIniString(const char* section, const char* key, const char* def, QString& out, int size,
                  const QString& path);
// Byte form: the text as UTF-8 into buffer.
int ReadIniString(const char* section, const char* key, const char* def, char* buffer, int size,
                  const QString& path);
// A null value removes the key, a null key the whole section.
void WriteIniString(const char* section, const char* key, const char* value, const QString& path);
void WriteIniString(const char* section, const char* key, const QString& value, const QString& path);

// Shorthands for section SOFTWARE of softset.ini: without def, the key's general default.
QString ReadSetting(const char* key, const char* def = nullptr);
// The decimal value of the setting (DecimalValue's rules).
int ReadSettingInt(const char* key, int def);
void WriteSetting(const char* key, const char* value);

// The device link's reads of section SOFTWARE (the ports, the network keys and the broadcast
// options): the text as the general read gives it (at most 255 bytes, UTF-8), and its number
// as the C library's atoi reads it (leading blanks, a sign, digits; no digits give 0).
std::string ReadLinkSetting(const char* key, const char* def);
int ReadLinkSettingNumber(const char* key, const char* def);

// For tests: saves every value of the unit (paths, language, time-out, caches) when made
// and puts them all back when it goes.
class ScopedSettingsReset {
public:
    ScopedSettingsReset();
    ~ScopedSettingsReset();
    ScopedSettingsReset(const ScopedSettingsReset&) = delete;
    ScopedSettingsReset& operator=(const ScopedSettingsReset&) = delete;

    // Empties both caches and marks them not loaded, as a fresh start finds them.
    static void ClearCatalogues();

private:
    QString basePath_, softsetPath_, deviceTypePath_, resourceEventPath_;
    int chineseUi_ = 0;
    int comTimeout_ = 0;
    CCfgData deviceType_, events_;
    int deviceTypeLoaded_ = 0, eventsLoaded_ = 0, loadFailed_ = 0;
};

} // namespace settings
