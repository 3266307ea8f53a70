// The level build's scripted run (LevelBuildRun.h).
#include "Game/Flow/Runs/LevelBuildRun.h"

#include <cstdio>
#include <string>

#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/Scene/Support/LevelNames.h"
#include "Game/Scene/Support/MeshCombiner.h"
#include "Game/Scene/Support/ResourceSpawner.h"
#include "Game/Scene/Support/SupportLink.h"

namespace Game
{
namespace
{
void LevelRunLog(const std::string& text) { VexraEngine::Debug::Log(cv::Str(("LevelBuildRun: " + text).c_str())); }

// The object's name in ASCII (anything else as '?').
std::string LevelRunName(cv::Str name)
{
    std::string text;
    for (int32_t i = 0; !name.IsNull() && i < name.Length(); ++i)
        text.push_back(name.Chars()[i] < 128 ? static_cast<char>(name.Chars()[i]) : '?');
    return text;
}

// Three decimals, so 0.5 reads "0.500". snprintf keeps at most 31 characters plus the terminator,
// so a huge value is cut short and does not overrun the buffer.
std::string LevelRunNumber(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

// Returns -1 when the object has no live filter or mesh, which keeps that case apart from an empty
// mesh's 0. It reads the shared mesh because asking the filter for its own mesh would create a
// copy.
int32_t LevelRunVertices(VexraEngine::GameObject* object)
{
    auto* filter = object->GetComponent<VexraEngine::MeshFilter>();
    if (!IsLiveObject(filter))
        return -1;
    VexraEngine::Mesh* mesh = filter->get_sharedMesh();
    return IsLiveObject(mesh) ? mesh->get_vertexCount() : -1;
}
}  // namespace

// The overlay's present state is taken as the baseline before the build begins, so Update reports
// only departures from it and the state at the start gets no line of its own.
void LevelBuildRun::Start()
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    loggedFraction = manager->overlayFraction;
    loggedVisible = manager->overlayVisible;
    BuildLevel();
}

// Used for both builds, by Start and again by Update at combineFrame. It passes no hint about
// merging: what differs between the two calls is whether a MeshCombinerB sits on this object by
// then. Without a live spawner it logs and leaves, and Built is not called.
void LevelBuildRun::BuildLevel()
{
    auto* spawner = GetComponent<ResourceSpawner>();
    if (!IsLiveObject(spawner))
    {
        LevelRunLog("no spawner beside the run");
        return;
    }
    LevelBuildRun* run = this;
    // The outcome arrives through Built and not as a return value. The lambda holds a plain
    // pointer to this run, so the run has to exist for as long as the spawner may call back.
    spawner->Load(layout, nullptr,
                  ResourceSpawner::BuiltCallback::FromLambda([run](VexraEngine::Transform* level) { run->Built(level); }));
}

void LevelBuildRun::Update()
{
    const int32_t frame = VexraEngine::Time::get_frameCount();
    GameSceneManager* manager = GameSceneManager::GetInstance();
    // The comparison is exact and against the last logged pair, so even a tiny step of the
    // fraction gives a line, while an unchanged overlay gives none. A change that prints the same
    // three decimals is still logged.
    if (manager->overlayFraction != loggedFraction || manager->overlayVisible != loggedVisible)
    {
        loggedFraction = manager->overlayFraction;
        loggedVisible = manager->overlayVisible;
        LevelRunLog("frame " + std::to_string(frame) + " overlay " + LevelRunNumber(loggedFraction) +
                    (loggedVisible ? " shown" : " hidden"));
    }
    // Objects given to Destroy stay until the end of their frame, so the roots are looked up one
    // frame after the merged build: heard at frame 40, checked at frame 41. The test for >= 0
    // keeps the starting -1 from matching frame 0.
    if (mergedFrame >= 0 && frame == mergedFrame + 1)
    {
        const bool left = IsLiveObject(VexraEngine::GameObject::Find(cv::Str(LevelNames::kStaticRootName))) ||
                          IsLiveObject(VexraEngine::GameObject::Find(cv::Str(LevelNames::kStaticRootBName)));
        LevelRunLog(left ? "the merge's static roots are still there" : "the merge's static roots are gone");
    }
    if (frame == combineFrame)
    {
        // DestroyImmediate takes the old level out before the next build is requested. A plain
        // Destroy would leave it in the scene until the frame ends, where a search by name could
        // still find it.
        if (VexraEngine::GameObject* level = VexraEngine::GameObject::Find(cv::Str(LevelNames::kLevelRootName)))
            VexraEngine::Object::DestroyImmediate(level);
        // The combiner has to be on the host before BuildLevel below, since Built tests for it to
        // tell a merged level from a plain one. The check avoids adding a second one to a host
        // that already has it.
        if (!IsLiveObject(GetComponent<MeshCombinerB>()))
            get_gameObject()->AddComponent<MeshCombinerB>();
        LevelRunLog("frame " + std::to_string(frame) + " building again with the cell combiner");
        BuildLevel();
    }
    if (VexraEngine::Input::GetMouseButtonDown(0))
        LogTap();
}

// Runs once per finished build. The level's children and placeholders are logged for both kinds of
// build; the part after the combiner test applies to merged levels only.
void LevelBuildRun::Built(VexraEngine::Transform* level)
{
    ++builds;
    const int32_t frame = VexraEngine::Time::get_frameCount();
    std::string children;
    for (int32_t i = 0; i < level->get_childCount(); ++i)
    {
        VexraEngine::Transform* child = level->GetChild(i);
        children += (i > 0 ? ", " : "") + LevelRunName(child->get_gameObject()->get_name()) + " (" +
                    std::to_string(child->get_childCount()) + ")";
    }
    LevelRunLog("frame " + std::to_string(frame) + " build " + std::to_string(builds) + " called back with " +
                LevelRunName(level->get_gameObject()->get_name()) + ": " + children);
    // A root that the level lacks comes back as null, which ends the inner loop before its first
    // turn, so that kind of placeholder simply has no lines.
    for (const char* rootName : {LevelNames::kPlaceholderRootName, LevelNames::kSpecialPlaceholderRootName})
    {
        VexraEngine::Transform* root = level->Find(cv::Str(rootName));
        for (int32_t i = 0; root != nullptr && i < root->get_childCount(); ++i)
        {
            VexraEngine::GameObject* placeholder = root->GetChild(i)->get_gameObject();
            auto* components = placeholder->GetComponents(cv::TypeObjectForClass(VexraEngine::Component::StaticClass()));
            LevelRunLog("placeholder " + LevelRunName(placeholder->get_name()) + " under " + rootName + ", " +
                        std::to_string(components != nullptr ? components->Length() : 0) + " component(s)");
        }
    }
    // A plain build stops here, leaving mergedFrame at -1 so that Update does not look for the
    // static roots.
    if (!IsLiveObject(GetComponent<MeshCombinerB>()))
        return;
    mergedFrame = frame;
    const SupportLink& link = CurrentSupportLink();
    int32_t found = 0;
    for (int32_t row = 0; row < LevelNames::kCellGridSize; ++row)
        for (int32_t column = 0; column < LevelNames::kCellGridSize; ++column)
        {
            // The cell is asked for through the support link, the same way the manager's cells are
            // reached, and not by name. If the link has no primaryCell function, each position
            // counts as null and is logged as "none".
            VexraEngine::GameObject* cell = link.primaryCell != nullptr ? link.primaryCell(row, column) : nullptr;
            if (cell == nullptr)
            {
                LevelRunLog("cell " + std::to_string(row) + "," + std::to_string(column) + ": none");
                continue;
            }
            ++found;
            LevelRunLog("cell " + std::to_string(row) + "," + std::to_string(column) + ": " +
                        LevelRunName(cell->get_name()) + ", " + std::to_string(LevelRunVertices(cell)) + " vertices");
        }
    // The 16 is written out and stands for the 4 x 4 grid, so it has to change together with
    // kCellGridSize.
    LevelRunLog("the scene manager finds " + std::to_string(found) + " of 16 cells");
}

// Casts one ray from the main camera through the pointer and logs the first collider it meets.
// Without a live main camera the tap leaves no line.
void LevelBuildRun::LogTap()
{
    VexraEngine::Camera* camera = VexraEngine::Camera::get_main();
    if (!IsLiveObject(camera))
        return;
    const Vector3f pointer = VexraEngine::Input::get_mousePosition();
    const Ray ray = camera->ScreenPointToRay(pointer);
    VexraEngine::RaycastHit hit;
    const std::string at = "tap at " + std::to_string(static_cast<int>(pointer.x)) + "," +
                           std::to_string(static_cast<int>(pointer.y));
    // The ray reaches 500 units. The mask -1 has all bits set, so the layer of an object does not
    // keep it from being hit.
    if (!VexraEngine::Physics::Raycast(ray.GetOrigin(), ray.GetDirection(), &hit, 500.0f, -1))
    {
        LevelRunLog(at + " hits nothing");
        return;
    }
    VexraEngine::Transform* target = hit.get_collider()->get_transform();
    VexraEngine::GameObject* object = target->get_gameObject();
    VexraEngine::Transform* parent = target->get_parent();
    LevelRunLog(at + " hits " + LevelRunName(object->get_name()) + " on layer " + std::to_string(object->get_layer()) +
                " under " + (parent != nullptr ? LevelRunName(parent->get_gameObject()->get_name()) : std::string("the scene")) +
                (IsLiveObject(object->GetComponent<VexraEngine::MeshFilter>()) ? ", with its mesh" : ", without a mesh"));
}
}  // namespace Game
