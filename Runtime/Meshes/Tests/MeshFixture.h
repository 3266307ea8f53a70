#pragma once
// The fixture of the mesh tests: the mesh object model over a spy device; the meshes Make
// produces are cleaned up and deleted after the test.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Meshes/Tests/MeshObjectModel.h"

class MeshFixture : public ::testing::Test
{
protected:
    void SetUp() override { StartMeshObjectModel(device); }
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
        {
            mesh->MainThreadCleanup();
            Object::Delete(mesh);
        }
        StopMeshObjectModel();
    }
    Mesh* Make(const char* name = "Test")
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        mesh->SetName(name);
        m_Meshes.push_back(mesh);
        return mesh;
    }

    SpyGfxDevice device;
    std::vector<Mesh*> m_Meshes;
};
