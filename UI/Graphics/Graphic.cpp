// The graphic base and the per-canvas graphic registry.
#include "ScriptingAPI/ManagedAssert.h"
#include "UI/Core/ChangeSetter.h"
#include "UI/Graphics/Graphic.h"
#include "UI/Layout/LayoutRebuildTask.h"

namespace VexraEngine::UI
{
namespace
{
// Turns a graphic's dirty flags into a mesh and a material on its canvas renderer, and lists
// graphics by canvas. Setters and engine callbacks raise the flags and queue the graphic; the
// queue later calls Rebuild, which redoes just the flagged parts. Enabling finds the canvas,
// registers the graphic there and marks everything; moving or disabling it takes it off the canvas
// it was listed under. The default material, white texture, work mesh and builder are shared
// through this slot, so a mesh has to be handed to its renderer before another graphic builds.
struct GraphicShared
{
    Material* defaultMaterial = nullptr;
    Texture2D* whiteTexture = nullptr;
    Mesh* workMesh = nullptr;
    VertexHelper* builder = nullptr;
};

// Both members are made on first use. The empty list is handed out for every canvas without an
// entry, so callers must not add to it.
struct GraphicRegistrySlot
{
    CanvasGraphicRegistry* instance = nullptr;
    cv::List<Graphic*>* emptyList = nullptr;
};

// Compares by life first and address second: two null or destroyed references are equal, a live
// and a dead one differ. Replacing a destroyed material with null therefore counts as no change.
bool SameEngineObject(Object* a, Object* b)
{
    const bool aAlive = cv::Ref<Object>(a) != nullptr;
    const bool bAlive = cv::Ref<Object>(b) != nullptr;
    if (!aAlive || !bAlive)
        return aAlive == bAlive;
    return a == b;
}
}  // namespace

void Graphic::Construct()
{
    m_Tint = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_HitTarget = true;
    if (m_FadeDriver == nullptr)
        m_FadeDriver = TweenDriver<ColorTween>::Create(this);
    m_UseMeshPath = true;
}

Material* Graphic::SharedDefaultMaterial()
{
    GraphicShared& shared = cv::Statics<GraphicShared>();
    // The test also catches a destroyed material, which is then fetched again; SharedWorkMesh
    // replaces a destroyed mesh in the same way.
    if (cv::Ref<Material>(shared.defaultMaterial) == nullptr)
        shared.defaultMaterial = Canvas::GetDefaultCanvasMaterial();
    return shared.defaultMaterial;
}

Mesh* Graphic::SharedWorkMesh()
{
    VEXRA_ASSERT_MAIN_THREAD();
    GraphicShared& shared = cv::Statics<GraphicShared>();
    if (cv::Ref<Mesh>(shared.workMesh) == nullptr)
    {
        Mesh* mesh = cv::New<Mesh>();
        mesh->Construct();
        mesh->set_name(cv::Str("Shared UI Mesh"));
        mesh->set_hideFlags(61);
        shared.workMesh = mesh;
    }
    return shared.workMesh;
}

VertexHelper* Graphic::SharedBuilder()
{
    VEXRA_ASSERT_MAIN_THREAD();
    GraphicShared& shared = cv::Statics<GraphicShared>();
    if (shared.builder == nullptr)
        shared.builder = VertexHelper::Create();
    return shared.builder;
}

void Graphic::set_Tint(ColorRGBAf value)
{
    // The tint ends up in the vertex colours, so a change needs new geometry but neither a new
    // material nor a layout pass.
    if (ChangeSetter::StoreColor(m_Tint, value))
        MarkGeometryDirty();
}

void Graphic::MarkAllDirty()
{
    MarkLayoutDirty();
    MarkGeometryDirty();
    MarkMaterialDirty();
}

void Graphic::MarkLayoutDirty()
{
    // Dropping a mark while inactive loses nothing, because OnEnable marks everything again. The
    // other two mark methods rely on the same.
    if (!IsActive())
        return;
    LayoutRebuildTask::MarkForRebuild(GetRectTransform());
    if (m_OnLayoutDirty != nullptr)
        m_OnLayoutDirty->Invoke();
}

void Graphic::MarkGeometryDirty()
{
    if (!IsActive())
        return;
    // Geometry and material share one queue entry, so the flag is what tells Rebuild which of them
    // to redo.
    m_GeometryDirty = true;
    CanvasRebuildQueue::RegisterForGraphicRebuild(this);
    if (m_OnGeometryDirty != nullptr)
        m_OnGeometryDirty->Invoke();
}

void Graphic::MarkMaterialDirty()
{
    if (!IsActive())
        return;
    m_MaterialDirty = true;
    CanvasRebuildQueue::RegisterForGraphicRebuild(this);
    if (m_OnMaterialDirty != nullptr)
        m_OnMaterialDirty->Invoke();
}

RectTransform* Graphic::GetRectTransform()
{
    // Looked up once and then kept, whereas GetCanvasRenderer searches again if its cached
    // component was destroyed.
    if (m_RectTransform == nullptr)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

void Graphic::FindOwningCanvas()
{
    cv::List<Canvas*>* canvases = ListRecycler<Canvas*>::Obtain();
    get_gameObject()->GetComponentsInParent<Canvas>(false, canvases);
    // The first active canvas in the list wins. If there are canvases but none is active, m_Canvas
    // keeps its value, so callers that must forget the old canvas clear it beforehand.
    if (canvases->get_Count() == 0)
        m_Canvas = nullptr;
    else
        for (int32_t i = 0; i < canvases->get_Count(); ++i)
            if ((*canvases)[i]->get_isActiveAndEnabled())
            {
                m_Canvas = (*canvases)[i];
                break;
            }
    ListRecycler<Canvas*>::Recycle(canvases);
}

Canvas* Graphic::OwningCanvas()
{
    // While there is no live canvas, each call repeats the search through the parents.
    if (cv::Ref<Canvas>(m_Canvas) == nullptr)
        FindOwningCanvas();
    return m_Canvas;
}

CanvasRenderer* Graphic::GetCanvasRenderer()
{
    if (cv::Ref<CanvasRenderer>(m_CanvasRenderer) == nullptr)
        m_CanvasRenderer = GetComponent<CanvasRenderer>();
    return m_CanvasRenderer;
}

Material* Graphic::get_Material()
{
    // A destroyed custom material counts as none, so the graphic falls back instead of drawing
    // with a dead object.
    return cv::Ref<Material>(customMaterial) != nullptr ? customMaterial : FallbackMaterial();
}

void Graphic::set_Material(Material* value)
{
    if (SameEngineObject(customMaterial, value))
        return;
    customMaterial = value;
    MarkMaterialDirty();
}

Material* Graphic::RenderMaterial()
{
    Material* current = get_Material();
    cv::List<Component*>* components = ListRecycler<Component*>::Obtain();
    GetComponents(cv::TypeObjectForClass(IMaterialAdjuster::StaticClass()), components);
    // Adjusters form a chain in component order, each receiving the previous result: with A before
    // B the outcome is B(A(material)).
    for (int32_t i = 0; i < components->get_Count(); ++i)
        if (IMaterialAdjuster* adjuster = cv::As<IMaterialAdjuster>((*components)[i]))
            current = adjuster->AdjustMaterial(current);
    ListRecycler<Component*>::Recycle(components);
    return current;
}

Texture* Graphic::DrawTexture()
{
    // Reads the slot without filling it; OnEnable puts the texture there, so the result is null
    // until some graphic has been enabled.
    return cv::Statics<GraphicShared>().whiteTexture;
}

Texture* Graphic::MaterialTextureOrWhite()
{
    Material* material = get_Material();
    if (cv::Ref<Material>(material) != nullptr)
        if (Texture* main = material->get_mainTexture(); cv::Ref<Texture>(main) != nullptr)
            return main;
    // The qualified call bypasses overrides, so a derived DrawTexture can call this method without
    // endless recursion.
    return Graphic::DrawTexture();
}

void Graphic::Rebuild(RebuildStage stage)
{
    // Only the BeforeRender stage does work; the pass's other stages ask nothing of the renderer
    // (a graphic without one has raised in BeforeRender already).
    if (stage != RebuildStage::BeforeRender)
        return;
    CanvasRenderer* renderer = GetCanvasRenderer();
    if (renderer == nullptr)
        cv::ThrowNullReference();
    // A culled graphic returns with its flags still raised, so the skipped work is left for a
    // later Rebuild.
    if (renderer->get_cull())
        return;
    if (m_GeometryDirty)
    {
        ApplyGeometry();
        // Lowered after the work, so the geometry stays dirty if ApplyGeometry raises an error.
        m_GeometryDirty = false;
    }
    if (m_MaterialDirty)
    {
        ApplyMaterial();
        m_MaterialDirty = false;
    }
}

void Graphic::ApplyMaterial()
{
    if (!IsActive())
        return;
    CanvasRenderer* renderer = GetCanvasRenderer();
    if (renderer == nullptr)
        cv::ThrowNullReference();
    renderer->set_materialCount(1);
    renderer->SetMaterial(RenderMaterial(), 0);
    renderer->SetTexture(DrawTexture());
}

void Graphic::ApplyGeometry()
{
    // The path also decides which ModifyMesh overload the modifiers get: the finished mesh, or the
    // builder before it is copied.
    if (m_UseMeshPath)
        BuildMeshDirect();
    else
        BuildMeshViaVertices();
}

namespace
{
bool HasDrawableRect(RectTransform* rect)
{
    if (cv::Ref<RectTransform>(rect) == nullptr)
        return false;
    const Rectf r = rect->get_rect();
    // Zero size still counts as drawable; only a negative side, such as a width of -5, is refused.
    return r.width >= 0.0f && r.height >= 0.0f;
}

// The object's mesh modifiers in component order: the engine picks the components of the
// interface, so the object's engine components are neither wrapped nor cast.
template <class Target>
void ModifyWithComponents(Graphic* graphic, Target* target)
{
    cv::List<Component*>* components = ListRecycler<Component*>::Obtain();
    graphic->GetComponents(cv::TypeObjectForClass(IMeshModifier::StaticClass()), components);
    for (int32_t i = 0; i < components->get_Count(); ++i)
        if (IMeshModifier* modifier = cv::As<IMeshModifier>((*components)[i]))
            modifier->ModifyMesh(target);
    ListRecycler<Component*>::Recycle(components);
}
}  // namespace

void Graphic::BuildMeshViaVertices()
{
    VertexHelper* builder = SharedBuilder();
    if (HasDrawableRect(GetRectTransform()))
        OnPopulateMesh(builder);
    else
        builder->Clear();
    // Modifiers run even after a Clear and may add vertices of their own. They must come before
    // the copy, since later changes to the builder would not reach the mesh.
    ModifyWithComponents(this, builder);
    builder->CopyToMesh(SharedWorkMesh());
    GetCanvasRenderer()->SetMesh(SharedWorkMesh());
}

void Graphic::BuildMeshDirect()
{
    Mesh* mesh = SharedWorkMesh();
    // The shared mesh still holds the previous graphic's content, so without a drawable rectangle
    // it has to be emptied, not just left alone.
    if (HasDrawableRect(GetRectTransform()))
        OnPopulateMesh(mesh);
    else
        mesh->Clear();
    ModifyWithComponents(this, mesh);
    GetCanvasRenderer()->SetMesh(mesh);
}

void Graphic::OnPopulateMesh(Mesh* mesh)
{
    VertexHelper* builder = SharedBuilder();
    // This virtual call lets a derived class override just the builder form and have it serve both
    // mesh paths.
    OnPopulateMesh(builder);
    builder->CopyToMesh(mesh);
}

ColorRGBA32 Graphic::TintColor32() const
{
    // Clamping comes first because converting a float outside the byte's range is undefined. 1.2
    // gives 255, and 0.5 gives 127.5, cut to 127.
    auto channel = [](float value) { return static_cast<uint8_t>(Mathf::Clamp01(value) * 255.0f); };
    return ColorRGBA32(channel(m_Tint.r), channel(m_Tint.g), channel(m_Tint.b), channel(m_Tint.a));
}

void Graphic::OnPopulateMesh(VertexHelper* builder)
{
    const Rectf r = SnappedRect();
    builder->Clear();
    // The rectangle is turned into opposite corners: x -50, y -10, width 100 and height 20 give
    // (-50, -10) and (50, 10), with texture coordinates running from 0 to 1 across it.
    builder->AppendRect(Vector2f(r.x, r.y), Vector2f(r.x + r.width, r.y + r.height), TintColor32(),
                        Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f));
}

// Walks from this object up through its parents and stops at the first refusal. Both ways out
// after the walk has begun must give the pooled list back.
bool Graphic::HitTest(Vector2f screenPoint, Camera* eventCamera)
{
    if (!get_isActiveAndEnabled())
        return false;
    Transform* t = get_transform();
    cv::List<Component*>* components = ListRecycler<Component*>::Obtain();
    bool ignoreParentGroups = false;
    bool continueUp = true;
    while (cv::Ref<Transform>(t) != nullptr)
    {
        t->get_gameObject()->GetComponents<Component>(components);
        for (int32_t i = 0; i < components->get_Count(); ++i)
        {
            Component* component = (*components)[i];
            // This does not end the walk at once: the remaining components of the same object are
            // still asked, and only the step to the parent is dropped.
            if (Canvas* canvas = cv::As<Canvas>(component); canvas != nullptr && canvas->get_overrideSorting())
                continueUp = false;
            bool valid = true;
            if (CanvasGroup* group = cv::As<CanvasGroup>(component))
            {
                // Once a group that ignores its parents was met, later groups are skipped, while
                // hit filters further up still have their say. The group that sets the flag is
                // itself still asked.
                if (ignoreParentGroups)
                    continue;
                ignoreParentGroups = group->get_ignoreParentGroups();
                valid = group->IsRaycastLocationValid(screenPoint, eventCamera);
            }
            else if (ICanvasHitFilter* filter = cv::As<ICanvasHitFilter>(component))
                valid = filter->IsHitLocationValid(screenPoint, eventCamera);
            else
                continue;
            if (!valid)
            {
                ListRecycler<Component*>::Recycle(components);
                return false;
            }
        }
        t = continueUp ? t->get_parent() : nullptr;
    }
    ListRecycler<Component*>::Recycle(components);
    return true;
}

namespace
{
// A missing or destroyed canvas, or a scale factor of zero, turns snapping off, and the callers
// then return the unadjusted point or rectangle.
bool SnapsToPixels(Canvas* canvas)
{
    return cv::Ref<Canvas>(canvas) != nullptr && canvas->get_renderMode() != 2 && canvas->get_scaleFactor() != 0.0f &&
           canvas->get_pixelPerfect();
}
}  // namespace

Vector2f Graphic::SnapPointToPixels(Vector2f point)
{
    Canvas* canvas = OwningCanvas();
    if (!SnapsToPixels(canvas))
        return point;
    return RectTransformUtility::PixelAdjustPoint(point, get_transform(), canvas);
}

Rectf Graphic::SnappedRect()
{
    Canvas* canvas = OwningCanvas();
    if (!SnapsToPixels(canvas))
        return GetRectTransform()->get_rect();
    return RectTransformUtility::PixelAdjustRect(GetRectTransform(), canvas);
}

void Graphic::FadeToColor(ColorRGBAf target, float duration, bool ignoreTimeScale, bool useAlpha, bool useColor)
{
    CanvasRenderer* renderer = GetCanvasRenderer();
    // With no renderer or no channel chosen nothing happens at all, so a fade already running goes
    // on.
    if (cv::Ref<CanvasRenderer>(renderer) == nullptr || (!useAlpha && !useColor))
        return;
    const ColorRGBAf current = renderer->GetColor();
    // At the target a running fade is stopped, as it would carry the colour away again. All four
    // channels count: FadeToAlpha(0) on a renderer at (1, 1, 1, 0) aims at (0, 0, 0, 0), differs
    // in red and still plays.
    if (current.r == target.r && current.g == target.g && current.b == target.b && current.a == target.a)
    {
        m_FadeDriver->Stop();
        return;
    }
    ColorTween tween;
    tween.set_fromColor(current);
    tween.set_toColor(target);
    tween.set_seconds(duration);
    tween.set_unscaledTime(ignoreTimeScale);
    // At least one channel is wanted by now. AlphaOnly matters for FadeToAlpha, whose black target
    // must not reach the renderer's colour.
    tween.set_channels(useAlpha && useColor ? ColorTweenChannels::All
                                             : (useColor ? ColorTweenChannels::ColorOnly : ColorTweenChannels::AlphaOnly));
    tween.AddChangeListener(cv::Bind<&Graphic::SetRendererColor>(this));
    m_FadeDriver->Play(tween);
}

void Graphic::SetRendererColor(ColorRGBAf color)
{
    // Checked on each change, since the renderer may be destroyed while the fade is still running.
    if (CanvasRenderer* renderer = GetCanvasRenderer(); cv::Ref<CanvasRenderer>(renderer) != nullptr)
        renderer->SetColor(color);
}

void Graphic::OnEnable()
{
    // The canvas must be known before registering, because it is the key the graphic is listed
    // under.
    FindOwningCanvas();
    CanvasGraphicRegistry::Register(OwningCanvas(), this);
    GraphicShared& shared = cv::Statics<GraphicShared>();
    if (cv::Ref<Texture2D>(shared.whiteTexture) == nullptr)
        shared.whiteTexture = Texture2D::get_whiteTexture();
    MarkAllDirty();
}

void Graphic::OnDisable()
{
    CanvasGraphicRegistry::Unregister(OwningCanvas(), this);
    CanvasRebuildQueue::UnregisterFromRebuild(this);
    if (CanvasRenderer* renderer = GetCanvasRenderer(); cv::Ref<CanvasRenderer>(renderer) != nullptr)
        renderer->Clear();
    // Queued directly because MarkLayoutDirty ignores an inactive graphic, yet the layout has to
    // close the gap it leaves.
    LayoutRebuildTask::MarkForRebuild(GetRectTransform());
}

void Graphic::OnRectTransformDimensionsChange()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    MarkGeometryDirty();
    // A size change during the layout pass comes from that pass, so marking the layout again would
    // ask for the work just being done.
    if (!CanvasRebuildQueue::IsRebuildingLayout())
        MarkLayoutDirty();
}

