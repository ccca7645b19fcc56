#pragma once
// A folder of the running test's own, below the build's temporary folder. ctest runs every test case as a
// process of its own, several at once, so a file path shared by two cases is a race: each case writes only
// into its own folder.

#include <gtest/gtest.h>

#include <filesystem>

namespace testsupport {

// SKIMMER_TEST_TMP/<suite>/<test>, emptied and created.
inline std::filesystem::path OwnTestFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path folder =
        std::filesystem::path(SKIMMER_TEST_TMP) / info->test_suite_name() / info->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace testsupport
