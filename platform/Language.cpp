/*
 * Keeps the installed translators in one mutex-guarded list that owns them, so switching Chinese
 * off uninstalls and deletes exactly what was installed. Switching it on loads every *_zh_CN.qm
 * file from the resource folder, plus the system's qtbase translation when one is found.
 */
#include "platform/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

#include <memory>
#include <mutex>
#include <vector>

namespace platform {
namespace {
std::mutex g_mutex;
std::vector<std::unique_ptr<QTranslator>> g_translators;
}

QString ChineseTranslationPath()
{
    return QStringLiteral(":/i18n");
}

bool SetChineseTranslator(bool chinese)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!QCoreApplication::instance())
        return false;
    if (!chinese) {
        for (auto& t : g_translators)
            QCoreApplication::removeTranslator(t.get());
        g_translators.clear();
        return true;
    }
    // Already installed: returns true without reloading, even when the earlier install found only
    // the toolkit translation.
    if (!g_translators.empty())
        return true;
    // Every area of the program brings its own compiled translation.
    const QStringList files = QDir(ChineseTranslationPath()).entryList({QStringLiteral("*_zh_CN.qm")}, QDir::Files);
    for (const QString& f : files) {
        auto t = std::make_unique<QTranslator>();
        if (t->load(ChineseTranslationPath() + QLatin1Char('/') + f)) {
            QCoreApplication::installTranslator(t.get());
            g_translators.push_back(std::move(t));
        }
    }
    // The toolkit's own texts (standard buttons), when the system has them.
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QStringLiteral("qtbase_zh_CN"), QStringLiteral("/usr/share/qt6/translations"))) {
        QCoreApplication::installTranslator(qt.get());
        g_translators.push_back(std::move(qt));
    }
    // The result depends on whether area files were found in the folder, not on whether they
    // loaded or on the toolkit translation.
    return !files.isEmpty();
}

bool IsChineseTranslatorInstalled()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return !g_translators.empty();
}

} // namespace platform