void Graphic::OnBeforeTransformParentChanged()
{
    // Runs before the move, while the old canvas can still be found; afterwards the graphic could
    // no longer be taken off the right list.
    CanvasGraphicRegistry::Unregister(OwningCanvas(), this);
    LayoutRebuildTask::MarkForRebuild(GetRectTransform());
}

void Graphic::OnTransformParentChanged()
{
    // Cleared before the activity test, so that an inactive graphic does not hold on to its former
    // canvas either.
    m_Canvas = nullptr;
    if (!IsActive())
        return;
    FindOwningCanvas();
    CanvasGraphicRegistry::Register(OwningCanvas(), this);
    MarkAllDirty();
}

void Graphic::OnCanvasHierarchyChanged()
{
    // The old canvas is remembered because its list has to be cleaned up after m_Canvas already
    // points to the new one.
    Canvas* remembered = m_Canvas;
    m_Canvas = nullptr;
    if (!IsActive())
        return;
    FindOwningCanvas();
    // With the same canvas the registration stays untouched. If the old one was destroyed,
    // Unregister returns without doing anything.
    if (!SameEngineObject(remembered, m_Canvas))
    {
        CanvasGraphicRegistry::Unregister(remembered, this);
        if (IsActive())
            CanvasGraphicRegistry::Register(OwningCanvas(), this);
    }
}

