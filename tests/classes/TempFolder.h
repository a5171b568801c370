#pragma once
// A fixture for tests that touch files: each test runs in its own new temporary folder,
// made the working folder, and the old working folder comes back afterwards.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[PATH_MAX];
        ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
        oldCwd_ = buf;
        std::string tmpl = (std::filesystem::temp_directory_path() / "zvclassesXXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(::chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(::chdir(oldCwd_.c_str()), 0);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Native paths below the temporary folder.
    std::string Native(const std::string& name) const { return dir_ + "/" + name; }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(Native(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream out(Native(name), std::ios::binary);
        out << bytes;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Native(name)); }
    // Names of the entries of the temporary folder.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
    std::string oldCwd_;
};
