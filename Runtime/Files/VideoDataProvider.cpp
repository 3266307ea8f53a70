/*
 * Serves a window of an open file as if it were a file of its own. Open stores the window's start
 * and size; ReadAt and Seek add that start to the caller's position, and GetPosition subtracts it
 * again. The position itself lives in the File object, so Read, ReadAt and Seek all move the same
 * one.
 */
#include "Runtime/Files/VideoDataProvider.h"

#include <algorithm>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileUtilities.h"

VideoDataFileProvider::VideoDataFileProvider() : m_File(nullptr), m_Path(MemLabel::Video), m_Size(0), m_Offset(0) {}

VideoDataFileProvider::~VideoDataFileProvider() { Close(); }

void VideoDataFileProvider::Close()
{
    if (m_File == nullptr)
        return;
    m_File->Close();
    VEXRA_DELETE(m_File, MemLabel::Video);
    m_File = nullptr;
}

bool VideoDataFileProvider::Open(const core::string& path, uint64_t offset, uint64_t size)
{
    Close();
    m_Size = 0;
    File* file = VEXRA_NEW(File, MemLabel::Video)();
    const core::string resolved = ResolvePathName(path);
    if (!file->Open(resolved, FileOpenMode::Read, 0))
    {
        VEXRA_DELETE(file, MemLabel::Video);
        return false;
    }
    const uint64_t length = file->GetFileLength();
    m_File = file;
    // A range past the end of the file serves nothing.
    m_Size = size != 0 ? size : (length > offset ? length - offset : 0);
    m_Offset = offset;
    m_Path.assign(resolved.c_str(), resolved.size());
    // A read of zero bytes moves the file position to the start of the range; Seek uses the same
    // means.
    m_File->ReadAt(m_Offset, nullptr, 0);
    return true;
}

uint64_t VideoDataFileProvider::GetPosition() const
{
    if (m_File == nullptr)
        return 0;
    const uint64_t p = m_File->GetPosition();
    // A file position before the range counts as 0, which keeps the unsigned subtraction from
    // wrapping.
    return p > m_Offset ? p - m_Offset : 0;
}

size_t VideoDataFileProvider::Read(size_t count, void* buffer)
{
    if (m_File == nullptr)
        return 0;
    const uint64_t position = GetPosition();
    if (position >= m_Size)
        return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, m_Size - position));
    return m_File->Read(buffer, n);
}

size_t VideoDataFileProvider::ReadAt(uint64_t position, size_t count, void* buffer)
{
    if (m_File == nullptr)
        return 0;
    // Past the end n is 0, but the call below still moves the position.
    const size_t n = position >= m_Size ? 0 : static_cast<size_t>(std::min<uint64_t>(count, m_Size - position));
    return m_File->ReadAt(m_Offset + position, buffer, n);
}

bool VideoDataFileProvider::Seek(uint64_t position)
{
    if (m_File == nullptr)
        return false;
    m_File->ReadAt(m_Offset + position, nullptr, 0);
    return true;
}
