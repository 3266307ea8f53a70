/*
 * Builds a complete object model, graphics device, job queue and tag manager for each test and
 * takes them down again afterwards. SetUp starts the services in order on top of the base fixture.
 * The make helpers then create objects and note in m_Objects the instance IDs of those that
 * TearDown must destroy itself. Frame drives one canvas update and blocks until the canvases' jobs
 * are done, so a test can look at results after it returns. Everything depends on SetUp having run
 * to its end, which m_Started records.
 */
#pragma once
// Canvases over a recording device (or, through UITestOn<Base>, over the device a base fixture
// makes): the object model with the mesh, material, camera, texture, canvas and canvas renderer
// classes, the canvas group and script mapper classes, a tag manager in its slot, a fixed-size
// screen, the job queue with the test's worker count, and helpers that make canvases, renderers
// and quad meshes.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureObjectMap.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

template <class Base = ::testing::Test>
class UITestOn : public Base
{
protected:
    // Read once, in SetUp, when the job queue is created; a later change of the answer has no
    // effect.
    virtual int32_t WorkerCount() const { return 2; }
    // The device the canvases draw with (the recording device unless a fixture gives its own).
    virtual GfxDevice& Device() { return m_Device; }

    void SetUp() override
    {
        // The base goes first because Device() may hand out a device that the base makes here, and
        // because the base may skip the test.
        Base::SetUp();
        if (this->IsSkipped())
            return;
        m_Started = true;
        // A copy, so that the replacements and additions below leave the shared test class table
        // unchanged.
        m_Entries.assign(std::begin(kObjectModelTestClasses), std::end(kObjectModelTestClasses));
        for (ClassListEntry& entry : m_Entries)
        {
            // These two IDs are looked for in the copied table, so their entries are changed in
            // place instead of being appended a second time.
            if (entry.classID == 21)
                entry.makeRegistration = &Material::MakeRegistration;
            if (entry.classID == 20)
                entry.makeRegistration = &Camera::MakeRegistration;
        }
        m_Entries.push_back({43, "Mesh", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                             &Mesh::MakeRegistration});
        m_Entries.push_back({48, "Shader", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                             &Shader::MakeRegistration});
        m_Entries.push_back({27, "Texture", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
                             &Texture::MakeRegistration});
        m_Entries.push_back({28, "Texture2D", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                             &Texture2D::MakeRegistration});
        m_Entries.push_back({223, "Canvas", "UI", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
                             &UI::Canvas::MakeRegistration});
        m_Entries.push_back({222, "CanvasRenderer", "UI", 2, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
                             &UI::CanvasRenderer::MakeRegistration});
        m_Entries.push_back({225, "CanvasGroup", "UI", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
                             &UI::CanvasGroup::MakeRegistration});
        m_Entries.push_back({94, "ScriptMapper", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                             &ScriptMapper::MakeRegistration});
        StartObjectModelWithClasses(m_Entries);
        InitializeComponentRules();
        // Device() is virtual, so an overriding fixture's device is installed here and m_Device
        // stays unused.
        SetGfxDevice(&Device());
        CreateTextureLookupMap();
        CreateJobQueue(WorkerCount());
        m_Tags = Object::Produce<TagManager>();
        m_Tags->ResetDefaults();
        SetGameManager(kTagManager, m_Tags);
        GetFixedSizeScreenManager().SetSize(800, 600);
    }

    void TearDown() override
    {
        // When the base skipped the test, none of the services were started, so only the base is
        // taken down.
        if (!m_Started)
        {
            Base::TearDown();
            return;
        }
        // Newest first, while the object model and device are still up. The index is tested before
        // it is lowered: three entries give 2, 1, 0, and an empty list gives no pass. An ID whose
        // object is already gone resolves to null and is passed over.
        for (size_t i = m_Objects.size(); i-- > 0;)
            if (Object* object = Object::IDToPointer(m_Objects[i]))
            {
                // A game object takes its children with it, which is why MakeObject records only
                // roots.
                if (object->Is<GameObject>())
                    DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
                else
                    Object::Delete(object);
            }
        // The slot is emptied before the manager is deleted, so it never holds a dangling pointer.
        SetGameManager(kTagManager, nullptr);
        Object::Delete(m_Tags);
        DestroyJobQueue();
        DestroyTextureLookupMap();
        SetGfxDevice(nullptr);
        StopObjectModel();
        Base::TearDown();
    }

