// The settings file on POSIX: where it lives, that it is replaced whole, and
// that whatever is found there (nothing, a folder, a pipe, a huge file, no
// way to write) costs a missing file and never a hang or a half-written one.
#include "toolkit/UserSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class UserSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/gyre-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadOld = old != nullptr;
        if (hadOld)
            oldValue = old;
        oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    }
    void TearDown() override
    {
        if (hadOld)
            setenv("XDG_CONFIG_HOME", oldValue.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", oldHome.c_str(), 1);
        std::system(("rm -rf '" + root + "'").c_str());
    }
    std::string file() const { return root + "/config/demo/settings"; }
    std::string readBack()
    {
        char buffer[64];
        const int32_t length = usersettings::read("Demo", buffer, sizeof buffer);
        return length < 0 ? "<none>" : std::string(buffer, static_cast<size_t>(length));
    }

    std::string root;
    bool hadOld = false;
    std::string oldValue;
    std::string oldHome;
};

TEST_F(UserSettingsTest, WritesAndReadsTheFileUnderXdgConfigHome)
{
    EXPECT_EQ(readBack(), "<none>");
    // The config folder itself does not exist yet: a fresh account.
    ASSERT_TRUE(usersettings::write("Demo", "scale=200\n", 10));
    EXPECT_EQ(readBack(), "scale=200\n");
    std::ifstream in(file());
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "scale=200");
    ASSERT_TRUE(usersettings::write("Demo", "scale=auto\n", 11));
    EXPECT_EQ(readBack(), "scale=auto\n");
    // No temporary file is left beside it.
    EXPECT_EQ(std::system(("test $(ls -A '" + root + "/config/demo' | wc -l) = 1").c_str()), 0);
}

TEST_F(UserSettingsTest, ARelativeXdgConfigHomeIsIgnored)
{
    setenv("XDG_CONFIG_HOME", "relative/place", 1);
    setenv("HOME", root.c_str(), 1);
    ASSERT_TRUE(usersettings::write("Demo", "scale=150\n", 10));
    EXPECT_EQ(readBack(), "scale=150\n");
    EXPECT_EQ(access((root + "/.config/demo/settings").c_str(), F_OK), 0);
}

TEST_F(UserSettingsTest, WhatIsFoundThereCostsAMissingFile)
{
    const std::string folder = root + "/config/demo";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);

    // A folder where the file should be.
    ASSERT_EQ(mkdir(file().c_str(), 0700), 0);
    EXPECT_EQ(readBack(), "<none>");
    EXPECT_FALSE(usersettings::write("Demo", "scale=200\n", 10));
    rmdir(file().c_str());

    // A pipe: opened without waiting for a writer, and refused.
    ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
    EXPECT_EQ(readBack(), "<none>");
    unlink(file().c_str());

    // More than the caller can take: not a file we wrote.
    std::ofstream(file()) << std::string(1000, 'x');
    EXPECT_EQ(readBack(), "<none>");

    // The folder is a file: nothing can be written, and the write says so.
    std::system(("rm -rf '" + folder + "'").c_str());
    std::ofstream(folder) << "in the way";
    EXPECT_FALSE(usersettings::write("Demo", "scale=200\n", 10));
    EXPECT_EQ(readBack(), "<none>");
}

// Two processes save at once, over and over, while this one reads: every
// read finds one of the two texts whole.
TEST_F(UserSettingsTest, TwoProcessesSavingAtOnceLeaveAWholeFile)
{
    ASSERT_TRUE(usersettings::write("Demo", "scale=100\n", 10));
    pid_t writers[2];
    const char* texts[2] = {"scale=125\n", "scale=300\n"};
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            for (int i = 0; i < 300; ++i) {
                if (!usersettings::write("Demo", texts[w], 10))
                    _exit(1);
            }
            _exit(0);
        }
    }
    int reads = 0;
    int running = 2;
    while (running > 0) {
        const std::string text = readBack();
        EXPECT_TRUE(text == "scale=100\n" || text == texts[0] || text == texts[1]) << text;
        ++reads;
        for (pid_t& writer : writers) {
            int status = 0;
            if (writer > 0 && waitpid(writer, &status, WNOHANG) == writer) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                writer = 0;
                --running;
            }
        }
    }
    EXPECT_GT(reads, 0);
    const std::string last = readBack();
    EXPECT_TRUE(last == texts[0] || last == texts[1]) << last;
}

}  // namespace
