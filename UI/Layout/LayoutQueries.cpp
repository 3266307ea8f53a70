// The layout element and the layout size queries.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "ScriptingAPI/ManagedAssert.h"
#include "UI/Core/Pools.h"
#include "UI/Layout/LayoutQueries.h"
#include "UI/Layout/LayoutRebuildTask.h"

namespace VexraEngine::UI
{
// Answers how large a rect wants to be on each axis by reading the size sources among its object's
// components, and passes a layout element's own changes on as rebuild requests. Writes to an
// element compare first and ask for a rebuild only on a change. During a rebuild the components of
// a rect are looked up once and kept in a table that lives from the outermost Begin to its End.
// AxisSizes reads that table while it is open, whereas ResolveProperty walks the object's
// component list on every call. Both apply the same rule: priority first, then the largest value.
void LayoutElement::Store(float& field, float value)
{
    // The compare is exact, so setting the same value again costs no rebuild; a NaN never equals
    // itself and therefore always goes on to the request.
    if (field == value)
        return;
    field = value;
    RequestRebuild();
}

// Keeps Store's rule for the one setting that is a bool, which Store's float reference cannot
// take.
void LayoutElement::set_excludeFromLayout(bool value)
{
    if (excludeFromLayout == value)
        return;
    excludeFromLayout = value;
    RequestRebuild();
}

void LayoutElement::RequestRebuild()
{
    // A value changed while inactive stays stored without a request; OnEnable makes the request
    // once the element takes part again.
    if (!IsActive())
        return;
    // Counts requests, not queued tasks: several requests can end in one task, since a root that
    // is already queued is not queued twice.
    ++m_RebuildRequests;
    LayoutRebuildTask::MarkForRebuild(cv::As<RectTransform>(get_transform()));
}

namespace
{
// Shared by Begin, End and Find. An entry is either in use, and then held in both entries and
// inUse, or cleared and waiting in spare, so its lists are reused from rebuild to rebuild instead
// of being allocated again.
struct LayoutCacheState
{
    cv::Dictionary<RectTransform*, LayoutRectComponents*>* entries = nullptr;
    cv::List<LayoutRectComponents*>* inUse = nullptr;
    cv::List<LayoutRectComponents*>* spare = nullptr;
    // Working list lent to Fill, which empties it before returning, so one list serves every
    // lookup.
    cv::List<Component*>* scratch = nullptr;
    // Begin calls still open; at zero the table is closed and Find answers null.
    int32_t depth = 0;
};

// Creates the collections on first use. The test of entries stands for all four, so they must be
// created together.
LayoutCacheState& CacheState()
{
    LayoutCacheState& state = cv::Statics<LayoutCacheState>();
    if (state.entries == nullptr)
    {
        state.entries = cv::New<cv::Dictionary<RectTransform*, LayoutRectComponents*>>();
        state.inUse = cv::New<cv::List<LayoutRectComponents*>>();
        state.spare = cv::New<cv::List<LayoutRectComponents*>>();
        state.scratch = cv::New<cv::List<Component*>>();
    }
    return state;
}

// Where the layout's interfaces sit in one C++ type of component, found once by the checked casts
// and applied to every later component of that exact type (its subobjects lie at fixed offsets).
struct LayoutTypeShape
{
    // Zero cannot mark an absent interface, because a subobject may start at the very address of
    // its component.
    static constexpr std::ptrdiff_t kAbsent = PTRDIFF_MIN;
    const std::type_info* type = nullptr;
    std::ptrdiff_t sizeSource = kAbsent;
    std::ptrdiff_t driver = kAbsent;
    std::ptrdiff_t excludable = kAbsent;
    // A self driver is called through its ILayoutDriver pointer, so only the fact is kept here,
    // not a second offset.
    bool selfDriver = false;
    bool childArranger = false;
    // Records that the checked cast succeeded, which is what permits Fill's static_cast to
    // Behaviour.
    bool behaviour = false;

