#pragma once

#include "logstore/resulttable.h"
#include "logstore/sourcepaths.h"
#include "logstore/threadlog.h"
#include "search/conditionpanel.h"
#include "search/searchrun.h"
#include "transfer/destination.h"
#include "transfer/filedialogstate.h"

#include <QPoint>

// The program's shared state: one of each subsystem's state, owned by the main window and
// handed to whatever needs it. Not copyable, since the condition panel points at the paths.
struct Module1 {
    Module1() = default;
    explicit Module1(const QString& today) : conditions(&sourcePaths, today) {}
    Module1(const Module1&) = delete;
    Module1& operator=(const Module1&) = delete;

    SourcePaths sourcePaths;                  // favoritePath, sourceFolder, logRoot
    ResultTable results;                      // the matches of the last search
    std::vector<search::PostHit> resultPosts; // where their popups open, after a 本文 search
    ConditionPanel conditions{&sourcePaths};  // the six conditions and their remembered values
    transfer::FileDialogState fileDialog;     // the last file chosen in either file dialog
    transfer::DestinationPaths destination;   // destListPath, destFolder, destLogRoot
    ThreadLog threadLog;                      // the thread shown in the popup
    QPoint cursorPoint;                       // the last mouse position read, screen pixels
};
