#pragma once
// The layout's size questions: every object answers a minimum, a preferred and a flexible size per
// axis (0 horizontal, 1 vertical) through its ILayoutSizeSource components; LayoutQuery picks one
// answer per property (the highest priority wins; among equal priorities the largest value; a
// negative value is not set and is skipped). LayoutElement overrides the other components'
// answers with priority 1.
//
//     float width = LayoutQuery::PreferredSize(rect, 0);   // never below the resolved minimum
//
// The other interfaces are what the layout pass dispatches on: ILayoutDriver (and its refinements
// ILayoutSelfDriver and ILayoutChildArranger) and ILayoutExcludable.
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "UI/EventSystems/EventData.h"

namespace VexraEngine::UI
{
class ILayoutSizeSource : public System::Interface
{
public:
    virtual void ComputeInputHorizontal() = 0;
    virtual void ComputeInputVertical() = 0;
    virtual float GetWidthMin() = 0;
    virtual float GetWidthPreferred() = 0;
    virtual float GetWidthFlexible() = 0;
    virtual float GetHeightMin() = 0;
    virtual float GetHeightPreferred() = 0;
    virtual float GetHeightFlexible() = 0;
    virtual int32_t GetPriority() = 0;
    CV_INTERFACE(ILayoutSizeSource,
                 CV_METHODS(ComputeInputHorizontal, ComputeInputVertical, GetWidthMin, GetWidthPreferred,
                            GetWidthFlexible, GetHeightMin, GetHeightPreferred, GetHeightFlexible, GetPriority));
};

class ILayoutDriver : public System::Interface
{
public:
    virtual void ApplyLayoutHorizontal() = 0;
    virtual void ApplyLayoutVertical() = 0;
    CV_INTERFACE(ILayoutDriver, CV_METHODS(ApplyLayoutHorizontal, ApplyLayoutVertical));
};

class ILayoutSelfDriver : public ILayoutDriver
{
public:
    CV_INTERFACE(ILayoutSelfDriver, cvb.Implements<ILayoutDriver>());
};

class ILayoutChildArranger : public ILayoutDriver
{
public:
    CV_INTERFACE(ILayoutChildArranger, cvb.Implements<ILayoutDriver>());
};

class ILayoutExcludable : public System::Interface
{
public:
    virtual bool get_excludeFromLayout() = 0;
    CV_INTERFACE(ILayoutExcludable, CV_METHODS(get_excludeFromLayout));
};

class LayoutElement final : public EventSystems::UIComponentBase, public ILayoutSizeSource, public ILayoutExcludable
{
public:
    bool excludeFromLayout = false;
    float widthMin = -1.0f;
    float heightMin = -1.0f;
    float widthPreferred = -1.0f;
    float heightPreferred = -1.0f;
    float widthFlexible = -1.0f;
    float heightFlexible = -1.0f;
    // Rebuild requests made while active (each marks the element's layout for rebuild).
    int32_t m_RebuildRequests = 0;

    System::Object* CvObject() noexcept override { return this; }
    bool get_excludeFromLayout() override { return excludeFromLayout; }
    void set_excludeFromLayout(bool value);
    float get_widthMin() const { return widthMin; }
    void set_widthMin(float value) { Store(widthMin, value); }
    float get_heightMin() const { return heightMin; }
    void set_heightMin(float value) { Store(heightMin, value); }
    float get_widthPreferred() const { return widthPreferred; }
    void set_widthPreferred(float value) { Store(widthPreferred, value); }
    float get_heightPreferred() const { return heightPreferred; }
    void set_heightPreferred(float value) { Store(heightPreferred, value); }
    float get_widthFlexible() const { return widthFlexible; }
    void set_widthFlexible(float value) { Store(widthFlexible, value); }
    float get_heightFlexible() const { return heightFlexible; }
    void set_heightFlexible(float value) { Store(heightFlexible, value); }
    void ComputeInputHorizontal() override {}
    void ComputeInputVertical() override {}
    float GetWidthMin() override { return widthMin; }
    float GetWidthPreferred() override { return widthPreferred; }
    float GetWidthFlexible() override { return widthFlexible; }
    float GetHeightMin() override { return heightMin; }
    float GetHeightPreferred() override { return heightPreferred; }
    float GetHeightFlexible() override { return heightFlexible; }
    int32_t GetPriority() override { return 1; }
    // Nothing while inactive.
    void RequestRebuild();
    void OnEnable() override { RequestRebuild(); }
    void OnDisable() override { RequestRebuild(); }
    void OnTransformParentChanged() override { RequestRebuild(); }
    void OnBeforeTransformParentChanged() override { RequestRebuild(); }
    void OnDidApplyAnimationProperties() override { RequestRebuild(); }

