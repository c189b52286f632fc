/*
 * Builds the shared state, the dialogs and the main window, joins them and runs the event loop.
 */
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/module1.h"
#include "ui/qtdialogs.h"
#include "ui/singleinstance.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppTitle);

    SingleInstance instance;
    if (!instance.start())
        return 0;

    Module1 module;
    QtDialogs dialogs;
    Form1 form(module, dialogs);
    // The form takes the dialogs in its constructor, so they get their parent once it exists.
    dialogs.setParent(&form);
    QObject::connect(&instance, &SingleInstance::frontRequested, &form, &Form1::comeToFront);
    form.show();
    return app.exec();
}
