#pragma once

#include <QString>

// How the regular expression engine is to run patterns on this system.
namespace platform {

// What goes before every pattern of the program's own. Qt's PCRE2 compiles patterns to machine
// code; on Windows (mingw-w64) that code crashes when it runs on a worker thread of ours, so
// there the engine interprets them ((*NO_JIT)); elsewhere nothing is added.
QString regexEngineOptions();

} // namespace platform