    GameObject& MakeObject(const char* name, GameObject* parent = nullptr)
    {
        // The returned object is owned by the fixture: directly when it is a root, otherwise
        // through its parent's hierarchy. Parenting keeps the local position, so a moved parent
        // carries the new child along.
        GameObject* go = CreateGameObjectWithComponents(name, {"RectTransform"});
        if (parent == nullptr)
            m_Objects.push_back(go->GetInstanceID());
        else
            TransformOf(*go).SetParent(&TransformOf(*parent), kLocalPositionStays);
        return *go;
    }
    static Transform& TransformOf(GameObject& go) { return *static_cast<Transform*>(go.GetTransform()); }

    UI::Canvas& MakeCanvas(const char* name, GameObject* parent = nullptr, int32_t mode = UI::kRenderModeWorldSpace)
    {
        GameObject& go = MakeObject(name, parent);
        auto* canvas = static_cast<UI::Canvas*>(AddComponent(go, UI::Canvas::GetClassTypeStatic()));
        // The mode is written straight into the field, without going through a setter.
        canvas->m_RenderMode = mode;
        return *canvas;
    }

    UI::CanvasRenderer& MakeRenderer(const char* name, GameObject& parent)
    {
        GameObject& go = MakeObject(name, &parent);
        return *static_cast<UI::CanvasRenderer*>(AddComponent(go, UI::CanvasRenderer::GetClassTypeStatic()));
    }

    // A mesh of `quads` quads side by side from (x, y), each w × h, white vertices (none when
    // `withColors` is false), in one sub-mesh (or `subMeshes` copies of it).
    Mesh& MakeQuads(float x, float y, float w, float h, int32_t quads = 1, int32_t subMeshes = 1)
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        mesh->SetName("Quads");
        m_Objects.push_back(mesh->GetInstanceID());
        std::vector<Vector3f> positions;
        std::vector<float> uvs;
        std::vector<uint32_t> indices;
        for (int32_t q = 0; q < quads; ++q)
        {
            // With x = 0, w = 10 and three quads, left is 0, 10, 20 and base is 0, 4, 8. The
            // corners run lower-left, upper-left, upper-right, lower-right, so the second quad's
            // triangles are 4, 5, 6 and 6, 7, 4.
            const float left = x + w * static_cast<float>(q);
            const uint32_t base = static_cast<uint32_t>(positions.size());
            positions.insert(positions.end(), {Vector3f(left, y, 0), Vector3f(left, y + h, 0),
                                               Vector3f(left + w, y + h, 0), Vector3f(left + w, y, 0)});
            uvs.insert(uvs.end(), {0, 0, 0, 1, 1, 1, 1, 0});
            indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
        }
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        // The count is in vertices, not floats: each vertex has two floats in uvs, eight per quad.
        mesh->SetUVs(0, uvs.data(), 2, static_cast<uint32_t>(positions.size()));
        mesh->SetSubMeshCount(subMeshes);
        // Each sub-mesh gets the full index list, so two sub-meshes over three quads hold 18
        // indices each and draw the same geometry twice.
        for (int32_t s = 0; s < subMeshes; ++s)
            mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), s, 0);
        return *mesh;
    }

    Material& MakeMaterial()
    {
        Material* material = Object::Produce<Material>(MemLabel::Material);
        m_Objects.push_back(material->GetInstanceID());
        return *material;
    }

    // A renderer drawing a quad mesh with one material.
    UI::CanvasRenderer& MakeImage(const char* name, GameObject& parent, Material& material, float x, float y,
                                  float w, float h, int32_t quads = 1)
    {
        UI::CanvasRenderer& renderer = MakeRenderer(name, parent);
        renderer.SetMesh(&MakeQuads(x, y, w, h, quads));
        // The count is set first so that slot 0 exists when the material is assigned.
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(&material, 0);
        return renderer;
    }

    // The will-render-canvases step, then the wait for every canvas's batch jobs.
    void Frame()
    {
        UI::CanvasManager::Get().WillRenderCanvases();
        SyncAll();
    }
    void SyncAll()
    {
        // A work list copied from the roots, so the manager's own list is not consumed. Each
        // canvas is synced before its nested canvases are added: with roots A and B, and C nested
        // in A, the order is B, A, C.
        std::vector<UI::Canvas*> pending(UI::CanvasManager::Get().GetRootList().begin(),
                                         UI::CanvasManager::Get().GetRootList().end());
        while (!pending.empty())
        {
            UI::Canvas* canvas = pending.back();
            pending.pop_back();
            canvas->SyncJobs();
            pending.insert(pending.end(), canvas->GetNestedCanvases().begin(), canvas->GetNestedCanvases().end());
        }
    }

    SpyGfxDevice m_Device;
    TagManager* m_Tags = nullptr;
    std::vector<ClassListEntry> m_Entries;
    // Instance IDs instead of pointers, so a test may destroy an object itself without leaving
    // TearDown a stale pointer.
    std::vector<int32_t> m_Objects;
    bool m_Started = false;
};
using UITest = UITestOn<>;
