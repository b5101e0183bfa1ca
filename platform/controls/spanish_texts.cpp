/*
 * Loads the toolkit's Spanish translation from a folder, logging the missing file's path on
 * failure, and installs it once on the running application.
 */
#include "platform/controls/spanish_texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace controls {

bool loadSpanishTexts(QTranslator &translator, const QString &folder)
{
    if (translator.load(QStringLiteral("qtbase_es"), folder))
        return true;
    qWarning().noquote() << "Cannot load the toolkit's Spanish texts from"
                         << QDir(folder).filePath(QStringLiteral("qtbase_es.qm"))
                         << "- its menus, standard buttons and dialogs show in English";
    return false;
}

bool installSpanishTexts()
{
    static bool installed = false;
    // Without an application nothing is installed and false is returned, so a later call can still
    // install it.
    if (installed || !QCoreApplication::instance())
        return installed;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!loadSpanishTexts(*translator, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // It was never installed, so it is freed here rather than left to the application.
        delete translator;
        return false;
    }
    installed = QCoreApplication::installTranslator(translator);
    return installed;
}

} // namespace controls