    CV_CLASS(LayoutElement, EventSystems::UIComponentBase,
             CV_SERIALIZED(excludeFromLayout, widthMin, heightMin, widthPreferred, heightPreferred, widthFlexible,
                           heightFlexible),
             CV_NONSERIALIZED(m_RebuildRequests), CV_INTERFACES(ILayoutSizeSource, ILayoutExcludable),
             VEXRA_COMPONENT_MENU("Layout/Layout Element", 140));

private:
    void Store(float& field, float value);
};

// The layout components of one rect as one rebuild of a layout root sees them: looked up from the
// engine once per rebuild, although the four passes, the groups' child collection and the size
// questions ask for them several times a rect. Active-only lists hold the behaviours that were
// active and enabled when the rect was first asked about in the rebuild.
class LayoutRectComponents final : public System::Object
{
public:
    cv::List<ILayoutSizeSource*>* activeSizeSources = nullptr;
    cv::List<ILayoutDriver*>* activeSelfDrivers = nullptr;
    cv::List<ILayoutDriver*>* activeOtherDrivers = nullptr;
    cv::List<ILayoutExcludable*>* excludables = nullptr;
    // Any child arranger, active or not.
    bool hasChildArranger = false;

    static LayoutRectComponents* Create();
    void Fill(RectTransform* rect, cv::List<Component*>* scratch);
    void Clear();
    CV_CLASS(LayoutRectComponents, System::Object,
             CV_NONSERIALIZED(activeSizeSources, activeSelfDrivers, activeOtherDrivers, excludables, hasChildArranger));
};

// The per-rebuild table of LayoutRectComponents. While a layout rebuild runs (between Begin and
// End, which nest) Find answers a rect's components, looked up at its first question; otherwise it
// answers null and callers look the components up themselves. A component added, removed, enabled
// or disabled by layout code during a rebuild is seen from the next rebuild on.
class LayoutComponentCache final : public System::Object
{
public:
    static void Begin();
    static void End();
    static LayoutRectComponents* Find(RectTransform* rect);
    CV_CLASS(LayoutComponentCache, System::Object);
};

class LayoutQuery final : public System::Object
{
public:
    using Selector = float (*)(ILayoutSizeSource*);
    static float MinSize(RectTransform* rect, int32_t axis) { return axis == 0 ? MinWidth(rect) : MinHeight(rect); }
    static float PreferredSize(RectTransform* rect, int32_t axis)
    {
        return axis == 0 ? PreferredWidth(rect) : PreferredHeight(rect);
    }
    static float FlexibleSize(RectTransform* rect, int32_t axis)
    {
        return axis == 0 ? FlexibleWidth(rect) : FlexibleHeight(rect);
    }
    // The three sizes of an axis from one look at the rect's components: the same answers as
    // MinSize, PreferredSize and FlexibleSize.
    static void AxisSizes(RectTransform* rect, int32_t axis, float& min, float& preferred, float& flexible);
    static float MinWidth(RectTransform* rect);
    static float MinHeight(RectTransform* rect);
    static float PreferredWidth(RectTransform* rect);
    static float PreferredHeight(RectTransform* rect);
    static float FlexibleWidth(RectTransform* rect);
    static float FlexibleHeight(RectTransform* rect);
    // The answer of the highest priority (the largest value among equals; negative values skipped;
    // behaviours that are not active and enabled skipped), defaultValue when none; 0 for a missing
    // rect. source is the component that gave it (none when none did).
    static float ResolveProperty(RectTransform* rect, Selector selector, float defaultValue,
                                 ILayoutSizeSource*& source);
    static float ResolveProperty(RectTransform* rect, Selector selector, float defaultValue)
    {
        ILayoutSizeSource* source = nullptr;
        return ResolveProperty(rect, selector, defaultValue, source);
    }
    CV_CLASS(LayoutQuery, System::Object);
};
}  // namespace VexraEngine::UI
