#pragma once

#include <QStringList>

class QCoreApplication;

// Qt's own texts (file dialogs, standard buttons, edit menus) in Japanese, whatever the
// user's locale: the program speaks only Japanese.
namespace qttranslations {

// Where Qt's Japanese catalogue is looked for: a "translations" folder beside the program
// (where a packaged build ships it), then Qt's own translations folder.
QStringList folders();

// Installs qtbase_ja.qm from the first of folders that holds it, into app; returns whether
// one was installed.
bool install(QCoreApplication& app, const QStringList& folders = qttranslations::folders());

} // namespace qttranslations
