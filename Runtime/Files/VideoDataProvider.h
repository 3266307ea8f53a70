#pragma once
// The bytes of a video file, or of a range inside a larger file, served to the media loader.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

class File;

class VideoDataProvider
{
public:
    virtual ~VideoDataProvider() = default;
    // Opens path and serves size bytes from offset (size 0: up to the end of the file).
    virtual bool Open(const core::string& path, uint64_t offset, uint64_t size) = 0;
    // Reads up to count bytes at the current position; returns the bytes read.
    virtual size_t Read(size_t count, void* buffer) = 0;
    // Reads up to count bytes at position (relative to the range); the current position follows.
    virtual size_t ReadAt(uint64_t position, size_t count, void* buffer) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t GetSize() const = 0;
    virtual uint64_t GetPosition() const = 0;
};

class VideoDataFileProvider : public VideoDataProvider
{
public:
    VideoDataFileProvider();
    ~VideoDataFileProvider() override;
    VideoDataFileProvider(const VideoDataFileProvider&) = delete;
    VideoDataFileProvider& operator=(const VideoDataFileProvider&) = delete;

    bool Open(const core::string& path, uint64_t offset, uint64_t size) override;
    size_t Read(size_t count, void* buffer) override;
    size_t ReadAt(uint64_t position, size_t count, void* buffer) override;
    bool Seek(uint64_t position) override;
    uint64_t GetSize() const override { return m_Size; }
    uint64_t GetPosition() const override;

    bool IsOpen() const { return m_File != nullptr; }
    const core::string& GetPath() const { return m_Path; }

private:
    void Close();

    File* m_File;
    core::string m_Path;
    uint64_t m_Size;
    uint64_t m_Offset;
};
