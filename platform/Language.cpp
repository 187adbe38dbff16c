#include "platform/Language.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>
#include <mutex>

namespace platform {
namespace {
std::mutex g_mutex;
std::unique_ptr<QTranslator> g_translator;
std::unique_ptr<QTranslator> g_qtTranslator;
}

QString ChineseTranslationPath()
{
    return QStringLiteral(":/i18n/ovelta_zh_CN.qm");
}

bool SetChineseTranslator(bool chinese)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!QCoreApplication::instance())
        return false;
    if (!chinese) {
        if (g_translator)
            QCoreApplication::removeTranslator(g_translator.get());
        if (g_qtTranslator)
            QCoreApplication::removeTranslator(g_qtTranslator.get());
        g_translator.reset();
        g_qtTranslator.reset();
        return true;
    }
    if (g_translator)
        return true;
    auto t = std::make_unique<QTranslator>();
    if (!t->load(ChineseTranslationPath()))
        return false;
    QCoreApplication::installTranslator(t.get());
    g_translator = std::move(t);
    // The toolkit's own texts (standard buttons), when the system has them.
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QStringLiteral("qtbase_zh_CN"), QStringLiteral("/usr/share/qt6/translations"))) {
        QCoreApplication::installTranslator(qt.get());
        g_qtTranslator = std::move(qt);
    }
    return true;
}

bool IsChineseTranslatorInstalled()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_translator != nullptr;
}

} // namespace platform
