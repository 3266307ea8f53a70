// The stencil mask and the masks' hierarchy queries.
#include "UI/Masking/Mask.h"

#include "Kits/Corvic/Format.h"
#include "UI/Core/Pools.h"
#include "UI/Graphics/MaskedGraphic.h"
#include "UI/Masking/StencilMaterials.h"

namespace VexraEngine::UI
{
namespace
{
// Limits drawing to masks, through stencil bits for Mask and by choosing the rect masks that apply
// for RectMask2D. The number of active masks above a mask, up to its sorting root, selects its
// stencil bit; AdjustMaterial derives from it one material that writes the bit and one that takes
// it away again. Switching a mask on or off shifts the depth of what lies below, so OnEnable and
// OnDisable both notify the stencil clients there. The hierarchy queries borrow their working
// lists from a recycler and return them before answering.
constexpr int32_t kMaxStencilDepth = 8;

// The canvases on t's object and its ancestors, active objects only, nearest first.
void CanvasesAbove(Transform* t, cv::List<Canvas*>* canvases)
{
    t->get_gameObject()->GetComponentsInParent<Canvas>(false, canvases);
}

// Whether a canvas of the list, from the outermost, overrides sorting without being at or above
// the mask: such a canvas cuts the mask off from what lies below it.
bool CutOffBySortingCanvas(cv::List<Canvas*>* canvases, Transform* mask)
{
    for (int32_t i = canvases->get_Count() - 1; i >= 0; --i)
    {
        Canvas* canvas = (*canvases)[i];
        // A sorting canvas at or above the mask holds mask and content alike, so only one between
        // them separates the two.
        if (!MaskQueries::IsSelfOrAncestor(canvas->get_transform(), mask) && canvas->get_overrideSorting())
            return true;
    }
    return false;
}

template <class I, void (I::*Refresh)()>
void NotifyBelow(Component* mask)
{
    cv::List<Component*>* components = ListRecycler<Component*>::Obtain();
    mask->get_gameObject()->GetComponentsInChildren<Component>(false, components);
    GameObject* own = mask->get_gameObject();
    for (int32_t i = 0; i < components->get_Count(); ++i)
    {
        Component* component = (*components)[i];
        // The mask's own object is left out: StencilDepthOf and RectMaskFor do not count an
        // object's own masks, so their answers for it stay the same.
        if (cv::Ref<Component>(component) == nullptr || component->get_gameObject() == own)
            continue;
        if (I* client = cv::As<I>(component))
            (client->*Refresh)();
    }
    ListRecycler<Component*>::Recycle(components);
}
}  // namespace

void Mask::set_drawsMaskGraphic(bool value)
{
    if (drawsMaskGraphic == value)
        return;
    drawsMaskGraphic = value;
    // The material depends on this flag through colorMask in AdjustMaterial, so it has to be made
    // anew.
    if (Graphic* graphic = get_graphic(); cv::Ref<Graphic>(graphic) != nullptr)
        graphic->MarkMaterialDirty();
}

Graphic* Mask::get_graphic()
{
    // Looked up again when there is no kept graphic or it has been destroyed.
    if (cv::Ref<Graphic>(m_Graphic) == nullptr)
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

RectTransform* Mask::OwnRect()
{
    if (cv::Ref<RectTransform>(m_OwnRect) == nullptr)
        m_OwnRect = GetComponent<RectTransform>();
    return m_OwnRect;
}

bool Mask::MaskActive()
{
    // Without a graphic there is no shape to write into the stencil, so the mask does not count as
    // active.
    return IsActive() && cv::Ref<Graphic>(get_graphic()) != nullptr;
}

bool Mask::IsHitLocationValid(Vector2f screenPoint, Camera* eventCamera)
{
    // A disabled mask must not block input, so it lets every point through.
    if (!get_isActiveAndEnabled())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(OwnRect(), screenPoint, eventCamera);
}

// Returns the material that the graphic draws with and hands the restoring one to the renderer.
// Both are held in the fields until the next swap or OnDisable releases them.
Material* Mask::AdjustMaterial(Material* baseMaterial)
{
    if (!MaskActive())
        return baseMaterial;
    Transform* own = get_transform();
    const int32_t depth = MaskQueries::StencilDepthOf(own, MaskQueries::SortingRootOf(own));
    // Depths 0 to 7 use the bits 1 to 128; depth 8 would need 256, which an 8-bit stencil cannot
    // hold. The graphic is then drawn with its base material.
    if (depth >= kMaxStencilDepth)
    {
        Debug::LogError(cv::Format(CV_LIT(u"Mask {0} is nested {1} masks deep: at most 8 levels mask, this one does not"),
                                   get_gameObject()->get_name(), depth + 1),
                        get_gameObject());
        return baseMaterial;
    }
    // At depth 2, bit is 4 and bit - 1 is 3, the combined bits of the two masks above.
    const int32_t bit = 1 << depth;
    // With 0 no colour channel is written: the graphic shapes the mask without being visible
    // itself.
    const int32_t colorMask = drawsMaskGraphic ? 15 : 0;
    Material* write = nullptr;
    Material* restore = nullptr;
    CanvasRenderer* renderer = get_graphic()->GetCanvasRenderer();
    if (depth == 0)
    {
        // The outermost mask has no outer bits to test against, so its comparison lets every pixel
        // pass.
        write = StencilMaterialCache::Acquire(baseMaterial, 1, kStencilReplace, kStencilAlways, colorMask);
        // Released only after the new one is acquired, so that a material serving as both old and
        // new is not given up in between.
        StencilMaterialCache::Release(stencilWriteMaterial);
        stencilWriteMaterial = write;
        restore = StencilMaterialCache::Acquire(baseMaterial, 1, kStencilZero, kStencilAlways, 0);
    }
    else
    {
        // At depth 2 this passes 7 with the masks 3 and 7: pixels whose low bits already equal 3
        // become 7, so the mask takes effect only inside the ones above it.
        write = StencilMaterialCache::Acquire(baseMaterial, bit | (bit - 1), kStencilReplace, kStencilEqual, colorMask,
                                              bit - 1, bit | (bit - 1));
        StencilMaterialCache::Release(stencilWriteMaterial);
        stencilWriteMaterial = write;
        renderer->set_hasPopInstruction(true);
        // The way back, again at depth 2: pixels whose low bits equal 3 are set to 3, which
        // removes bit 4 and keeps the outer masks.
        restore = StencilMaterialCache::Acquire(baseMaterial, bit - 1, kStencilReplace, kStencilEqual, 0, bit - 1,
                                                bit | (bit - 1));
    }
    StencilMaterialCache::Release(stencilRestoreMaterial);
    stencilRestoreMaterial = restore;
    // The slot has to exist before a material is put at index 0.
    renderer->set_popMaterialCount(1);
    renderer->SetPopMaterial(restore, 0);
    return write;
}

void Mask::OnEnable()
{
    if (Graphic* graphic = get_graphic(); cv::Ref<Graphic>(graphic) != nullptr)
    {
        graphic->GetCanvasRenderer()->set_hasPopInstruction(true);
        // Makes the graphic ask for its material again, which is when AdjustMaterial supplies the
        // stencil materials.
        graphic->MarkMaterialDirty();
    }
    MaskQueries::NotifyStencilChanged(this);
}

void Mask::OnDisable()
{
    if (Graphic* graphic = get_graphic(); cv::Ref<Graphic>(graphic) != nullptr)
    {
        graphic->MarkMaterialDirty();
        graphic->GetCanvasRenderer()->set_hasPopInstruction(false);
        // The renderer drops its pop material before that material is released below.
        graphic->GetCanvasRenderer()->set_popMaterialCount(0);
    }
    StencilMaterialCache::Release(stencilWriteMaterial);
    // Cleared so that the next AdjustMaterial does not release the same material a second time.
    stencilWriteMaterial = nullptr;
    StencilMaterialCache::Release(stencilRestoreMaterial);
    stencilRestoreMaterial = nullptr;
    MaskQueries::NotifyStencilChanged(this);
}

void MaskQueries::NotifyStencilChanged(Component* mask)
{
    NotifyBelow<IStencilClient, &IStencilClient::RefreshStencil>(mask);
}

void MaskQueries::NotifyRectMaskChanged(Component* mask)
{
    NotifyBelow<IRectClipTarget, &IRectClipTarget::RefreshClipParent>(mask);
}

Transform* MaskQueries::SortingRootOf(Transform* t)
{
    if (cv::Ref<Transform>(t) == nullptr)
        return nullptr;
    cv::List<Canvas*>* canvases = ListRecycler<Canvas*>::Obtain();
    CanvasesAbove(t, canvases);
    Transform* root = nullptr;
    // The nearest canvas that overrides sorting wins; when none does, the outermost canvas is the
    // root.
    for (int32_t i = 0; i < canvases->get_Count() && root == nullptr; ++i)
        if ((*canvases)[i]->get_overrideSorting())
            root = (*canvases)[i]->get_transform();
    if (root == nullptr && canvases->get_Count() > 0)
        root = (*canvases)[canvases->get_Count() - 1]->get_transform();
    ListRecycler<Canvas*>::Recycle(canvases);
    return root;
}

int32_t MaskQueries::StencilDepthOf(Transform* t, Transform* stopAfter)
{
    if (t == stopAfter || cv::Ref<Transform>(t) == nullptr)
        return 0;
    int32_t depth = 0;
    cv::List<Mask*>* masks = ListRecycler<Mask*>::Obtain();
    // Starts at the parent, so masks on t itself do not count.
    for (Transform* p = t->get_parent(); cv::Ref<Transform>(p) != nullptr; p = p->get_parent())
    {
        p->get_gameObject()->GetComponents<Mask>(masks);
        for (int32_t i = 0; i < masks->get_Count(); ++i)
        {
            Mask* mask = (*masks)[i];
            // Both the mask and its graphic have to be active for a level to count.
            if (cv::Ref<Mask>(mask) != nullptr && mask->MaskActive() && mask->get_graphic()->IsActive())
            {
                ++depth;
                // An object adds one level at most, however many masks it carries.
                break;
            }
        }
        // Tested after counting, so a mask on stopAfter itself is included.
        if (p == stopAfter)
            break;
    }
    ListRecycler<Mask*>::Recycle(masks);
    return depth;
}

bool MaskQueries::IsSelfOrAncestor(Transform* a, Transform* b)
{
    if (cv::Ref<Transform>(a) == nullptr || cv::Ref<Transform>(b) == nullptr)
        return false;
    // The walk begins at b itself, so a transform counts as at or above itself.
    for (Transform* p = b; cv::Ref<Transform>(p) != nullptr; p = p->get_parent())
        if (p == a)
            return true;
    return false;
}

RectMask2D* MaskQueries::RectMaskFor(IRectClipTarget* target)
{
    RectTransform* rect = target->GetRectTransform();
    if (cv::Ref<RectTransform>(rect) == nullptr)
        return nullptr;
    cv::List<RectMask2D*>* masks = ListRecycler<RectMask2D*>::Obtain();
    rect->get_gameObject()->GetComponentsInParent<RectMask2D>(false, masks);
    RectMask2D* chosen = nullptr;
    GameObject* own = target->GetGameObject();
    for (int32_t i = 0; i < masks->get_Count(); ++i)
    {
        RectMask2D* mask = (*masks)[i];
        // An object's own rect mask does not clip it, so the search settles on the nearest enabled
        // one above.
        if (mask->get_gameObject() != own && mask->get_isActiveAndEnabled())
        {
            chosen = mask;
            break;
        }
    }
    if (chosen != nullptr)
    {
        cv::List<Canvas*>* canvases = ListRecycler<Canvas*>::Obtain();
        CanvasesAbove(rect, canvases);
        // Only the nearest mask is tried. If a sorting canvas cuts it off, the answer is null,
        // since the same canvas would also cut off every mask further up.
        if (CutOffBySortingCanvas(canvases, chosen->get_transform()))
            chosen = nullptr;
        ListRecycler<Canvas*>::Recycle(canvases);
    }
    ListRecycler<RectMask2D*>::Recycle(masks);
    return chosen;
}

// Unlike RectMaskFor this does not leave out the clipper's own mask, because the search upward
// begins on its own object.
void MaskQueries::CollectRectMasks(RectMask2D* clipper, cv::List<RectMask2D*>* list)
{
    list->Clear();
    cv::List<RectMask2D*>* masks = ListRecycler<RectMask2D*>::Obtain();
    clipper->get_gameObject()->GetComponentsInParent<RectMask2D>(false, masks);
    if (masks->get_Count() > 0)
    {
        cv::List<Canvas*>* canvases = ListRecycler<Canvas*>::Obtain();
        CanvasesAbove(clipper->get_transform(), canvases);
        // Runs backwards, so the list begins with the outermost mask and ends with the one nearest
        // the clipper.
        for (int32_t i = masks->get_Count() - 1; i >= 0; --i)
        {
            RectMask2D* mask = (*masks)[i];
            // The canvases are those above the clipper, so a mask is dropped when a sorting canvas
            // stands below it on the way to the clipper.
            if (!mask->IsActive() || CutOffBySortingCanvas(canvases, mask->get_transform()))
                continue;
            list->Add(mask);
        }
        ListRecycler<Canvas*>::Recycle(canvases);
    }
    ListRecycler<RectMask2D*>::Recycle(masks);
}
}  // namespace VexraEngine::UI
