/*
 * Batches a panel's widgets into draw calls and decides each frame how much of that to redo.
 * Changes raise marks: mRebuild asks for a new pass, mRefillAll for all geometry anew, mClipMoved
 * for the clip alone. LateUpdate asks NeedsRebuild, then runs Rebuild, the cheaper UpdateClip, or
 * nothing. Rebuild sorts by depth, groups neighbours that share material and texture, and refills
 * only the groups that changed. A widget's drawnChangeCount holds the change count last drawn; -1
 * asks for a new fill.
 */
#include "Kits/NGUI/UIPanel.h"

#include <algorithm>

#include "Kits/NGUI/NGUIMath.h"
#include "Kits/NGUI/UIDrawCall.h"
#include "Kits/NGUI/UIRect.h"
#include "Kits/NGUI/UIRoot.h"
#include "Kits/NGUI/UIWidget.h"
#include "Kits/Corvic/Scanned.h"

namespace NGUI
{
namespace
{
constexpr float kMinClipSize = 2.0f;
// How far (squared, in the panel's units) a filled widget's corner may lie from where it was filled
// before the widget counts as moved on its panel.
constexpr float kPanelMoveEpsilonSq = 0.000001f;

// Three corners of a widget's rectangle (bottom-left, bottom-right, top-left) in the panel's space.
void CornersOnPanel(UIWidget* widget, const Matrix4x4f& toPanel, const Matrix4x4f& toWorld, Vector3f out[3])
{
    // Three corners settle where a flat rectangle lies under any move, turn or scale, so the
    // fourth is not needed.
    const Vector4f rect = widget->get_drawingDimensions();
    const Vector3f corners[3] = {{rect.x, rect.y, 0.0f}, {rect.z, rect.y, 0.0f}, {rect.x, rect.w, 0.0f}};
    for (int32_t i = 0; i < 3; ++i)
        out[i] = VexraEngine::Matrix4x4::MultiplyPoint3x4(toPanel,
                                                          VexraEngine::Matrix4x4::MultiplyPoint3x4(toWorld, corners[i]));
}

// Keeps where a widget is filled, for the moved-on-panel check.
void StoreCornersOnPanel(UIWidget* widget, const Matrix4x4f& toPanel, const Matrix4x4f& toWorld)
{
    Vector3f at[3];
    CornersOnPanel(widget, toPanel, toWorld, at);
    for (int32_t i = 0; i < 3; ++i)
    {
        // Nine floats, x, y and z corner after corner; MovedOnPanel reads them back in the same
        // layout.
        widget->drawnCorners[3 * i] = at[i].x;
        widget->drawnCorners[3 * i + 1] = at[i].y;
        widget->drawnCorners[3 * i + 2] = at[i].z;
    }
}

// The scratch lists of a rebuild (main thread only; a rebuild never nests).
struct RebuildScratch
{
    cv::ScannedVector<UIWidget*> order;
    std::vector<SpriteQuad> quads;
};
RebuildScratch& Scratch()
{
    // Static, so the lists keep their memory between rebuilds. All panels share them, which is why
    // a rebuild clears the order first.
    static RebuildScratch scratch;
    return scratch;
}
}  // namespace

UIPanel::UIPanel() : widgets(cv::New<cv::List<UIWidget*>>()), drawCalls(cv::New<cv::List<UIDrawCall*>>()) {}

void UIPanel::set_alpha(float value)
{
    const float alpha = ClampAlpha(value);
    // The alpha is multiplied into the vertex colours when a widget is filled, so a new one makes
    // all filled quads out of date.
    if (alpha != mAlpha)
        mRebuild = mRefillAll = true;
    mAlpha = alpha;
    if (CvEqualsNull())
        return;
    // Reached even when the value is unchanged: Start relies on this to pass the stored alpha on
    // to the renderers.
    const int32_t color = VexraEngine::Shader::PropertyToID(CV_LIT(u"_Color"));
    cv::Array<VexraEngine::Component*>* renderers =
        get_gameObject()->GetComponentsInChildren(cv::TypeObjectForClass(VexraEngine::Renderer::StaticClass()), true);
    for (VexraEngine::Component* component : *renderers)
    {
        VexraEngine::Material* material = static_cast<VexraEngine::Renderer*>(component)->get_material();
        if (material == nullptr)
            continue;
        // Read, changed and written back, so each material keeps its own red, green and blue.
        ColorRGBAf now = material->GetColorImpl(color);
        now.a = mAlpha;
        material->SetColorImpl(color, now);
    }
}

void UIPanel::set_depth(int32_t value)
{
    if (value == mDepth)
        return;
    mDepth = value;
    ApplyDepth();
}

void UIPanel::ApplyDepth()
{
    if (CvEqualsNull())
        return;
    VexraEngine::Canvas* canvas = get_gameObject()->GetComponent<VexraEngine::Canvas>();
    if (!IsAlive(canvas))
        return;
    // A nested canvas follows its parent's order unless it overrides sorting, so the depth would
    // have no effect without this flag.
    canvas->set_overrideSorting(true);
    canvas->set_sortingOrder(mDepth);
}

void UIPanel::set_clipping(int32_t value)
{
    // Other values are ignored and the present mode stays.
    if (value != kNoClipping && value != kSoftClip && value != kConstrainButDontClip)
        return;
    if (value != mClipping)
        mRebuild = mRefillAll = true;
    mClipping = value;
}

void UIPanel::set_clipOffset(Vector2f value)
{
    if (value.x == mClipOffset.x && value.y == mClipOffset.y)
        return;
    mClipOffset = value;
    // The vertices do not depend on the clip, so this mark alone lets LateUpdate get by with
    // UpdateClip.
    mClipMoved = true;
}

void UIPanel::set_clipSoftness(Vector2f value)
{
    // Negative softness counts as none: (-5, 10) becomes (0, 10). The comparison uses the
    // corrected value, so setting the same negative again marks nothing.
    const Vector2f softness(std::max(value.x, 0.0f), std::max(value.y, 0.0f));
    if (softness.x == mClipSoftness.x && softness.y == mClipSoftness.y)
        return;
    mClipSoftness = softness;
    mClipMoved = true;
}

void UIPanel::SetRect(float x, float y, float width, float height)
{
    // x and y are the centre, not a corner. A width or height below 2 becomes 2, so the clip area
    // never collapses or turns inside out.
    const Vector4f range(x, y, std::max(width, kMinClipSize), std::max(height, kMinClipSize));
    if (range.x == mClipRange.x && range.y == mClipRange.y && range.z == mClipRange.z && range.w == mClipRange.w)
        return;
    mClipRange = range;
    mClipMoved = true;
}

Vector2f UIPanel::CalculateConstrainOffset(Vector2f min, Vector2f max)
{
    return ConstrainOffsetWithin(get_finalClipRegion(), min, max);
}

Vector2f UIPanel::ConstrainOffsetWithin(Vector4f region, Vector2f min, Vector2f max)
{
    // Region (10, 0, 100, 60) spans x from -40 to 60 and y from -30 to 30. With border padding and
    // a softness of (5, 5) it narrows to -35 to 55 and -25 to 25.
    Vector2f areaMin(region.x - region.z * 0.5f, region.y - region.w * 0.5f);
    Vector2f areaMax(region.x + region.z * 0.5f, region.y + region.w * 0.5f);
    if (softBorderPadding && mClipping == kSoftClip)
    {
        areaMin.x += mClipSoftness.x;
        areaMin.y += mClipSoftness.y;
        areaMax.x -= mClipSoftness.x;
        areaMax.y -= mClipSoftness.y;
    }
    return NGUIMath::ConstrainRect(min, max, areaMin, areaMax);
}

Vector4f UIPanel::get_finalClipRegion() const
{
    // The offset shifts the centre and leaves the size alone.
    return Vector4f(mClipRange.x + mClipOffset.x, mClipRange.y + mClipOffset.y, mClipRange.z, mClipRange.w);
}

Vector2f UIPanel::GetWindowSize()
{
    if (get_hasClipping())
        return Vector2f(mClipRange.z, mClipRange.w);
    const int32_t width = VexraEngine::Screen::get_width();
    const int32_t height = VexraEngine::Screen::get_height();
    UIRoot* root = CvEqualsNull() ? nullptr : get_gameObject()->GetComponentInParent<UIRoot>();
    // Without clipping the window is the whole screen, scaled from pixels by the root; without a
    // live root a pixel counts as one unit.
    const float adjustment = IsAlive(root) ? root->GetPixelSizeAdjustment(width, height) : 1.0f;
    return Vector2f(static_cast<float>(width) * adjustment, static_cast<float>(height) * adjustment);
}

void UIPanel::AddWidget(UIWidget* widget)
{
    if (widget == nullptr || widget->mPanel == this)
        return;
    // The old panel lets go first, because RemoveWidget clears mPanel. A widget thus stands in one
    // panel's list at a time.
    if (widget->mPanel != nullptr)
        widget->get_panel()->RemoveWidget(widget);
    widgets->Add(widget);
    widget->mPanel = this;
    mRebuild = true;
}

void UIPanel::RemoveWidget(UIWidget* widget)
{
    if (widget == nullptr || widget->mPanel != this)
        return;
    widgets->Remove(widget);
    widget->mPanel = nullptr;
    // Makes the counts differ, so whichever panel takes the widget next fills it anew.
    widget->drawnChangeCount = -1;
    mRebuild = true;
}

bool UIPanel::MovedOnPanel(UIWidget* widget, const Matrix4x4f& toPanel)
{
    // No corners were stored at the last fill, so there is nothing to compare with and the widget
    // counts as moved.
    if (!widget->drawnPlaced)
        return true;
    Vector3f now[3];
    // Measured in the panel's space: when panel and widget move together, the corners come out
    // where they were.
    CornersOnPanel(widget, toPanel, widget->get_transform()->get_localToWorldMatrix(), now);
    for (int32_t i = 0; i < 3; ++i)
    {
        const float* drawn = widget->drawnCorners + 3 * i;
        const float dx = now[i].x - drawn[0], dy = now[i].y - drawn[1], dz = now[i].z - drawn[2];
        // The squared limit stands for 0.001 units. A shift of 0.0005 gives 0.00000025 and is
        // passed over as rounding; one of 0.002 gives 0.000004 and counts.
        if (dx * dx + dy * dy + dz * dz > kPanelMoveEpsilonSq)
            return true;
    }
    return false;
}

bool UIPanel::NeedsRebuild()
{
    bool needed = mRebuild;
    // Only after a scroll view's move of the panel with its widgets is a changed transform looked
    // at more closely; any other change mark counts as a move.
    const bool movedWithWidgets = mMovedWithWidgets;
    // Cleared at once, so the closer look covers this one check and later moves count in full
    // again.
    mMovedWithWidgets = false;
    bool toPanelKnown = false;
    Matrix4x4f toPanel = Matrix4x4f::identity;
    for (UIWidget* widget : *widgets)
    {
        if (widget->changeCount != widget->drawnChangeCount || widget->IsFillStale())
            needed = true;
        // Every moved widget's mark is read (and cleared) so that one move rebuilds once.
        if (!widget->CvEqualsNull())
        {
            VexraEngine::Transform* transform = widget->get_transform();
            if (transform->get_hasChanged())
            {
                transform->set_hasChanged(false);
                if (widget->drawnChangeCount != widget->changeCount)
                    continue;  // filled again anyway
                if (movedWithWidgets && !toPanelKnown)
                {
                    // Fetched for the first widget that needs it and reused for the rest, so a
                    // frame without moves does not pay for it.
                    toPanel = get_transform()->get_worldToLocalMatrix();
                    toPanelKnown = true;
                }
                if (!movedWithWidgets || MovedOnPanel(widget, toPanel))
                {
                    // The transform does not touch changeCount, so without this Rebuild would find
                    // the counts equal and keep the old vertices.
                    widget->drawnChangeCount = -1;
                    needed = true;
                }
            }
        }
    }
    // A draw object switched off from outside is applied again (and so shown).
    for (UIDrawCall* call : *drawCalls)
        if (call->IsSwitchedOff())
            needed = true;
    return needed;
}

void UIPanel::Rebuild()
{
    RebuildScratch& scratch = Scratch();
    scratch.order.clear();
    const bool engine = !CvEqualsNull();
    Matrix4x4f toPanel = Matrix4x4f::identity;
    if (engine)
        toPanel = get_transform()->get_worldToLocalMatrix();
    for (UIWidget* widget : *widgets)
    {
        if (widget->get_material() != nullptr)
        {
            scratch.order.push_back(widget);
            continue;
        }
        // Counted as drawn although it has nothing to draw with; otherwise NeedsRebuild would see
        // a difference every frame.
        widget->drawnChangeCount = widget->changeCount;
        // Where it stands, so that its moves with the panel rebuild nothing while one on the
        // panel still does (what it draws with may have come since).
        widget->drawnPlaced = engine && !widget->CvEqualsNull();
        if (widget->drawnPlaced)
            StoreCornersOnPanel(widget, toPanel, widget->get_transform()->get_localToWorldMatrix());
    }
    // Stable, so widgets of equal depth keep their order in the list. The runs then come out alike
    // from one rebuild to the next, which the clean test below depends on.
    std::stable_sort(scratch.order.begin(), scratch.order.end(),
                     [](const UIWidget* a, const UIWidget* b) { return a->mDepth < b->mDepth; });
    const bool clipped = get_hasClipping();
    const Vector4f region = get_finalClipRegion();
    // From centre and size to corner and size: (10, 0, 100, 60) becomes (-40, -30, 100, 60).
    const Rectf clipRect(region.x - region.z * 0.5f, region.y - region.w * 0.5f, region.z, region.w);
    VexraEngine::GameObject* owner = engine ? get_gameObject() : nullptr;

    int32_t used = 0;
    const size_t count = scratch.order.size();
    for (size_t first = 0; first < count;)
    {
        // The run: neighbours sharing the first one's material and texture.
        VexraEngine::Material* material = scratch.order[first]->get_material();
        VexraEngine::Texture* texture = scratch.order[first]->get_mainTexture();
        size_t end = first + 1;
        // Only neighbours join, as merging across a widget in between would change what covers
        // what. Materials A, A, B, A in depth order make three draw calls, not two.
        while (end < count && scratch.order[end]->get_material() == material &&
               scratch.order[end]->get_mainTexture() == texture)
            ++end;
        if (used == drawCalls->get_Count())
            drawCalls->Add(cv::New<UIDrawCall>());
        // Draw calls are reused by position, and used counts those taken; the loop at the end
        // releases the rest.
        UIDrawCall* call = drawCalls->get_Item(used++);
        // A draw call of the same widgets, none changed, keeps its geometry and its mesh.
        bool clean = !mRefillAll && call->material == material && call->mainTexture == texture &&
                     call->widgets->get_Count() == static_cast<int32_t>(end - first);
        // The same widgets in the same order are required, because the geometry was written in
        // that order. One changed widget refills its whole run, while other runs stay as they are.
        for (size_t i = first; clean && i < end; ++i)
        {
            UIWidget* widget = scratch.order[i];
            clean = call->widgets->get_Item(static_cast<int32_t>(i - first)) == widget &&
                    widget->changeCount == widget->drawnChangeCount && !widget->IsFillStale();
        }
        if (clean)
        {
            // A clean call needs work in two cases: switched off from outside, it is applied in
            // full; after a clip move it just takes the new clip.
            if (call->IsSwitchedOff())
            {
                call->clipped = clipped;
                call->clipRect = clipRect;
                call->clipSoftness = mClipSoftness;
                call->Apply(owner);
            }
            else if (mClipMoved)
            {
                call->clipped = clipped;
                call->clipRect = clipRect;
                call->clipSoftness = mClipSoftness;
                call->ApplyClip();
            }
            first = end;
            continue;
        }
        call->Begin(material, texture, scratch.order[first]->mDepth);
        for (size_t i = first; i < end; ++i)
        {
            UIWidget* widget = scratch.order[i];
            // Noted before the fill, so a change made by OnFill or the callback leaves the counts
            // different and the widget is filled again next frame.
            widget->drawnChangeCount = widget->changeCount;
            call->widgets->Add(widget);
            // The run is sorted, so the last widget leaves the highest depth here.
            call->depthEnd = widget->mDepth;
            widget->OnFill(scratch.quads);
            // A widget with no quads stays in the call's list, which the clean test compares, but
            // is not counted in widgetCount.
            if (scratch.quads.empty())
                continue;
            ++call->widgetCount;
            ColorRGBAf tint = widget->GetDrawColor();
            const bool placed = engine && !widget->CvEqualsNull();
            // A panel alpha of 0.5 and a parent alpha of 0.8 draw an opaque widget at 0.4. A
            // widget without an engine object has no parents to ask and takes 1.
            tint.a *= mAlpha * (placed ? widget->GetParentAlpha() : 1.0f);
            Matrix4x4f toWorld;
            widget->drawnPlaced = placed;
            if (placed)
            {
                toWorld = widget->get_transform()->get_localToWorldMatrix();
                StoreCornersOnPanel(widget, toPanel, toWorld);
            }
            // Taken before the quads are added, so it is the index of this widget's first vertex
            // in the shared lists.
            const int32_t bufferOffset = call->verts->get_Count();
            for (const SpriteQuad& q : scratch.quads)
            {
                // The corners go round from (x0, y0) by way of (x0, y1); both uv tables must
                // follow the same order.
                Vector3f corners[4] = {{q.x0, q.y0, 0.0f}, {q.x0, q.y1, 0.0f}, {q.x1, q.y1, 0.0f}, {q.x1, q.y0, 0.0f}};
                const Vector2f plain[4] = {{q.u0, q.v0}, {q.u0, q.v1}, {q.u1, q.v1}, {q.u1, q.v0}};
                // The second and fourth entries are swapped, so u runs up the quad and v along it:
                // this draws a sprite that lies turned in its texture.
                const Vector2f turned[4] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}, {q.u0, q.v1}};
                const ColorRGBA32 color(
                    ColorRGBAf(tint.r * q.tint.r, tint.g * q.tint.g, tint.b * q.tint.b, tint.a * q.tint.a));
                // Vertices are stored in the panel's space, so they stay right when the panel
                // moves with its widgets.
                if (placed)
                    for (Vector3f& corner : corners)
                        corner = VexraEngine::Matrix4x4::MultiplyPoint3x4(
                            toPanel, VexraEngine::Matrix4x4::MultiplyPoint3x4(toWorld, corner));
                call->AddQuad(corners, q.rotated ? turned : plain, color);
            }
            // The widget may change what it just wrote (its quads only: from its first vertex on).
            if (widget->onPostFill != nullptr)
                widget->onPostFill->Invoke(widget, bufferOffset, call->verts, call->uvs, call->cols);
        }
        // The clip is set before Apply, so the call is applied with geometry and clip that belong
        // together.
        call->clipped = clipped;
        call->clipRect = clipRect;
        call->clipSoftness = mClipSoftness;
        call->Apply(owner);
        first = end;
    }
    // Draw calls no run needs any more go.
    while (drawCalls->get_Count() > used)
    {
        // Taken from the end, so the places of the calls in use do not shift; each is released
        // before its entry goes.
        const int32_t last = drawCalls->get_Count() - 1;
        drawCalls->get_Item(last)->Release();
        drawCalls->RemoveAt(last);
    }
    mRebuild = false;
    mRefillAll = false;
    // The kept calls took the moved clip above and the refilled ones got it with their geometry,
    // so UpdateClip has nothing left to do.
    mClipMoved = false;
    ++rebuildCount;
}

