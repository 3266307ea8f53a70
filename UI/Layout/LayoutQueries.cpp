// The layout element and the layout size queries.
#include <algorithm>
#include <climits>

#include "UI/Core/Pools.h"
#include "UI/Layout/LayoutQueries.h"
#include "UI/Layout/LayoutRebuildTask.h"

namespace VexraEngine::UI
{
void LayoutElement::Store(float& field, float value)
{
    if (field == value)
        return;
    field = value;
    RequestRebuild();
}

void LayoutElement::set_excludeFromLayout(bool value)
{
    if (excludeFromLayout == value)
        return;
    excludeFromLayout = value;
    RequestRebuild();
}

void LayoutElement::RequestRebuild()
{
    if (!IsActive())
        return;
    ++m_RebuildRequests;
    LayoutRebuildTask::MarkForRebuild(cv::As<RectTransform>(get_transform()));
}

float LayoutQuery::ResolveProperty(RectTransform* rect, Selector selector, float defaultValue,
                                   ILayoutSizeSource*& source)
{
    source = nullptr;
    if (cv::Ref<RectTransform>(rect) == nullptr)
        return 0.0f;
    cv::List<Component*>* components = ListRecycler<Component*>::Obtain();
    rect->get_gameObject()->GetComponents<Component>(components);
    float result = defaultValue;
    int32_t bestPriority = INT32_MIN;
    for (int32_t i = 0; i < components->get_Count(); ++i)
    {
        Component* component = (*components)[i];
        ILayoutSizeSource* candidate = cv::As<ILayoutSizeSource>(component);
        if (candidate == nullptr)
            continue;
        if (Behaviour* behaviour = cv::As<Behaviour>(component); behaviour != nullptr && !behaviour->get_isActiveAndEnabled())
            continue;
        const int32_t priority = candidate->GetPriority();
        if (priority < bestPriority)
            continue;
        const float value = selector(candidate);
        if (value < 0.0f)
            continue;
        if (priority > bestPriority)
        {
            result = value;
            bestPriority = priority;
            source = candidate;
        }
        else if (value > result)
        {
            result = value;
            source = candidate;
        }
    }
    ListRecycler<Component*>::Recycle(components);
    return result;
}

namespace
{
// One property's resolution over a component list (the rule of ResolveProperty).
struct PropertyResolution
{
    float value;
    int32_t bestPriority = INT32_MIN;
    void Offer(int32_t priority, float candidate)
    {
        if (priority < bestPriority || candidate < 0.0f)
            return;
        if (priority > bestPriority)
        {
            value = candidate;
            bestPriority = priority;
        }
        else if (candidate > value)
            value = candidate;
    }
};
}  // namespace

void LayoutQuery::AxisSizes(RectTransform* rect, int32_t axis, float& min, float& preferred, float& flexible)
{
    min = preferred = flexible = 0.0f;
    if (cv::Ref<RectTransform>(rect) == nullptr)
        return;
    cv::List<Component*>* components = ListRecycler<Component*>::Obtain();
    rect->get_gameObject()->GetComponents<Component>(components);
    PropertyResolution minimum{0.0f};
    PropertyResolution preference{0.0f};
    PropertyResolution flexibility{0.0f};
    for (int32_t i = 0; i < components->get_Count(); ++i)
    {
        Component* component = (*components)[i];
        ILayoutSizeSource* source = cv::As<ILayoutSizeSource>(component);
        if (source == nullptr)
            continue;
        if (Behaviour* behaviour = cv::As<Behaviour>(component); behaviour != nullptr && !behaviour->get_isActiveAndEnabled())
            continue;
        const int32_t priority = source->GetPriority();
        minimum.Offer(priority, axis == 0 ? source->GetWidthMin() : source->GetHeightMin());
        preference.Offer(priority, axis == 0 ? source->GetWidthPreferred() : source->GetHeightPreferred());
        flexibility.Offer(priority, axis == 0 ? source->GetWidthFlexible() : source->GetHeightFlexible());
    }
    ListRecycler<Component*>::Recycle(components);
    min = minimum.value;
    preferred = std::max(min, preference.value);
    flexible = flexibility.value;
}

float LayoutQuery::MinWidth(RectTransform* rect)
{
    return ResolveProperty(rect, [](ILayoutSizeSource* s) { return s->GetWidthMin(); }, 0.0f);
}

float LayoutQuery::MinHeight(RectTransform* rect)
{
    return ResolveProperty(rect, [](ILayoutSizeSource* s) { return s->GetHeightMin(); }, 0.0f);
}

float LayoutQuery::PreferredWidth(RectTransform* rect)
{
    return std::max(MinWidth(rect),
                    ResolveProperty(rect, [](ILayoutSizeSource* s) { return s->GetWidthPreferred(); }, 0.0f));
}

float LayoutQuery::PreferredHeight(RectTransform* rect)
{
    return std::max(MinHeight(rect),
                    ResolveProperty(rect, [](ILayoutSizeSource* s) { return s->GetHeightPreferred(); }, 0.0f));
}

float LayoutQuery::FlexibleWidth(RectTransform* rect)
{
    return ResolveProperty(rect, [](ILayoutSizeSource* s) { return s->GetWidthFlexible(); }, 0.0f);
}

float LayoutQuery::FlexibleHeight(RectTransform* rect)
{
    return ResolveProperty(rect, [](ILayoutSizeSource* s) { return s->GetHeightFlexible(); }, 0.0f);
}
}  // namespace VexraEngine::UI
