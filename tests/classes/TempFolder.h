#pragma once
// A fixture for tests that touch files: each test runs in its own new temporary folder,
// made the working folder, and the old working folder comes back afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

class TempFolderTest : public ::testing::Test {
protected:
    // Native paths below the temporary folder.
    std::string Native(const std::string& name) const { return folder_.File(name); }
    std::string ReadFile(const std::string& name) const { return folder_.Read(name); }
    void WriteFile(const std::string& name, const std::string& bytes) const { folder_.Write(name, bytes); }
    bool Exists(const std::string& name) const { return folder_.Exists(name); }
    // Names of the entries of the temporary folder.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder_.Path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    zvtest::TTempProgramFolder folder_;
};
