// A FIFO where the preference file belongs: the store must not wait on it. Opened in a child
// process under an alarm, so a store that blocks fails the test instead of hanging it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/prefs/SqlitePreferenceStore.h"

TEST(SqlitePreferenceStoreFifo, IsRefusedWithoutWaitingAndLeftAlone) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("tillbrook-prefs-fifo-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path fifo = dir / platform::SqlitePreferenceStore::kFileName;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        platform::SqlitePreferenceStore store(dir);
        ::_exit(store.IsOpen() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the store blocked on the FIFO";
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "the store opened the FIFO";
    EXPECT_TRUE(fs::is_fifo(fifo));
    fs::remove_all(dir);
}
