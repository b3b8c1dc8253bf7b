/*
 * A GoogleTest fixture: SetUp makes the folder, path and names work inside it, and the static
 * helpers take whole paths, such as path returns.
 */
#pragma once
// A new empty folder for one test, removed with everything in it afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

class scratch_folder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so pattern holds the real name only after the
        // call.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "minipath-tools-test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        // With an error code remove_all reports failure here instead of throwing, so a failed
        // removal does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    // The names in the folder, hidden ones too.
    std::set<std::string> names() const {
        // Subfolders are listed by name but not entered.
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            found.insert(entry.path().filename().string());
        return found;
    }

    // A file that cannot be opened reads as empty.
    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    static void write_file(const std::string& file, const std::string& text) {
        // Replaces any earlier contents; the temporary stream closes as the statement ends, so the
        // text can be read back at once.
        std::ofstream(file, std::ios::binary) << text;
    }

    std::filesystem::path folder;
};
