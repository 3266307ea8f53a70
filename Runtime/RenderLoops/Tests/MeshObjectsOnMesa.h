#pragma once
// The fixture of the node-drawing tests on Mesa: the OpenGL ES device (surfaceless), a job queue,
// the file system (for the PNG copies), the mesh object model over the device and a 32 x 32
// render-buffer back buffer. A test's objects go in ReleaseObjects, before the model stops.
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/Meshes/Tests/MeshObjectModel.h"

class MeshObjectsOnMesa : public GlesDevice
{
protected:
    static constexpr int32_t kSize = 32;

    void SetUp() override
    {
        GlesDevice::SetUp();
        if (IsSkipped())
            return;
        CreateJobQueue(2);
        CreateFileSystem();
        StartMeshObjectModel(MakeDevice());
        UseRenderbufferBackBuffer(kSize, kSize);
        m_Started = true;
    }
    void TearDown() override
    {
        if (m_Started)
        {
            ReleaseObjects();
            ReleaseBackBuffer();
            StopMeshObjectModel();
            DestroyFileSystem();
            DestroyJobQueue();
        }
        GlesDevice::TearDown();
    }
    virtual void ReleaseObjects() {}

private:
    bool m_Started = false;
};
