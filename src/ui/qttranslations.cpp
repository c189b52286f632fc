/*
 * Loads Qt's Japanese base catalogue from the first folder where both loading and installing it
 * succeed.
 */
#include "qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace qttranslations {

QStringList folders() {
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

bool install(QCoreApplication& app, const QStringList& folders) {
    for (const QString& folder : folders) {
        auto* translator = new QTranslator(&app);
        if (translator->load(QStringLiteral("qtbase_ja"), folder) &&
            QCoreApplication::installTranslator(translator))
            return true;
        // The application is the translator's parent, so one that failed would otherwise stay in
        // memory until the application is destroyed.
        delete translator;
    }
    return false;
}

} // namespace qttranslations
