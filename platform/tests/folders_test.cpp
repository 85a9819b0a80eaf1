#include "plat/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

fs::path fresh_folder(const char* name) {
    fs::path p = fs::temp_directory_path() / (std::string("quarvel-folders-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    return p;
}

}  // namespace

TEST(Folders, FollowXdgVariablesAndIgnoreRelativeOnes) {
    ::setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    ::setenv("XDG_STATE_HOME", "relative/state", 1);
    ::setenv("HOME", "/home/tester", 1);
    EXPECT_EQ(plat::config_home(), fs::path("/somewhere/config"));
    EXPECT_EQ(plat::state_home(), fs::path("/home/tester/.local/state"));
    EXPECT_EQ(plat::maker_folder(plat::config_home(), "Quarvel 6.0"), fs::path("/somewhere/config/Orvexa/Quarvel 6.0"));
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(plat::runtime_home(), fs::path("/home/tester/.local/state/Orvexa/runtime"));
}

TEST(Folders, PrivateFolderIsCreatedAndTightened) {
    const fs::path base = fresh_folder("private");
    const fs::path folder = base / "a" / "b";
    std::string error;
    ASSERT_TRUE(plat::ensure_private_folder(folder, &error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ::chmod(folder.c_str(), 0755);
    ASSERT_TRUE(plat::ensure_private_folder(folder, &error)) << error;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    fs::remove_all(base);
}

TEST(Folders, RefusesAFileOrALinkInPlaceOfTheFolder) {
    const fs::path base = fresh_folder("refuse");
    fs::create_directories(base);
    std::ofstream(base / "file") << "x";
    fs::create_directory_symlink("/", base / "link");
    std::string error;
    EXPECT_FALSE(plat::ensure_private_folder(base / "file", &error));
    EXPECT_NE(error.find("not a folder"), std::string::npos);
    EXPECT_FALSE(plat::ensure_private_folder(base / "link", &error));
    fs::remove_all(base);
}