    template <class I>
    static std::ptrdiff_t OffsetOf(Component* component)
    {
        I* cast = cv::As<I>(component);
        // If the interface starts 24 bytes into the component, 24 is kept, and At adds 24 to the
        // address of the next component of that type.
        return cast == nullptr ? kAbsent : reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(component);
    }
    template <class I>
    static I* At(Component* component, std::ptrdiff_t offset)
    {
        return offset == kAbsent ? nullptr : reinterpret_cast<I*>(reinterpret_cast<char*>(component) + offset);
    }
};

// The shapes met so far (component types are few); beyond the table's size, shapes are found again
// for each component.
struct LayoutTypeShapes
{
    static constexpr int32_t kCapacity = 64;
    LayoutTypeShape shapes[kCapacity];
    int32_t count = 0;
};
// Holds type pointers, offsets and flags, nothing that belongs to a single component, so the table
// can outlive every rebuild.
constinit LayoutTypeShapes s_LayoutTypeShapes;

// Returns a copy, since with a full table the shape exists only in this call. The component must
// not be null, because typeid of a dereferenced null pointer throws.
LayoutTypeShape ShapeOf(Component* component)
{
    // typeid gives the most derived type, so components of a subclass get a shape of their own
    // rather than the base class's offsets.
    const std::type_info* type = &typeid(*component);
    LayoutTypeShapes& table = s_LayoutTypeShapes;
    for (int32_t i = 0; i < table.count; ++i)
        if (table.shapes[i].type == type)
            return table.shapes[i];
    LayoutTypeShape shape;
    shape.type = type;
    shape.sizeSource = LayoutTypeShape::OffsetOf<ILayoutSizeSource>(component);
    shape.driver = LayoutTypeShape::OffsetOf<ILayoutDriver>(component);
    shape.excludable = LayoutTypeShape::OffsetOf<ILayoutExcludable>(component);
    shape.selfDriver = cv::As<ILayoutSelfDriver>(component) != nullptr;
    shape.childArranger = cv::As<ILayoutChildArranger>(component) != nullptr;
    shape.behaviour = cv::As<Behaviour>(component) != nullptr;
    if (table.count < LayoutTypeShapes::kCapacity)
        table.shapes[table.count++] = shape;
    return shape;
}
}  // namespace

LayoutRectComponents* LayoutRectComponents::Create()
{
    LayoutRectComponents* entry = cv::New<LayoutRectComponents>();
    entry->activeSizeSources = cv::New<cv::List<ILayoutSizeSource*>>();
    entry->activeSelfDrivers = cv::New<cv::List<ILayoutDriver*>>();
    entry->activeOtherDrivers = cv::New<cv::List<ILayoutDriver*>>();
    entry->excludables = cv::New<cv::List<ILayoutExcludable*>>();
    return entry;
}

void LayoutRectComponents::Clear()
{
    activeSizeSources->Clear();
    activeSelfDrivers->Clear();
    activeOtherDrivers->Clear();
    excludables->Clear();
    // Has to be lowered here, because Fill only ever raises it.
    hasChildArranger = false;
}

// Sorts the components of the rect's object into the entry's lists, in component order. The entry
// must be empty, as Create and Clear leave it, because Fill only adds to what is there.
void LayoutRectComponents::Fill(RectTransform* rect, cv::List<Component*>* scratch)
{
    VEXRA_ASSERT_MAIN_THREAD();
    rect->get_gameObject()->GetComponents<Component>(scratch);
    for (int32_t i = 0; i < scratch->get_Count(); ++i)
    {
        Component* component = (*scratch)[i];
        if (component == nullptr)
            continue;
        const LayoutTypeShape shape = ShapeOf(component);
        ILayoutSizeSource* source = LayoutTypeShape::At<ILayoutSizeSource>(component, shape.sizeSource);
        ILayoutDriver* driver = LayoutTypeShape::At<ILayoutDriver>(component, shape.driver);
        // Excludables and child arrangers are recorded ahead of the active test, so disabled ones
        // are included; size sources and drivers have to pass it first.
        if (ILayoutExcludable* excludable = LayoutTypeShape::At<ILayoutExcludable>(component, shape.excludable))
            excludables->Add(excludable);
        hasChildArranger = hasChildArranger || shape.childArranger;
        if (source == nullptr && driver == nullptr)
            continue;
        // A component that is no Behaviour has no enabled state to ask for and counts as active.
        if (shape.behaviour && !static_cast<Behaviour*>(component)->get_isActiveAndEnabled())
            continue;
        if (source != nullptr)
            activeSizeSources->Add(source);
        if (driver != nullptr)
            (shape.selfDriver ? activeSelfDrivers : activeOtherDrivers)->Add(driver);
    }
    // Drops the references, so that the shared list holds no components between lookups.
    scratch->Clear();
}

void LayoutComponentCache::Begin()
{
    ++CacheState().depth;
}

void LayoutComponentCache::End()
{
    LayoutCacheState& state = CacheState();
    // Only the End that matches the outermost Begin empties the table. With depth 2 the inner End
    // leaves 1 and returns; the next one reaches 0 and goes on. An End without a Begin changes
    // nothing.
    if (state.depth == 0 || --state.depth > 0)
        return;
    for (int32_t i = 0; i < state.inUse->get_Count(); ++i)
    {
        (*state.inUse)[i]->Clear();
        state.spare->Add((*state.inUse)[i]);
    }
    state.inUse->Clear();
    // Must be emptied together with inUse: a rect left here would find an entry that may by then
    // serve another rect.
    state.entries->Clear();
}

// The answer must not be kept past the outermost End, which clears the entry and leaves it to be
// filled for some other rect.
LayoutRectComponents* LayoutComponentCache::Find(RectTransform* rect)
{
    LayoutCacheState& state = CacheState();
    if (state.depth == 0 || rect == nullptr)
        return nullptr;
    LayoutRectComponents* entry = nullptr;
    if (state.entries->TryGetValue(rect, entry))
        return entry;
    if (state.spare->get_Count() > 0)
    {
        // Taken from the end, so that no other element of the list has to move.
        entry = (*state.spare)[state.spare->get_Count() - 1];
        state.spare->RemoveAt(state.spare->get_Count() - 1);
    }
    else
    {
        entry = LayoutRectComponents::Create();
    }
    entry->Fill(rect, state.scratch);
    state.entries->Add(rect, entry);
    state.inUse->Add(entry);
    return entry;
}

// Looks the components up itself even during a rebuild, so it sees changes that the table does
// not. Among equal priorities and equal values the first component stays the source.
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
        // A lower priority is dropped before its property is read at all.
        if (priority < bestPriority)
            continue;
        const float value = selector(candidate);
        // Skipped before bestPriority is raised: a layout element of priority 1 with a width of -1
        // leaves the 120 of a priority 0 source standing.
        if (value < 0.0f)
            continue;
        // A higher priority replaces the result even when its value is smaller.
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
    // Offered (0, 50), (1, -1), (1, 30), (1, 40) and (0, 90) in turn, value goes to 50, stays
    // there because -1 is not set, drops to 30 for the higher priority, rises to 40 among equals,
    // and ignores the 90 of the lower priority.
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
    // Each property keeps its own best priority, so one component can decide the minimum while
    // another decides the preferred size.
    PropertyResolution minimum{0.0f};
    PropertyResolution preference{0.0f};
    PropertyResolution flexibility{0.0f};
    if (LayoutRectComponents* cached = LayoutComponentCache::Find(rect))
    {
        cv::List<ILayoutSizeSource*>* sources = cached->activeSizeSources;
        for (int32_t i = 0; i < sources->get_Count(); ++i)
        {
            ILayoutSizeSource* source = (*sources)[i];
            const int32_t priority = source->GetPriority();
            // An axis other than 0 is read as vertical.
            minimum.Offer(priority, axis == 0 ? source->GetWidthMin() : source->GetHeightMin());
            preference.Offer(priority, axis == 0 ? source->GetWidthPreferred() : source->GetHeightPreferred());
            flexibility.Offer(priority, axis == 0 ? source->GetWidthFlexible() : source->GetHeightFlexible());
        }
        min = minimum.value;
        // With a minimum of 80 and a preferred size of 50, preferred becomes 80; flexible is not
        // held to the minimum.
        preferred = std::max(min, preference.value);
        flexible = flexibility.value;
        return;
    }
    // Outside a rebuild there is no table, so the components are looked up here and filtered by
    // the same active test that Fill applies.
    cv::List<Component*>* components = ListRecycler<Component*>::Obtain();
    rect->get_gameObject()->GetComponents<Component>(components);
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
    // The lambda captures nothing, which lets it convert to the plain function pointer that
    // Selector is.
    return ResolveProperty(rect, [](ILayoutSizeSource* s) { return s->GetWidthMin(); }, 0.0f);
}

float LayoutQuery::MinHeight(RectTransform* rect)
{
    return ResolveProperty(rect, [](ILayoutSizeSource* s) { return s->GetHeightMin(); }, 0.0f);
}

float LayoutQuery::PreferredWidth(RectTransform* rect)
{
    // Walks the components twice, once per property; AxisSizes gets both from one walk.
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
