#include "useridentity.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <sddl.h>

#include <vector>

namespace platform {

QString userIdentity() {
    // The user's security identifier: unlike the user name it cannot be set by the
    // environment, and it is the same in every session of the user.
    HANDLE token = nullptr;
    QString sid;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<char> buffer(size);
        if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
            LPWSTR text = nullptr;
            if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid,
                                       &text)) {
                sid = QString::fromWCharArray(text);
                LocalFree(text);
            }
        }
        CloseHandle(token);
    }
    if (!sid.isEmpty())
        return sid;
    wchar_t name[256];
    DWORD length = 256;
    return GetUserNameW(name, &length) ? QString::fromWCharArray(name) : QStringLiteral("user");
}

} // namespace platform
