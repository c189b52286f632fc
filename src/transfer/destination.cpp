/*
 * Asks for a list path until it lies outside the source folder or the user gives up, then derives
 * the folder and log root from it. The caller's destination is replaced only when the result is
 * Chosen.
 */
#include "destination.h"

#include "logstore/storepaths.h"
#include "transfertexts.h"

namespace transfer {

DestinationPaths destinationFor(const QString& listPath) {
    DestinationPaths paths;
    paths.destListPath = listPath;
    paths.destFolder = storepaths::folderPart(listPath);
    paths.destLogRoot = storepaths::logRootOf(paths.destFolder);
    return paths;
}

DestinationChoice chooseDestination(DestinationPaths& destination, FileDialogState& dialog,
                                    const QString& sourceFolder, Prompts& prompts) {
    for (;;) {
        FileDialogRequest request;
        request.title = text::saveDialogTitle;
        request.filter = text::saveDialogFilter;
        request.overwritePrompt = true;
        request.fileName = dialog.fileName;
        const std::optional<QString> chosen = prompts.saveFile(request);
        // Leaving here keeps the remembered file name as it was on this pass.
        if (!chosen || chosen->isEmpty())
            return DestinationChoice::Unchanged;
        // Stored before the folder check, so a retry starts from the refused name, which stays
        // remembered even if the user then declines.
        dialog.fileName = *chosen;

        // Letter case counts: a folder spelled differently is taken as another folder.
        if (storepaths::folderPart(*chosen) == sourceFolder) {
            if (prompts.askOkCancel(text::sameFolder))
                continue;
            return DestinationChoice::Unchanged;
        }
        destination = destinationFor(*chosen);
        return DestinationChoice::Chosen;
    }
}

} // namespace transfer
