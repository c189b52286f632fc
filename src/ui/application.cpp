/*
 * Brings the program up in a fixed order: the single-instance check, then icons, translations and
 * font, then the main window and the event loop. A start that fails the check returns 0 before any
 * window is made.
 */
#include "application.h"

#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/module1.h"
#include "ui/qtprompts.h"
#include "ui/qttranslations.h"
#include "ui/singleinstance.h"
#include "ui/uifont.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

// Resources compiled into a static library are registered by hand, outside any namespace.
static void registerIcons() {
    Q_INIT_RESOURCE(icons);
}

void prepareJapaneseDesktop(QApplication& app) {
    // The icon paths below lead into these resources.
    registerIcons();
    qttranslations::install(app);
    uifont::apply();
    QIcon icon;
    for (const int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/stowlet/stowlet-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}

int runStowlet(QApplication& app, const std::function<void(Form1&)>& shown) {
    QApplication::setApplicationName(AppTitle);

    SingleInstance instance;
    if (!instance.start())
        return 0;

    prepareJapaneseDesktop(app);
    Module1 module;
    QtPrompts prompts;
    Form1 form(module, prompts);
    prompts.setParent(&form);
    prompts.setInputOwner(form.form2());
    QObject::connect(&instance, &SingleInstance::frontRequested, &form, &Form1::comeToFront);
    form.show();
    // A zero timer fires only once app.exec() is running, which returns before the captured
    // references go out of scope.
    if (shown)
        QTimer::singleShot(0, &form, [&form, &shown] { shown(form); });
    return app.exec();
}