void UIPanel::UpdateClip()
{
    const bool clipped = get_hasClipping();
    const Vector4f region = get_finalClipRegion();
    const Rectf clipRect(region.x - region.z * 0.5f, region.y - region.w * 0.5f, region.z, region.w);
    // Hands the present clip to the draw calls without filling any widget, which keeps scrolling
    // cheap.
    for (UIDrawCall* call : *drawCalls)
    {
        call->clipped = clipped;
        call->clipRect = clipRect;
        call->clipSoftness = mClipSoftness;
        call->ApplyClip();
    }
    mClipMoved = false;
    ++clipUpdateCount;
}

void UIPanel::LateUpdate()
{
    // A rebuild passes on a moved clip as well, so the two never need to run in the same frame.
    if (NeedsRebuild())
        Rebuild();
    else if (mClipMoved)
        UpdateClip();
}

void UIPanel::Start() { set_alpha(mAlpha); }

void UIPanel::OnEnable()
{
    VexraEngine::GameObject* owner = get_gameObject();
    // The canvas has to be there before ApplyDepth, which does nothing without one.
    if (!IsAlive(owner->GetComponent<VexraEngine::Canvas>()))
        owner->AddComponent<VexraEngine::Canvas>();
    ApplyDepth();
    // Widgets enabled before the panel (on the same object or below) join it now.
    auto* found = cv::New<cv::List<UIWidget*>>();
    owner->GetComponentsInChildren<UIWidget>(false, found);
    // The search upwards stops at the nearest panel, so widgets below a nested panel are left to
    // that one. Those that already have a panel are skipped.
    for (UIWidget* widget : *found)
        if (widget->get_enabled() && widget->mPanel == nullptr &&
            widget->get_gameObject()->GetComponentInParent<UIPanel>() == this)
            AddWidget(widget);
    // Raised even if no widget joined: those still listed from before the panel was disabled need
    // their draw calls back.
    mRebuild = true;
}

void UIPanel::OnDisable() { ReleaseDrawCalls(); }

void UIPanel::ReleaseDrawCalls()
{
    for (UIDrawCall* drawCall : *drawCalls)
        drawCall->Release();
    drawCalls->Clear();
    // The widgets stay in the list; these marks make the next LateUpdate build their draw calls
    // from nothing.
    mRebuild = mRefillAll = true;
}
}  // namespace NGUI
