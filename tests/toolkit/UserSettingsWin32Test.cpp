// The settings file on Windows: under %APPDATA%, replaced whole, and a folder
// in its way costs a missing file rather than a failure reported as success.
#include "toolkit/UserSettings.h"

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace {

// Points APPDATA at a fresh folder under the temp path for each test and restores the old value
// afterwards, so settings are read and written only there.
class UserSettingsWin32Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        // The process id keeps the folders of runs in parallel apart.
        root = std::wstring(temp) + L"gyre-settings-" + std::to_wstring(GetCurrentProcessId());
        // A folder left by an earlier run with the same id is accepted.
        ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
        wchar_t old[MAX_PATH + 1];
        const DWORD length = GetEnvironmentVariableW(L"APPDATA", old, MAX_PATH + 1);
        // A length from 1 to MAX_PATH means the value fitted in the buffer; 0 means there was no
        // such variable.
        hadOld = length > 0 && length <= MAX_PATH;
        if (hadOld)
            oldValue.assign(old, length);
        SetEnvironmentVariableW(L"APPDATA", root.c_str());
    }
    void TearDown() override
    {
        // A null value removes the variable when there was none before.
        SetEnvironmentVariableW(L"APPDATA", hadOld ? oldValue.c_str() : nullptr);
        // Demo may be a folder holding settings.txt or a file blocking its place; the file is
        // deleted first so the folder is empty, and either DeleteFileW or RemoveDirectoryW removes
        // Demo, whichever it is.
        DeleteFileW((root + L"\\Demo\\settings.txt").c_str());
        DeleteFileW((root + L"\\Demo").c_str());
        RemoveDirectoryW((root + L"\\Demo").c_str());
        RemoveDirectoryW(root.c_str());
    }
    std::string readBack()
    {
        char buffer[64];
        const int32_t length = usersettings::read("Demo", buffer, sizeof buffer);
        // A negative length from read means there is no file.
        return length < 0 ? "<none>" : std::string(buffer, static_cast<size_t>(length));
    }
    int filesInFolder()
    {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((root + L"\\Demo\\*").c_str(), &found);
        int count = 0;
        if (search == INVALID_HANDLE_VALUE)
            return 0;
        do {
            // Only files are counted, so "." and ".." and any subfolder are skipped.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                ++count;
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return count;
    }

    std::wstring root;
    bool hadOld = false;
    std::wstring oldValue;
};

TEST_F(UserSettingsWin32Test, WritesAndReplacesTheFileUnderAppData)
{
    EXPECT_EQ(readBack(), "<none>");
    ASSERT_TRUE(usersettings::write("Demo", "scale=200\n", 10));
    EXPECT_EQ(readBack(), "scale=200\n");
    ASSERT_TRUE(usersettings::write("Demo", "scale=auto\n", 11));
    EXPECT_EQ(readBack(), "scale=auto\n");
    EXPECT_EQ(filesInFolder(), 1);   // no temporary file left beside it
}

TEST_F(UserSettingsWin32Test, AFileInTheFoldersPlaceFailsTheWrite)
{
    // A plain file named Demo takes the place where the settings folder must be created.
    HANDLE blocker = CreateFileW((root + L"\\Demo").c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(blocker, INVALID_HANDLE_VALUE);
    CloseHandle(blocker);
    EXPECT_FALSE(usersettings::write("Demo", "scale=200\n", 10));
    EXPECT_EQ(readBack(), "<none>");
}

}  // namespace
