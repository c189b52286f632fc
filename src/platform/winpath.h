#pragma once

#include <QString>

#include <string>

// For the Windows implementations only: the wide-character form of a path for the file calls.
namespace platform {

// The absolute, extended ("\\?\") form of a path, as a null-terminated wide string.
std::wstring widePath(const QString& path);

} // namespace platform
