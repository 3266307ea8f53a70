#pragma once
// The object model for renderer tests and benchmarks: the object-model test list with its renderer
// and material entries made by their classes and the caller's classes added, started as the player's
// start-up does (StartObjectModel).
#include <initializer_list>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"

// An entry of a class the caller adds: its id, name, base id and registration.
inline ClassListEntry RendererTestClassEntry(ClassID classID, const char* name, ClassID baseClassID,
                                             ClassListRegistrationFunction makeRegistration)
{
    return ClassListEntry{classID, name, "", baseClassID, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                          makeRegistration};
}

// What a mesh-type test renderer's InitializeClass does: the type's transform handler (the standard
// one unless given) with the standard job data.
inline void RegisterMeshTestRendererType(RendererTransformHandler handler = &RendererTransformSync::StandardHandler)
{
    RendererTransformSync::Get()->RegisterType(kRendererMesh, handler, &RendererTransformSync::CreateBatchJobData,
                                               &RendererTransformSync::CreateSingleJobData,
                                               &RendererTransformSync::DestroyJobData);
}

// withMeshClasses: MeshFilter, MeshRenderer and Mesh are made by their classes too; withCamera:
// the camera too. The caller's classes are added, or replace the test list's entry of their id.
inline void StartRendererObjectModel(std::initializer_list<ClassListEntry> classes, bool withMeshClasses = false,
                                     bool withCamera = false)
{
    static std::vector<ClassListEntry> entries;
    entries.assign(kObjectModelTestClasses, kObjectModelTestClasses + kObjectModelTestClassCount);
    for (ClassListEntry& entry : entries)
    {
        if (entry.classID == Renderer::GetClassIDStatic())
            entry.makeRegistration = &Renderer::MakeRegistration;
        else if (entry.classID == 21)   // Material
            entry.makeRegistration = &Material::MakeRegistration;
        else if (withMeshClasses && entry.classID == MeshFilter::GetClassIDStatic())
            entry.makeRegistration = &MeshFilter::MakeRegistration;
        else if (withMeshClasses && entry.classID == MeshRenderer::GetClassIDStatic())
            entry.makeRegistration = &MeshRenderer::MakeRegistration;
        else if (withCamera && entry.classID == Camera::GetClassIDStatic())
            entry.makeRegistration = &Camera::MakeRegistration;
    }
    if (withMeshClasses)
        entries.push_back(ClassListEntry{43, "Mesh", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                                         &Mesh::MakeRegistration});
    // A caller's class takes the place of a test-list entry of the same id.
    for (const ClassListEntry& added : classes)
    {
        bool replaced = false;
        for (ClassListEntry& entry : entries)
            if (entry.classID == added.classID)
            {
                entry = added;
                replaced = true;
            }
        if (!replaced)
            entries.push_back(added);
    }
    StartObjectModelWithClasses(entries);
}

// Renderers as one visible list of the dynamic source, in order, for RenderNodeQueue's preparation.
struct VisibleRendererListFixture
{
    template <class RendererPointer>
    explicit VisibleRendererListFixture(const std::vector<RendererPointer>& renderers)
        : entries(renderers.size()), bounds(renderers.size())
    {
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            entries[i].renderer = renderers[i];
            indices.push_back(static_cast<int32_t>(i));
        }
    }
    RenderNodePrepareInput Input()
    {
        RenderNodePrepareInput input;
        input.sources[kRendererSourceDynamic] =
            RendererCullingSource{bounds.data(), entries.data(), static_cast<uint32_t>(entries.size())};
        input.lists[kRendererSourceDynamic] = VisibleRendererList{indices.data(), static_cast<uint32_t>(indices.size()), 0};
        return input;
    }
    std::vector<SceneNode> entries;
    std::vector<AABB> bounds;
    std::vector<int32_t> indices;
};
