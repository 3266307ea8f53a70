#pragma once
// Mesh sources written into one serialized file by our writer and read back as a load reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/MeshSource/MeshSource.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

// Writes the sources to path (path ids 1, 2, ...), reads each into a new mesh (also appended to
// owned, for the caller's clean-up) and wakes it; empty after a source error.
inline std::vector<Mesh*> WriteAndLoadMeshes(const std::vector<std::string>& sources, const std::string& path,
                                             bool bigEndian, std::vector<Mesh*>& owned)
{
    {
        SerializedFileWriterOptions options;
        options.bigEndian = bigEndian;
        SerializedFileWriter writer(options);
        MeshSourceSet set(bigEndian);
        for (size_t i = 0; i < sources.size(); ++i)
        {
            core::string error;
            Mesh* mesh = set.Make(core::string(sources[i].c_str()), "fixture.mesh", error);
            EXPECT_NE(nullptr, mesh) << error.c_str();
            if (mesh == nullptr)
                return {};
            writer.AddObject(static_cast<int64_t>(i + 1), *mesh);
        }
        EXPECT_TRUE(writer.WriteToFile(core::string(path.c_str())));
    }
    SerializedFile* file = CreateSerializedFile();
    EXPECT_EQ(0, file->InitializeRead(core::string(path.c_str()), nullptr, 7168, false, 0, 0, 0xFFFFFFFFu));
    std::vector<Mesh*> loaded;
    for (size_t i = 0; i < sources.size(); ++i)
    {
        Mesh* mesh = Object::Produce<Mesh>();
        owned.push_back(mesh);
        file->ReadObject(static_cast<int64_t>(i + 1), 1, false, *mesh);
        mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
        loaded.push_back(mesh);
    }
    file->Release();
    return loaded;
}
