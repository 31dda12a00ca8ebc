// The settings file on Windows, in the user's roaming application data.
#include "toolkit/UserSettings.h"

#include <atomic>
#include <cwchar>
#include <string>

#include <windows.h>
#include <shlobj.h>

namespace {

// %APPDATA% as the process has it (a test or a portable set-up may point it
// elsewhere), else the shell's own answer for the same folder.
bool dataFolder(std::wstring& out)
{
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", buffer, MAX_PATH + 1);
    if (length > 0 && length <= MAX_PATH) {
        out.assign(buffer, length);
        return true;
    }
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK)
        return false;
    out = buffer;
    return !out.empty();
}

bool applicationFolder(const char* application, std::wstring& out)
{
    if (!application || !application[0] || !dataFolder(out))
        return false;
    out += L'\\';
    for (const char* c = application; *c; ++c)
        out += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return true;
}

bool makeFolder(const std::wstring& folder)
{
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

namespace usersettings {

int32_t read(const char* application, char* buffer, int32_t capacity)
try {
    std::wstring path;
    if (!buffer || capacity <= 0 || !applicationFolder(application, path))
        return -1;
    path += L"\\settings.txt";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    int32_t length = -1;
    LARGE_INTEGER size;
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) &&
        size.QuadPart <= capacity) {
        DWORD got = 0;
        if (ReadFile(file, buffer, static_cast<DWORD>(capacity), &got, nullptr))
            length = static_cast<int32_t>(got);
    }
    CloseHandle(file);
    return length;
} catch (...) {
    // Only the path's few bytes are allocated: without them, no file.
    return -1;
}

bool write(const char* application, const char* text, int32_t length)
try {
    std::wstring folder;
    if (!text || length < 0 || !applicationFolder(application, folder) || !makeFolder(folder))
        return false;
    const std::wstring path = folder + L"\\settings.txt";
    // A name no other writer uses: another process, or another editor of this
    // one, may be saving at the same moment.
    static std::atomic<unsigned> serial{0};
    wchar_t suffix[64];
    std::swprintf(suffix, 64, L".%lu.%u.tmp", static_cast<unsigned long>(GetCurrentProcessId()),
                  serial.fetch_add(1));
    const std::wstring temporary = path + suffix;
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool done = WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr) &&
                written == static_cast<DWORD>(length) && FlushFileBuffers(file);
    done = CloseHandle(file) && done;
    // Replacing in one step: a reader opens the old file or the new one.
    done = done && MoveFileExW(temporary.c_str(), path.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!done)
        DeleteFileW(temporary.c_str());
    return done;
} catch (...) {
    return false;
}

}  // namespace usersettings