// --- The registry --------------------------------------------------------------------------------

CanvasGraphicRegistry* CanvasGraphicRegistry::get_Instance()
{
    GraphicRegistrySlot& slot = cv::Statics<GraphicRegistrySlot>();
    if (slot.instance == nullptr)
    {
        slot.instance = cv::New<CanvasGraphicRegistry>();
        slot.instance->m_GraphicsByCanvas = cv::New<cv::Dictionary<Canvas*, OrderedSetList<Graphic*>*>>();
    }
    return slot.instance;
}

void CanvasGraphicRegistry::Register(Canvas* canvas, Graphic* graphic)
{
    if (cv::Ref<Canvas>(canvas) == nullptr)
        return;
    cv::Dictionary<Canvas*, OrderedSetList<Graphic*>*>* byCanvas = get_Instance()->m_GraphicsByCanvas;
    OrderedSetList<Graphic*>* set = nullptr;
    if (byCanvas->TryGetValue(canvas, set))
    {
        set->AddIfAbsent(graphic);
        return;
    }
    set = OrderedSetList<Graphic*>::Create();
    // A plain Add is enough here, as the new set cannot contain the graphic yet.
    set->Add(graphic);
    byCanvas->Add(canvas, set);
}

void CanvasGraphicRegistry::Unregister(Canvas* canvas, Graphic* graphic)
{
    if (cv::Ref<Canvas>(canvas) == nullptr)
        return;
    cv::Dictionary<Canvas*, OrderedSetList<Graphic*>*>* byCanvas = get_Instance()->m_GraphicsByCanvas;
    OrderedSetList<Graphic*>* set = nullptr;
    if (!byCanvas->TryGetValue(canvas, set))
        return;
    set->Remove(graphic);
    // Without empty sets, get_canvasCount counts just the canvases that have graphics.
    if (set->get_Count() == 0)
        byCanvas->Remove(canvas);
}

cv::List<Graphic*>* CanvasGraphicRegistry::GraphicsOf(Canvas* canvas)
{
    GraphicRegistrySlot& slot = cv::Statics<GraphicRegistrySlot>();
    OrderedSetList<Graphic*>* set = nullptr;
    // Hands out the live list, not a copy, so graphics enabled or disabled during a loop over it
    // change it under the caller.
    if (canvas != nullptr && get_Instance()->m_GraphicsByCanvas->TryGetValue(canvas, set))
        return set->m_Items;
    if (slot.emptyList == nullptr)
        slot.emptyList = cv::New<cv::List<Graphic*>>();
    return slot.emptyList;
}
}  // namespace VexraEngine::UI
