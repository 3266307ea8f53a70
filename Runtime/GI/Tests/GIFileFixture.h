/*
 * Keeps each file as a byte string, so a test can damage a copy before anything reaches the disk.
 * Building a GIFiles fills the kit's structures, runs them through the kit's writers and lays out
 * the vis, ecm and pos bytes by hand. The put functions store such strings under the names
 * GetGIFileName gives, which is where the loaders look. The fixture supplies the root folder and
 * keeps the kit services installed while a test runs.
 */
#pragma once
// The GI data files of one small system (two clusters) and one probe set, and a temporary folder
// test that writes them under their hash names; shared by the GI test programs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Kits/Enlighten/Tests/BlockRecords.h"
#include "Runtime/Files/Tests/TempFolderTest.h"
#include "Runtime/GI/GIDataFiles.h"

namespace GITestFiles
{
using namespace Enlighten;

// All sixteen bytes differ, so a swapped byte or word shows in the file name. The names start with
// 88 here and 08 for the probes, which puts the two in separate folders.
inline const Hash128 kSystem(0x1122334455667788ull, 0x99aabbccddeeff00ull);
inline const Hash128 kProbes(0x0102030405060708ull, 0x1ull);

inline std::string Bytes(const Geo::MemoryStream& s) { return s.Bytes(); }
// A file's bytes without its last `drop`, and with the 32-bit word at `offset` replaced.
inline std::string Cut(const std::string& s, size_t drop) { return s.substr(0, s.size() - drop); }
// Works on its own copy, so the good bytes stay intact. The four bytes from offset must lie inside
// the string.
inline std::string Word(std::string s, size_t offset, uint32_t value)
{
    std::memcpy(s.data() + offset, &value, 4);
    return s;
}

// The files of one small system (two clusters) and one probe set, as the precompute tool makes them.
struct GIFiles
{
    std::string iws, rsc, caw, rgb, vis, ecm, rpc, pos;
    GIFiles()
    {
        InputWorkspace w;
        w.header = {2, 1, 2, 1};
        SetRecords(w.blocks[0], std::vector<ClusterRecord>{{{0, 0, 0}, {0, 1, 0}, 1, 0, {0, 0}}, {{0, 2, 0}, {0, -1, 0}, 1, 0, {0, 0}}});
        SetRecords(w.blocks[1], std::vector<ChartRecord>{{0, 0, 2, 1}});
        SetRecords(w.blocks[2], std::vector<int32_t>{0, 0});
        RadSystemCore c;
        c.header = {2, 1, 2, 1, 2, {1, 0, 0, 0}, {}};
        SetRecords(c.blocks[0], std::vector<FormFactorRecord>{{0, 1, 0.2f}});
        SetRecords(c.blocks[2], std::vector<TexelWeightRecord>{{0, 0, 1}, {1, 1, 1}});
        ClusterAlbedoWorkspaceMaterialData a;
        a.header = {2, 1, {}};
        SetRecords(a.blocks[0], std::vector<uint32_t>{0, 0});
        SetRecords(a.blocks[1], std::vector<uint64_t>{5, 6});
        RadProbeSetCore p;
        p.header = {1, 2, 0, 2, {1, 0, 0, 0}, {}};
        SetRecords(p.blocks[1], std::vector<float>{1.0f});
        Geo::MemoryStream s1, s2, s3, s4, s5;
        // EXPECT is used because GoogleTest's ASSERT macros return from the function and do not
        // compile in a constructor. The && stops at the first writer that fails, leaving the later
        // streams empty.
        EXPECT_TRUE(WriteInputWorkspace(w, s1) && WriteRadSystemCore(c, s2) && WriteClusterAlbedoWorkspaceMaterialData(a, s3) &&
                    WriteRadProbeSetCore(p, s4));
        Geo::GeoRGBXTexture texture;
        EXPECT_TRUE(texture.Create(2, 1) && texture.Save(s5));
        iws = Bytes(s1), rsc = Bytes(s2), caw = Bytes(s3), rpc = Bytes(s4), rgb = Bytes(s5);
        // The length of the body in bytes: two floats of 4.
        const int32_t visHead[] = {8};
        const float visBody[] = {1, 0.5f};
        vis.assign(reinterpret_cast<const char*>(visHead), 4).append(reinterpret_cast<const char*>(visBody), 8);
        // Width 2 and height 1, then one 32-bit chart index per texel: 16 bytes in all.
        const int32_t ecmBody[] = {2, 1, 0, 0};
        ecm.assign(reinterpret_cast<const char*>(ecmBody), 16);
        // The number of positions, each of which is four floats, so the file has 4 + 16 bytes.
        const uint32_t count = 1;
        const float position[] = {0, 1, 0, 1};
        pos.assign(reinterpret_cast<const char*>(&count), 4).append(reinterpret_cast<const char*>(position), 16);
        // The bytes are already copied out, so the blocks can go. The list names each block filled
        // by SetRecords above; a newly filled block has to be added here too.
        for (auto* object : {&w.blocks[0], &w.blocks[1], &w.blocks[2], &c.blocks[0], &c.blocks[2], &a.blocks[0], &a.blocks[1], &p.blocks[1]})
            FreeDataBlock(*object);
    }
};

// Writes one file under its hash name below root.
inline void PutGIFile(const std::string& root, const Hash128& hash, const char* kind, const std::string& bytes)
{
    const std::string name = GetGIFileName(hash, kind).c_str();
    std::filesystem::create_directories(root + "/" + name.substr(0, 2));
    // Binary mode keeps line-end bytes unchanged. The stream is a temporary, so the file is closed
    // at the end of the statement and can be loaded straight away; an older file of that name is
    // replaced.
    std::ofstream(root + "/" + name, std::ios::binary) << bytes;
}

inline void PutAllGIFiles(const std::string& root, const GIFiles& f)
{
    PutGIFile(root, kSystem, "iws", f.iws), PutGIFile(root, kSystem, "rsc", f.rsc), PutGIFile(root, kSystem, "caw", f.caw);
    PutGIFile(root, kSystem, "rgb", f.rgb), PutGIFile(root, kSystem, "vis", f.vis), PutGIFile(root, kSystem, "ecm", f.ecm);
    PutGIFile(root, kProbes, "rpc", f.rpc), PutGIFile(root, kProbes, "pos", f.pos);
}

class GIFolderTest : public TempFolderTest
{
protected:
    explicit GIFolderTest(const char* prefix = "gi-files") : TempFolderTest(prefix) {}
    void SetUp() override
    {
        // The base class goes first here and last in TearDown, so the folder outlives the kit
        // services.
        TempFolderTest::SetUp();
        InstallGIKitServices();
    }
    void TearDown() override
    {
        UninstallGIKitServices();
        TempFolderTest::TearDown();
    }
    void Put(const Hash128& hash, const char* kind, const std::string& bytes) { PutGIFile(m_Root, hash, kind, bytes); }
    void PutAll(const GIFiles& f) { PutAllGIFiles(m_Root, f); }
    core::string Folder() const { return core::string(m_Root.c_str()); }
};
}  // namespace GITestFiles
