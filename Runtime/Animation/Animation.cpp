/*
 * Sets up the legacy animation component and manages the event callbacks that tie it to the
 * renderers deciding its visibility. Adding a renderer registers a callback on it and lists it;
 * the callback updates the visible flag and drops a renderer that is being destroyed. The list and
 * the registrations have to stay in step, because clean-up finds the callbacks to remove through
 * the list alone.
 */
#include "Runtime/Animation/Animation.h"

#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(Animation)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Animation)

namespace
{
template <class T>
stl_allocator<T> AnimationLabel()
{
    return stl_allocator<T>(MemLabel::Animation);
}
}  // namespace

Animation::Animation(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode),
      m_WrapMode(0),
      m_PlayAutomatically(true),
      m_AnimatePhysics(false),
      m_Visible(false),
      m_CullingType(0),
      m_AnimatedTransforms(AnimationLabel<Transform*>()),
      m_AnimatedChannels(0),
      m_CullingRenderers(AnimationLabel<Object*>()),
      m_BoundCurves(label),
      m_States(AnimationLabel<AnimationState*>()),
      m_ActiveStates{},
      m_ActiveStateCount(0),
      m_DirtyFlags(0),
      m_Animations(AnimationLabel<PPtr<Object>>()),
      m_OwnedClipCopies(AnimationLabel<int32_t>()),
      m_QueuedPlays(AnimationLabel<QueuedPlay>())
{
    // Both links stay null until the node is put in a list, which is what IsInUpdateList tests.
    m_UpdateNode.owner = this;
}

// Runs where the object is freed, for a destroyed component the deletion thread: it releases
// only the component's own storage. The renderer callbacks were removed by MainThreadCleanup.
Animation::~Animation() = default;

void Animation::MainThreadCleanup()
{
    ReleaseCullingAndBoundCurves();
    Super::MainThreadCleanup();
}

void Animation::AddCullingRenderer(Object& renderer)
{
    Object::AddEvent(&renderer, &Animation::OnRendererEvent, this);
    m_CullingRenderers.push_back(&renderer);
}

void Animation::ClearCullingRenderers()
{
    if (m_CullingRenderers.empty())
        return;
    for (Object* renderer : m_CullingRenderers)
        Object::RemoveEvent(renderer, &Animation::OnRendererEvent, this);
    m_CullingRenderers.clear();
}

void Animation::ReleaseCullingAndBoundCurves()
{
    ClearCullingRenderers();
    if (!m_BoundCurves.empty())
    {
        // The dirty bit is set only when curves were really dropped; with none bound the flags
        // stay as they were.
        m_BoundCurves.clear_dealloc();
        m_DirtyFlags |= kBindingDirty;
    }
}

void Animation::RecomputeVisible()
{
    // Renderer visibility comes with the rendering area; until then a listed renderer counts as
    // not visible.
    m_Visible = false;
}

void Animation::OnRendererEvent(void* userData, void* sender, int32_t eventKind)
{
    Animation& self = *static_cast<Animation*>(userData);
    switch (eventKind)
    {
        case 0:
            self.m_Visible = true;
            break;
        case 1:
            self.RecomputeVisible();
            break;
        case 2:
            for (size_t i = 0; i < self.m_CullingRenderers.size(); ++i)
                if (self.m_CullingRenderers[i] == sender)
                {
                    // The last entry fills the gap, so the order of the list is not kept. The
                    // entry has to go now, or ClearCullingRenderers would later call RemoveEvent
                    // on a destroyed renderer.
                    self.m_CullingRenderers[i] = self.m_CullingRenderers.back();
                    self.m_CullingRenderers.pop_back();
                    break;
                }
            self.RecomputeVisible();
            break;
        default:
            break;
    }
}
