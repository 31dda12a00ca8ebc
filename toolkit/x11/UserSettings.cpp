// The settings file on POSIX systems, where the X11 platform runs.
#include "toolkit/UserSettings.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder XDG's base directory rules name: a relative
// XDG_CONFIG_HOME is to be ignored, as is a HOME that names nothing.
bool configFolder(std::string& out)
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        out = xdg;
        return true;
    }
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || home[0] != '/')
        return false;
    out = home;
    out += "/.config";
    return true;
}

bool applicationFolder(const char* application, std::string& out)
{
    if (!application || !application[0] || !configFolder(out))
        return false;
    out += '/';
    for (const char* c = application; *c; ++c)
        out += (*c >= 'A' && *c <= 'Z') ? static_cast<char>(*c - 'A' + 'a') : *c;
    return true;
}

// Makes the folder and, where missing, the one above it (~/.config on a
// fresh account), private as those rules ask.
bool makeFolders(const std::string& folder)
{
    const size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string parent = folder.substr(0, slash);
        if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool writeAll(int fd, const char* text, int32_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, text, static_cast<size_t>(length));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text += written;
        length -= static_cast<int32_t>(written);
    }
    return true;
}

}  // namespace

namespace usersettings {

int32_t read(const char* application, char* buffer, int32_t capacity)
try {
    std::string path;
    if (!buffer || capacity <= 0 || !applicationFolder(application, path))
        return -1;
    path += "/settings";
    // Not blocking: a pipe put where the file should be must not hang the
    // editor; it is no plain file and is refused below.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info;
    int32_t length = -1;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= capacity) {
        length = 0;
        while (length < capacity) {
            const ssize_t got = ::read(fd, buffer + length, static_cast<size_t>(capacity - length));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                length = -1;
                break;
            }
            if (got == 0)
                break;
            length += static_cast<int32_t>(got);
        }
        // Grown since fstat past what we would have written: not ours.
        char extra;
        if (length == capacity && ::read(fd, &extra, 1) > 0)
            length = -1;
    }
    close(fd);
    return length;
} catch (...) {
    // Only the path's few bytes are allocated: without them, no file.
    return -1;
}

bool write(const char* application, const char* text, int32_t length)
try {
    std::string folder;
    if (!text || length < 0 || !applicationFolder(application, folder) || !makeFolders(folder))
        return false;
    const std::string path = folder + "/settings";
    // A name no other writer uses: another process, or another editor of this
    // one, may be saving at the same moment.
    static std::atomic<unsigned> serial{0};
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", static_cast<long>(getpid()),
                  serial.fetch_add(1));
    const std::string temporary = path + suffix;
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool done = writeAll(fd, text, length) && fsync(fd) == 0;
    done = close(fd) == 0 && done;
    done = done && rename(temporary.c_str(), path.c_str()) == 0;
    if (!done)
        unlink(temporary.c_str());
    return done;
} catch (...) {
    return false;
}

}  // namespace usersettings
