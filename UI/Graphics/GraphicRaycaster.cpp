// The graphic raycaster: display remapping, the viewport test, blocking by physics objects and
// the canvas's graphics under the pointer.
#include "UI/Graphics/GraphicRaycaster.h"

#include <algorithm>
#include <limits>

#include "ScriptingAPI/ManagedAssert.h"
#include "UI/Core/ReflectionMethodCache.h"

namespace VexraEngine::UI
{
namespace
{
// One list object, created on first use and kept, so that a cast needs no new list for its
// sorting.
struct GraphicRaycasterScratch
{
    cv::List<Graphic*>* sortedHits = nullptr;
};

// The list comes back empty only because CollectHitGraphics clears it when done. Any new user has
// to do the same, or its leftovers turn up among the next caster's hits.
cv::List<Graphic*>* SortedHitScratch()
{
    VEXRA_ASSERT_MAIN_THREAD();
    GraphicRaycasterScratch& scratch = cv::Statics<GraphicRaycasterScratch>();
    if (scratch.sortedHits == nullptr)
        scratch.sortedHits = cv::New<cv::List<Graphic*>>();
    return scratch.sortedHits;
}

// For the getters that have no answer without a canvas: they throw here, while CastPointer tests
// for the canvas itself and returns quietly.
Canvas* RequiredCanvas(GraphicRaycaster* raycaster)
{
    Canvas* canvas = raycaster->get_ownCanvas();
    if (cv::Ref<Canvas>(canvas) == nullptr)
        cv::ThrowNullReference();
    return canvas;
}
}  // namespace

void GraphicRaycaster::Construct()
{
    ignoreReversedGraphics = true;
    blockingObjects = BlockingKind::NoBlocking;
    // All 32 bits set, so objects on every layer can block until the mask is narrowed.
    blockerLayerMask = -1;
    hitGraphics = cv::New<cv::List<Graphic*>>();
}

Canvas* GraphicRaycaster::get_ownCanvas()
{
    if (cv::Ref<Canvas>(ownCanvas) == nullptr)
        ownCanvas = GetComponent<Canvas>();
    return ownCanvas;
}

Camera* GraphicRaycaster::get_viewCamera()
{
    Canvas* canvas = RequiredCanvas(this);
    const int32_t mode = canvas->get_renderMode();
    if (mode == kOverlay)
        return nullptr;
    Camera* camera = canvas->get_worldCamera();
    const bool alive = cv::Ref<Camera>(camera) != nullptr;
    if (mode == kCameraSpace && !alive)
        return nullptr;
    // A camera-space canvas gets here only with a live camera. The main camera is thus the
    // fallback of the remaining modes, and it may be missing too, so callers still have to test
    // the result.
    return alive ? camera : Camera::get_main();
}

int32_t GraphicRaycaster::get_sortOrderPriority()
{
    Canvas* canvas = RequiredCanvas(this);
    // INT32_MIN is the smallest value of the type, so no overlay canvas's order can fall below
    // that of a canvas in another mode.
    return canvas->get_renderMode() == kOverlay ? canvas->get_sortingOrder() : INT32_MIN;
}

int32_t GraphicRaycaster::get_renderOrderPriority()
{
    Canvas* canvas = RequiredCanvas(this);
    // A nested canvas answers with its root's render order, so all canvases under one root share
    // this value.
    return canvas->get_renderMode() == kOverlay ? canvas->get_rootCanvas()->get_renderOrder() : INT32_MIN;
}

float GraphicRaycaster::BlockingDistance(Camera* camera, Vector3f origin, Vector3f direction)
{
    float limit = std::numeric_limits<float>::max();
    // A screen ray begins on the camera's near plane, so the far plane lies the difference away:
    // planes at 0.3 and 1000 give a reach of 999.7.
    const float reach =
        cv::Ref<Camera>(camera) != nullptr ? camera->get_farClipPlane() - camera->get_nearClipPlane() : 100.0f;
    ReflectionMethodCache* cache = ReflectionMethodCache::Instance();
    const int32_t kind = static_cast<int32_t>(blockingObjects);
    // A null entry in the cache skips that kind of physics and leaves the limit as it was.
    if ((kind == 2 || kind == 3) && cache->rayHit3D != nullptr)
    {
        RaycastHit hit;
        if (cache->rayHit3D->Invoke(Ray(origin, direction), hit, reach, blockerLayerMask))
            limit = hit.get_distance();
    }
    if ((kind == 1 || kind == 3) && cache->rayHit2D != nullptr)
    {
        const RaycastHit2D hit = cache->rayHit2D->Invoke(Vector2f(origin.x, origin.y), Vector2f(direction.x, direction.y),
                                                         reach, blockerLayerMask);
        // A missing collider marks a miss. The fraction is the part of the reach travelled before
        // the hit, so 0.25 of a reach of 200 sets the limit to 50.
        if (cv::Ref<Collider2D>(hit.get_collider()) != nullptr)
            limit = reach * hit.get_fraction();
    }
    return limit;
}

void GraphicRaycaster::CastPointer(EventSystems::PointerData* data, cv::List<EventSystems::RaycastResult>* results)
{
    // Tested before get_viewCamera is called, since that throws when there is no canvas.
    Canvas* canvas = get_ownCanvas();
    if (cv::Ref<Canvas>(canvas) == nullptr)
        return;
    const int32_t mode = canvas->get_renderMode();
    Camera* camera = get_viewCamera();
    const bool hasCamera = cv::Ref<Camera>(camera) != nullptr;
    int32_t display = canvas->get_targetDisplay();
    if (mode != kOverlay && hasCamera)
        display = camera->get_targetDisplay();

    const Vector2f pointer = data->pointerPosition;
    // The result holds the position within a display in x and y and that display's index in z. A
    // vector of almost no length means that no remapping took place; the raw pointer is then used
    // and no display is compared.
    Vector3f position = Display::RelativeMouseAt(Vector3f(pointer.x, pointer.y, 0.0f));
    if (Vector3::SqrMagnitude(position) >= 9.9999994e-11f)
    {
        // With the pointer on display 1 and the canvas on display 0, the cast ends here without
        // results.
        if (static_cast<int32_t>(position.z) != display)
            return;
    }
    else
    {
        position = Vector3f(pointer.x, pointer.y, 0.0f);
    }

    Vector2f viewport;
    if (!hasCamera)
    {
        float width = static_cast<float>(Screen::get_width());
        float height = static_cast<float>(Screen::get_height());
        cv::Array<Display*>* displays = Display::get_displays();
        // Display 0 and indices outside the array keep the screen's size; other displays supply
        // their own. A pointer at x 960 on a width of 1920 maps to 0.5.
        if (display > 0 && displays != nullptr && display < displays->Length())
        {
            width = static_cast<float>((*displays)[display]->get_systemWidth());
            height = static_cast<float>((*displays)[display]->get_systemHeight());
        }
        viewport = Vector2f(position.x / width, position.y / height);
    }
    else
    {
        const Vector3f v = camera->ScreenToViewportPoint(position);
        viewport = Vector2f(v.x, v.y);
    }
    // Like the earlier returns, this leaves hitGraphics holding the previous cast's graphics,
    // because the list is cleared only further down.
    if (viewport.x < 0.0f || viewport.x > 1.0f || viewport.y < 0.0f || viewport.y > 1.0f)
        return;

    Vector3f origin(0.0f, 0.0f, 0.0f);
    Vector3f direction(0.0f, 0.0f, 0.0f);
    if (hasCamera)
    {
        const Ray ray = camera->ScreenPointToRay(position);
        origin = ray.GetOrigin();
        direction = ray.GetDirection();
    }
    float limit = std::numeric_limits<float>::max();
    if (mode != kOverlay && blockingObjects != BlockingKind::NoBlocking)
        limit = BlockingDistance(camera, origin, direction);

    hitGraphics->Clear();
    CollectHitGraphics(canvas, camera, Vector2f(position.x, position.y), hitGraphics);
    const Vector3f viewerForward = hasCamera ? camera->get_transform()->get_forward() : Vector3f(0.0f, 0.0f, 1.0f);
    for (int32_t i = 0; i < hitGraphics->get_Count(); ++i)
    {
        Graphic* graphic = hitGraphics->get_Item(i);
        GameObject* object = graphic->get_gameObject();
        Transform* transform = object->get_transform();
        const Vector3f forward = transform->get_forward();
        // The dot product is positive only when both look the same broad way. A graphic turned
        // half round gives -1 and one seen exactly edge-on gives 0, and both are skipped.
        if (ignoreReversedGraphics && Vector3::Dot(viewerForward, forward) <= 0.0f)
            continue;
        float distance = 0.0f;
        if (hasCamera && mode != kOverlay)
        {
            const Vector3f p = transform->get_position();
            const Vector3f toGraphic(p.x - origin.x, p.y - origin.y, p.z - origin.z);
            // Intersects the ray with the plane through the graphic's position whose normal is its
            // forward axis. From the origin along (0, 0, 1), a graphic at z 5 facing the same way
            // gives 5 / 1 = 5. A negative value lies behind the ray's start.
            distance = Vector3::Dot(forward, toGraphic) / Vector3::Dot(forward, direction);
            if (distance < 0.0f)
                continue;
        }
        // A graphic at exactly the blocking distance counts as blocked. Without a blocker the
        // limit is the largest float, which lets every ordinary distance through.
        if (distance >= limit)
            continue;
        EventSystems::RaycastResult result;
        result.m_GameObject = object;
        result.raycaster = this;
        result.hitDistance = distance;
        // Counts on from what the list already holds: after three earlier results, the first one
        // added here gets index 3.
        result.resultIndex = static_cast<float>(results->get_Count());
        result.drawDepth = graphic->get_DrawDepth();
        result.sortLayer = canvas->get_sortingLayerID();
        result.sortRank = canvas->get_sortingOrder();
        result.screenPoint = Vector2f(position.x, position.y);
        results->Add(result);
    }
}

int32_t GraphicRaycaster::CompareByDepthDescending(Graphic* a, Graphic* b)
{
    const int32_t da = a->get_DrawDepth();
    const int32_t db = b->get_DrawDepth();
    // Depths 5 and 2 give -1, which puts the 5 first. Comparing instead of subtracting cannot
    // overflow.
    return db < da ? -1 : (db > da ? 1 : 0);
}

void GraphicRaycaster::CollectHitGraphics(Canvas* canvas, Camera* eventCamera, Vector2f point,
                                          cv::List<Graphic*>* results)
{
    cv::List<Graphic*>* graphics = CanvasGraphicRegistry::GraphicsOf(canvas);
    cv::List<Graphic*>* sorted = SortedHitScratch();
    for (int32_t i = 0; i < graphics->get_Count(); ++i)
    {
        Graphic* graphic = graphics->get_Item(i);
        if (graphic->GetCanvasRenderer()->get_cull() || graphic->get_DrawDepth() == -1 || !graphic->get_HitTarget())
            continue;
        // The rectangle test comes before HitTest, so hit filters, such as an image's alpha test,
        // run only for points inside the graphic's rectangle.
        if (!RectTransformUtility::RectangleContainsScreenPoint(graphic->GetRectTransform(), point, eventCamera))
            continue;
        if (!graphic->HitTest(point, eventCamera))
            continue;
        sorted->Add(graphic);
    }
    sorted->Sort([](Graphic* a, Graphic* b) { return CompareByDepthDescending(a, b); });
    // Only the new hits are sorted. Entries that results already held stay in front of them, in
    // their old order.
    for (int32_t i = 0; i < sorted->get_Count(); ++i)
        results->Add(sorted->get_Item(i));
    // Leaves the shared list empty for the next cast and drops its references to these graphics.
    sorted->Clear();
}
}  // namespace VexraEngine::UI
