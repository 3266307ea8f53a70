/*
 * Merges many mesh objects into a few, by two routes. One takes the tagged level, sorts its mesh
 * objects by material name and builds one merged object per run of equal names. The other sorts a
 * source's meshes into a 4 x 4 grid by position, builds one object per cell and passes each to the
 * support link. Both bake world matrices into the vertices, so a merged object shows its parts in
 * place only while it keeps the world-origin pose it was made with. Sources are read and their
 * colliders copied before anything is destroyed.
 */
#include "Game/Scene/Support/MeshCombiner.h"

#include <string_view>
#include <vector>

#include "Game/Scene/SceneObjects.h"
#include "Game/Scene/Support/LevelNames.h"
#include "Game/Scene/Support/SupportLink.h"

namespace Game
{
namespace
{
using TransformList = cv::List<VexraEngine::Transform*>;
using CombineList = cv::List<VexraEngine::CombineInstance>;

// The marker is plain ASCII, so widening it character by character gives its UTF-16 form. It may
// stand anywhere in the name, and case counts: "Walls_merge01" matches, "Walls_Merge" does not.
bool NameHoldsSourceMarker(cv::Str name)
{
    if (name.IsNull())
        return false;
    const std::u16string_view chars(name.Chars(), static_cast<size_t>(name.Length()));
    const std::string_view marker(LevelNames::kSourceMarker);
    const std::u16string wanted(marker.begin(), marker.end());
    return chars.find(wanted) != std::u16string_view::npos;
}

// Whether a sorts after b by ordinal character comparison (null as the empty text).
bool MaterialNameAfter(System::String* a, System::String* b)
{
    const cv::Str left(a), right(b);
    const std::u16string_view x = left.IsNull() ? std::u16string_view() : std::u16string_view(left.Chars(), static_cast<size_t>(left.Length()));
    const std::u16string_view y = right.IsNull() ? std::u16string_view() : std::u16string_view(right.Chars(), static_cast<size_t>(right.Length()));
    // Strictly greater, so equal names never change places and the insertion sort in CombineLevel
    // stays stable.
    return x.compare(y) > 0;
}

VexraEngine::GameObject* NewLevelObject(cv::Str name)
{
    auto* object = cv::New<VexraEngine::GameObject>();
    object->Construct(name);
    return object;
}

// Under the parent with its world pose kept (a new object stands at the world origin).
void PutUnder(VexraEngine::GameObject* object, VexraEngine::Transform* parent)
{
    // Without a parent the object stays at the scene root.
    if (parent != nullptr)
        object->get_transform()->SetParent(parent, true);
}

VexraEngine::Material* SharedMaterialOf(VexraEngine::GameObject* object)
{
    VexraEngine::MeshRenderer* renderer = object->GetComponent<VexraEngine::MeshRenderer>();
    // For a renderer with several materials this is the first one, and it alone decides the
    // grouping and the drawing.
    return IsLiveObject(renderer) ? renderer->get_sharedMaterial() : nullptr;
}

// The object merged into one mesh of the instances, drawn with the material.
VexraEngine::GameObject* MergedObject(cv::Str name, VexraEngine::Transform* parent,
                                      cv::Array<VexraEngine::CombineInstance>* instances, VexraEngine::Material* material)
{
    VexraEngine::GameObject* object = NewLevelObject(name);
    PutUnder(object, parent);
    auto* mesh = cv::New<VexraEngine::Mesh>();
    mesh->Construct();
    if (!name.IsNull())
        mesh->set_name(name);
    // The first flag joins all instances into one submesh, so a single material is enough. The
    // second applies each instance's matrix, which puts the vertices in world space.
    mesh->CombineMeshes(instances, true, true);
    object->AddComponent<VexraEngine::MeshFilter>()->set_sharedMesh(mesh);
    object->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(material);
    return object;
}

// The list's items as one array of its length: its own storage when full, else one copy.
cv::Array<VexraEngine::CombineInstance>* InstancesOf(CombineList* combine)
{
    // A null list counts as empty. The exact length matters because the merge reads the whole
    // array: 4 items in a capacity of 4 share the list's storage, while 5 in a capacity of 8 are
    // copied to leave out the 3 spare slots. When the storage is shared, a change to the array is
    // a change to the list.
    const int32_t count = combine != nullptr ? combine->get_Count() : 0;
    return count == 0                           ? cv::Array<VexraEngine::CombineInstance>::New(0)
           : count == combine->get_Capacity() ? combine->_items
                                                : cv::GrownCopy(combine->_items, count, count);
}

// A merged cell object of the level, switched on.
VexraEngine::GameObject* CellObject(VexraEngine::Transform* parent, cv::Array<VexraEngine::CombineInstance>* instances,
                                    VexraEngine::Material* material)
{
    // The null name leaves the mesh unnamed too.
    VexraEngine::GameObject* object = MergedObject(cv::Str(), parent, instances, material);
    object->SetActive(true);
    return object;
}

// One instance of a combined level and the cell (row * grid size + column) it goes to.
struct CellInstance
{
    int32_t cell = 0;
    VexraEngine::CombineInstance instance;
};

// The matrix is taken at the moment of the call, so moving the source object afterwards does not
// move its merged geometry.
void AddInstance(CombineList* combine, VexraEngine::MeshFilter* filter)
{
    VexraEngine::CombineInstance instance;
    instance.set_mesh(filter->get_sharedMesh());
    instance.set_transform(filter->get_transform()->get_localToWorldMatrix());
    combine->Add(instance);
}

// Turns a destroyed mesh into null, so that callers need only one comparison.
VexraEngine::Mesh* SharedMeshOf(VexraEngine::MeshFilter* filter)
{
    VexraEngine::Mesh* mesh = filter->get_sharedMesh();
    return IsLiveObject(mesh) ? mesh : nullptr;
}

// A copy of the collider object at its world pose and scale under the holder, its mesh
// components gone at once, on the original's layer.
void KeepColliderClone(VexraEngine::GameObject* original, VexraEngine::Transform* holder)
{
    VexraEngine::Transform* from = original->get_transform();
    auto* clone = VexraEngine::Object::Instantiate(original, from->get_position(), from->get_rotation());
    if (clone == nullptr)
        return;
    if (auto* filter = clone->GetComponent<VexraEngine::MeshFilter>(); IsLiveObject(filter))
        VexraEngine::Object::DestroyImmediate(filter);
    if (auto* renderer = clone->GetComponent<VexraEngine::MeshRenderer>(); IsLiveObject(renderer))
        VexraEngine::Object::DestroyImmediate(renderer);
    // Set while the clone has no parent, when local scale equals world scale; SetParent then keeps
    // that size. An object scaled 3 under a parent scaled 2 gives a clone scaled 6. Parenting
    // first would multiply the holder's scale in as well.
    clone->get_transform()->set_localScale(from->get_lossyScale());
    clone->get_transform()->SetParent(holder, true);
    clone->set_layer(original->get_layer());
}

VexraEngine::Transform* NewColliderHolder(VexraEngine::Transform* parent)
{
    VexraEngine::GameObject* holder = NewLevelObject(cv::Str(LevelNames::kColliderHolderName));
    PutUnder(holder, parent);
    return holder->get_transform();
}

bool HasBoxCollider(VexraEngine::GameObject* object)
{
    return IsLiveObject(object->GetComponent<VexraEngine::BoxCollider>());
}
}  // namespace

// Works in three steps: gather the mesh objects, sort them by material name, then walk the sorted
// list once and close a merged object whenever the name changes. Without a tagged level it logs an
// error and changes nothing.
void MeshCombiner::CombineLevel()
{
    VexraEngine::GameObject* level = VexraEngine::GameObject::FindWithTag(cv::Str(LevelNames::kLevelTag));
    if (!IsLiveObject(level))
    {
        VexraEngine::Debug::LogError(cv::Str("MeshCombiner: no level object is tagged to merge"));
        return;
    }
    VexraEngine::Transform* source = level->get_transform();
    VexraEngine::GameObject* mergedRoot = NewLevelObject(cv::Str(LevelNames::kMergedRootName));
    // The new root joins as the last child, so the indices of the existing children do not shift.
    PutUnder(mergedRoot, source);

    // The mesh objects of children 0 to 2 and their active descendants, in the engine's order.
    auto* found = cv::New<TransformList>();
    auto* objects = cv::New<cv::List<VexraEngine::GameObject*>>();
    const int32_t sources = source->get_childCount() < 3 ? source->get_childCount() : 3;
    for (int32_t i = 0; i < sources; ++i)
    {
        // The call refills `found` from the start, so one list serves all the groups.
        source->GetChild(i)->get_gameObject()->GetComponentsInChildren<VexraEngine::Transform>(false, found);
        for (VexraEngine::Transform* t : *found)
            if (IsLiveObject(t->GetComponent<VexraEngine::MeshFilter>()))
                objects->Add(t->get_gameObject());
    }
    if (objects->get_Count() > 0)
    {
        // Stable by material name: the names once, then an insertion order kept for equal names.
        const int32_t count = objects->get_Count();
        auto* names = cv::Array<System::String*>::New(count);
        for (int32_t i = 0; i < count; ++i)
            (*names)[i] = MaterialNameOf((*objects)[i]).Get();
        // Names and objects move together, so an index means the same object in both. Materials
        // Stone, Grass, Stone become Grass, Stone, Stone, with the two Stone objects in their old
        // order.
        for (int32_t i = 1; i < count; ++i)
        {
            VexraEngine::GameObject* object = (*objects)[i];
            System::String* name = (*names)[i];
            int32_t j = i - 1;
            for (; j >= 0 && MaterialNameAfter((*names)[j], name); --j)
            {
                (*objects)[j + 1] = (*objects)[j];
                (*names)[j + 1] = (*names)[j];
            }
            (*objects)[j + 1] = object;
            (*names)[j + 1] = name;
        }
        VexraEngine::Material* current = SharedMaterialOf((*objects)[0]);
        cv::Str currentName = cv::Str((*names)[0]);
        auto* combine = cv::New<CombineList>();
        for (int32_t i = 0; i < count; ++i)
        {
            VexraEngine::GameObject* object = (*objects)[i];
            VexraEngine::MeshFilter* filter = object->GetComponent<VexraEngine::MeshFilter>();
            // An object without a live mesh adds nothing and does not end the current run.
            if (SharedMeshOf(filter) == nullptr)
                continue;
            // Runs are split by name, not by material identity: two different materials with the
            // same name end up in one merged object, drawn with the material the run began with.
            if (!(cv::Str((*names)[i]) == currentName))
            {
                CreateMergedObject(mergedRoot, combine, current);
                combine = cv::New<CombineList>();
                current = SharedMaterialOf(object);
                currentName = cv::Str((*names)[i]);
            }
            AddInstance(combine, filter);
        }
        // No change of name follows the last run, so it is closed here.
        CreateMergedObject(mergedRoot, combine, current);
    }
    CloneColliders(mergedRoot, source);
    // Comes last because the merge and the collider copies read these objects. This pass covers
    // all direct children, not just the first three. The merged root stays, since its own name
    // does not hold the marker.
    for (int32_t i = source->get_childCount() - 1; i >= 0; --i)
    {
        VexraEngine::GameObject* child = source->GetChild(i)->get_gameObject();
        if (NameHoldsSourceMarker(child->get_name()))
            VexraEngine::Object::Destroy(child);
    }
}

// A missing or destroyed parent puts the merged object at the scene root.
void MeshCombiner::CreateMergedObject(VexraEngine::GameObject* parent, CombineList* combine,
                                      VexraEngine::Material* material)
{
    VexraEngine::GameObject* object = MergedObject(cv::Str(LevelNames::kMergedObjectName),
                                                   IsLiveObject(parent) ? parent->get_transform() : nullptr,
                                                   InstancesOf(combine), material);
    object->set_isStatic(true);
    object->SetActive(true);
}

// Checks one fixed place per item: source, group, item, then the item's first child. Box colliders
// elsewhere in the item are not looked for. The children are reached by index, so inactive ones
// count too.
void MeshCombiner::CloneColliders(VexraEngine::GameObject* parent, VexraEngine::Transform* source)
{
    VexraEngine::Transform* holder = NewColliderHolder(IsLiveObject(parent) ? parent->get_transform() : nullptr);
    const int32_t sources = source->get_childCount() < 3 ? source->get_childCount() : 3;
    for (int32_t i = 0; i < sources; ++i)
    {
        VexraEngine::Transform* group = source->GetChild(i);
        for (int32_t k = 0; k < group->get_childCount(); ++k)
        {
            VexraEngine::Transform* item = group->GetChild(k);
            if (item->get_childCount() == 0)
                continue;
            VexraEngine::GameObject* first = item->GetChild(0)->get_gameObject();
            if (HasBoxCollider(first))
                KeepColliderClone(first, holder);
        }
    }
}

cv::Str MeshCombiner::MaterialNameOf(VexraEngine::GameObject* object)
{
    // Objects without a live renderer or material all get the same fallback name, so the sort puts
    // them next to each other.
    VexraEngine::Material* material = IsLiveObject(object) ? SharedMaterialOf(object) : nullptr;
    return IsLiveObject(material) ? material->get_name() : cv::Str(cv::EmptyString());
}

// Each cell includes its lower boundary and excludes its upper one, so no coordinate falls into
// two cells: -15.5 is in cell 1, 0 in cell 2, and 29.5 is outside. Outside the grid the result is
// -1, which callers must check before using it as an index.
int32_t MeshCombinerB::CellOf(float coordinate)
{
    for (int32_t cell = 0; cell < LevelNames::kCellGridSize; ++cell)
        if (coordinate >= LevelNames::kCellBoundaries[cell] && coordinate < LevelNames::kCellBoundaries[cell + 1])
            return cell;
    return -1;
}

// Consumes `source`: its geometry goes into sixteen new objects under `parent`, and the source
// object is destroyed at the end. `primary` chooses which link callback receives the cells and
// whether the colliders are kept. A source that is not live changes nothing.
void MeshCombinerB::CombineIntoCells(VexraEngine::Transform* parent, VexraEngine::Transform* source, bool primary)
{
    if (!IsLiveObject(source))
        return;
    constexpr int32_t kCells = LevelNames::kCellGridSize * LevelNames::kCellGridSize;
    // The mesh filters of the active objects, the source's own first, in the engine's order (one
    // search; a filter sits on its object, so its transform is the object's).
    auto* filters = cv::New<cv::List<VexraEngine::MeshFilter*>>();
    source->get_gameObject()->GetComponentsInChildren<VexraEngine::MeshFilter>(false, filters);
    // The first filter's material is used for all the cells, so a source should use one material
    // throughout.
    VexraEngine::Material* material =
        filters->get_Count() > 0 ? SharedMaterialOf((*filters)[0]->get_gameObject()) : nullptr;
    // The instances in the filters' order with their cells, in native memory first, so that each
    // cell's array is made once at its own length and filled in order.
    std::vector<CellInstance> found;
    found.reserve(static_cast<size_t>(filters->get_Count()));
    int32_t counts[kCells] = {};
    // Levels repeat a few meshes: the last mesh found live needs no second engine check.
    VexraEngine::Mesh* lastLive = nullptr;
    int32_t lastLiveId = 0;
    for (VexraEngine::MeshFilter* filter : *filters)
    {
        VexraEngine::Mesh* mesh = filter->get_sharedMesh();
        if (mesh != lastLive)
        {
            if (!IsLiveObject(mesh))
                continue;
            lastLive = mesh;
            lastLiveId = mesh->GetInstanceID();
        }
        const Matrix4x4f world = filter->get_transform()->get_localToWorldMatrix();
        // The object's origin alone picks the cell. A mesh that reaches across a boundary still
        // goes whole into one cell.
        const Vector3f at = world.GetPosition();
        const int32_t row = CellOf(at.x);
        const int32_t column = CellOf(at.z);
        // An object with its origin outside the grid is not merged, and it goes away with the
        // source at the end.
        if (row < 0 || column < 0)
            continue;
        CellInstance& item = found.emplace_back();
        // For example, x = 0 gives row 2 and z = -10 gives column 1, so the cell is 2 * 4 + 1 = 9.
        // The lookup in the final loop must use the same formula.
        item.cell = row * LevelNames::kCellGridSize + column;
        // The id was cached together with the mesh, so a run of equal meshes asks the engine for
        // it once.
        item.instance.m_MeshInstanceID = lastLiveId;
        item.instance.set_transform(world);
        ++counts[item.cell];
    }
    // One write position per cell, starting at the front of that cell's array.
    VexraEngine::CombineInstance* cells[kCells];
    auto* arrays = cv::Array<cv::Array<VexraEngine::CombineInstance>*>::New(kCells);
    for (int32_t i = 0; i < kCells; ++i)
    {
        (*arrays)[i] = cv::Array<VexraEngine::CombineInstance>::New(counts[i]);
        cells[i] = (*arrays)[i]->Elements();
    }
    // The counts were raised in the same step that added each item, so every position stops
    // exactly at the end of its array and the filters' order is kept within a cell.
    for (const CellInstance& item : found)
        *cells[item.cell]++ = item.instance;
    const SupportLink& link = CurrentSupportLink();
    for (int32_t row = 0; row < LevelNames::kCellGridSize; ++row)
        for (int32_t column = 0; column < LevelNames::kCellGridSize; ++column)
        {
            // A cell without instances still gets an object, so the link receives all sixteen
            // positions.
            VexraEngine::GameObject* cell =
                CellObject(parent, (*arrays)[row * LevelNames::kCellGridSize + column], material);
            // A callback that is not set is skipped; the cell object exists under the parent all
            // the same.
            if (primary && link.setPrimaryCell != nullptr)
                link.setPrimaryCell(row, column, cell);
            else if (!primary && link.setSecondaryCell != nullptr)
                link.setSecondaryCell(row, column, cell);
        }
    if (primary)
        CloneColliders(parent, source);
    // Has to come after the collider copies, which are cloned from the source's children.
    VexraEngine::Object::Destroy(source->get_gameObject());
}

// Builds a single cell from a list, through the same helper as the grid. A null list gives an
// object with an empty mesh.
VexraEngine::GameObject* MeshCombinerB::CreateCellObject(VexraEngine::Transform* parent, CombineList* combine,
                                                         VexraEngine::Material* material)
{
    return CellObject(parent, InstancesOf(combine), material);
}

// Unlike the version for the tagged level, this one copies the source's direct children
// themselves, and inactive ones too.
void MeshCombinerB::CloneColliders(VexraEngine::Transform* parent, VexraEngine::Transform* source)
{
    VexraEngine::Transform* holder = NewColliderHolder(parent);
    // The box colliders below the source in one search, kept for its direct children, in order.
    auto* colliders = cv::New<cv::List<VexraEngine::BoxCollider*>>();
    source->get_gameObject()->GetComponentsInChildren<VexraEngine::BoxCollider>(true, colliders);
    VexraEngine::GameObject* last = nullptr;
    for (VexraEngine::BoxCollider* collider : *colliders)
    {
        VexraEngine::Transform* at = collider->get_transform();
        VexraEngine::GameObject* child = at->get_gameObject();
        // A child with two box colliders appears twice in a row, because the search lists
        // components object by object. Comparing with the last child is therefore enough to clone
        // it once, and that clone already carries both colliders. The parent test drops the
        // source's own colliders and those deeper down.
        if (child == last || !(at->get_parent() == source))
            continue;
        last = child;
        KeepColliderClone(child, holder);
    }
}
}  // namespace Game
