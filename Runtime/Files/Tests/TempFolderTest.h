/*
 * Runs a test inside a uniquely named scratch directory. SetUp saves the file system's current
 * directory and fills m_Root, the helpers build paths below that root, and TearDown restores the
 * directory before deleting the tree. A derived SetUp calls this one first, since the helpers need
 * m_Root.
 */
#pragma once
// A test fixture that works in a folder of its own below the system's temporary directory, with
// the engine's file system present, and removes the folder afterwards.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Tests/FilesTestSupport.h"

class TempFolderTest : public testing::Test
{
protected:
    explicit TempFolderTest(const char* prefix) : m_Prefix(prefix) {}

    void SetUp() override
    {
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystem();
            m_CreatedFileSystem = true;
        }
        m_SavedCurrentDirectory = GetFileSystem()->GetCurrentDirectory();

        std::string pattern = (std::filesystem::temp_directory_path() / (m_Prefix + "-XXXXXX")).string();
        // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
        // once the call has succeeded.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        m_Root = pattern;
    }

    void TearDown() override
    {
        GetFileSystem()->SetCurrentDirectory(m_SavedCurrentDirectory);
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
        // A file system that existed before the test stays.
        if (m_CreatedFileSystem)
            DestroyFileSystem();
    }

    std::string P(const std::string& relative) const { return m_Root + "/" + relative; }
    void WriteText(const std::string& relative, const std::string& text) const
    {
        std::ofstream(P(relative), std::ios::binary) << text;
    }

    std::string m_Prefix;
    std::string m_Root;
    core::string m_SavedCurrentDirectory;
    bool m_CreatedFileSystem = false;
};
