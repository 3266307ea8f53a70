/*
 * Gives the file tests a common fixture, plus helpers that convert strings and reach the disk
 * through the standard library alone, so results are checked independently of the file system
 * under test. SetUp insists that no file system exists yet, then creates one and a folder; tests
 * build their paths below it with Path(). TearDown destroys the file system before it removes the
 * folder.
 */
#pragma once
// Shared by the file-system tests: a fresh file system for each test and a folder of its own
// below the system's temporary directory, removed afterwards.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <stdlib.h>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Files/FileSystem.h"

inline core::string CS(const std::string& s)
{
    return core::string(s.data(), s.size());
}

inline std::string S(const core::string& s)
{
    return std::string(s.data(), s.size());
}

inline void WriteDiskFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadDiskFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Bytes that compress somewhat (runs and a counter), deterministic.
inline std::string PatternBytes(size_t size, uint32_t seed = 1)
{
    std::string bytes(size, 0);
    uint32_t state = seed;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1103515245u + 12345u;
        // Runs of seven: bytes 0 to 6 are one letter, 7 to 20 come from the generator, 21 to 27
        // are a letter again.
        bytes[i] = (i / 7) % 3 == 0 ? static_cast<char>('a' + (i / 64) % 26) : static_cast<char>(state >> 24);
    }
    return bytes;
}

class FilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetFileSystem(), nullptr);
        CreateFileSystem();
        std::string pattern = (std::filesystem::temp_directory_path() / "vexra-files-tests-XXXXXX").string();
        // mkdtemp replaces the Xs in place, so pattern holds the real folder name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        m_Root = pattern;
    }
    void TearDown() override
    {
        DestroyFileSystem();
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }
    std::string Path(const std::string& name) const { return m_Root + "/" + name; }

    std::string m_Root;
};
