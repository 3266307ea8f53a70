#pragma once
// What the archive benchmarks make their fixtures with: files of bytes, big-endian words, a
// text-like payload and the legacy header of a "VexraWeb" stream around xz's .lzma data.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

inline void PutBenchU32(std::string& out, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

inline std::string ReadBenchFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBenchFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Text-like data with repeats and noise: compresses by about 3 to 5 times.
inline std::string TextBenchPayload(size_t size)
{
    static const char* words[] = {"transform", "mesh", "material", "shader", "texture", "bundle", "object", "scene",
                                  "animation", "clip", "camera", "light", "prefab", "sprite", "font", "audio"};
    std::string out;
    out.reserve(size);
    uint32_t state = 12345;
    while (out.size() < size)
    {
        state = state * 1103515245u + 12345u;
        out += words[(state >> 16) % 16];
        out.push_back(' ');
        if ((state >> 8) % 7 == 0)
            out += std::to_string(state % 100000) + "\n";
    }
    out.resize(size);
    return out;
}

// The legacy header of a "VexraWeb" archive whose LZMA stream (xz's .lzma form) of streamSize
// bytes decodes to payloadSize bytes (its directory included).
inline std::string WebBenchHeader(uint32_t streamSize, uint32_t payloadSize)
{
    std::string header;
    header += std::string("VexraWeb") + '\0';
    PutBenchU32(header, 3);
    header += std::string("5.x.x") + '\0' + "bench" + '\0';
    PutBenchU32(header, 0);
    const uint32_t headerSize = static_cast<uint32_t>(header.size() + 4 * 7);
    PutBenchU32(header, headerSize);
    PutBenchU32(header, 1);
    PutBenchU32(header, 1);
    PutBenchU32(header, streamSize);
    PutBenchU32(header, payloadSize);
    PutBenchU32(header, headerSize + streamSize);
    PutBenchU32(header, 0);
    return header;
}
