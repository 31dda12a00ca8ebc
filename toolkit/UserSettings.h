// UserSettings: one small file of an application's settings per user, read
// whole and replaced whole. Linux: $XDG_CONFIG_HOME/<app>/settings, else
// ~/.config/<app>/settings, the application's name in lower case; Windows:
// %APPDATA%\<App>\settings.txt.
#pragma once

#include <cstdint>

namespace usersettings {

// Reads the file into `buffer` and answers its length; -1 when there is no
// such file, it cannot be read, is no plain file, or holds more than
// `capacity` bytes (not a file we wrote). Never waits on anything but the
// disk.
int32_t read(const char* application, char* buffer, int32_t capacity);

// Replaces the file with `length` bytes of `text`, making the folders it
// needs: the bytes go to a temporary file of this process beside it, which
// then takes the file's name in one step, so that a reader, or another
// process saving at the same moment, finds the old file or a new one and
// never a part of one. False when anything fails; the file is then as it was.
bool write(const char* application, const char* text, int32_t length);

}  // namespace usersettings
