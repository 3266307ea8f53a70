// The layout queries' priority rule and the layout element's settings.
#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "UI/Layout/LayoutQueries.h"

namespace UIEventTests
{
using namespace VexraEngine::UI;

// A size source that answers its fields (negative: not set).
class SizeSource final : public VexraEngine::MonoBehaviour, public ILayoutSizeSource
{
public:
    // Width is the only axis a test can set here. The flexible width and all three height getters
    // answer a fixed -1, which reads as not set.
    float minWidth = -1.0f;
    float preferredWidth = -1.0f;
    int32_t priority = 0;
    System::Object* CvObject() noexcept override { return this; }
    void ComputeInputHorizontal() override {}
    void ComputeInputVertical() override {}
    float GetWidthMin() override { return minWidth; }
    float GetWidthPreferred() override { return preferredWidth; }
    float GetWidthFlexible() override { return -1.0f; }
    float GetHeightMin() override { return -1.0f; }
    float GetHeightPreferred() override { return -1.0f; }
    float GetHeightFlexible() override { return -1.0f; }
    int32_t GetPriority() override { return priority; }
    CV_CLASS(SizeSource, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(minWidth, preferredWidth, priority),
             CV_INTERFACES(ILayoutSizeSource));
};

void RegisterLayoutQueryTestScripts(cv::Image* image)
{
    cv::RegisterClass<SizeSource>(image);
}

namespace
{
class LayoutQueryTest : public UIEventTest
{
protected:
    VexraEngine::RectTransform* MakeRect(const char* name)
    {
        VexraEngine::GameObject* object = Make(name);
        return object->AddComponent<VexraEngine::RectTransform>();
    }
};

TEST_F(LayoutQueryTest, NoSourceGivesZeroAndTheElementsPriorityBeatsALowerSource)
{
    VexraEngine::RectTransform* rect = MakeRect("Plain");
    for (int32_t axis : {0, 1})
    {
        // With nothing on the object to answer, each query falls back to 0 on both axes.
        EXPECT_EQ(LayoutQuery::MinSize(rect, axis), 0.0f);
        EXPECT_EQ(LayoutQuery::PreferredSize(rect, axis), 0.0f);
        EXPECT_EQ(LayoutQuery::FlexibleSize(rect, axis), 0.0f);
    }
    // A null rect is accepted and answers 0 as well.
    EXPECT_EQ(LayoutQuery::PreferredSize(nullptr, 0), 0.0f);

    VexraEngine::RectTransform* sized = MakeRect("Sized");
    SizeSource* source = sized->get_gameObject()->AddComponent<SizeSource>();
    source->preferredWidth = 120.0f;
    LayoutElement* element = sized->get_gameObject()->AddComponent<LayoutElement>();
    // The element has no preferred width yet, so its unset value is passed over and the source's
    // 120 stands, whatever the element's priority.
    EXPECT_EQ(LayoutQuery::PreferredSize(sized, 0), 120.0f);
    element->set_widthPreferred(50.0f);
    // Priority decides before size: the element's 50 replaces the source's larger 120, as the
    // source stays at priority 0.
    EXPECT_EQ(LayoutQuery::PreferredSize(sized, 0), 50.0f);
    source->minWidth = 70.0f;
    // The preferred size is never below the minimum. The element sets no minimum, so the source's
    // 70 counts, and the larger of 70 and 50 is returned.
    EXPECT_EQ(LayoutQuery::PreferredSize(sized, 0), 70.0f);
    element->set_enabled(false);
    // A disabled element drops out of the query, which leaves the source alone: the larger of its
    // minimum 70 and preferred 120.
    EXPECT_EQ(LayoutQuery::PreferredSize(sized, 0), 120.0f);
}

TEST_F(LayoutQueryTest, EqualPrioritiesTakeTheLargestValueAndItsSource)
{
    VexraEngine::RectTransform* rect = MakeRect("Pair");
    SizeSource* first = rect->get_gameObject()->AddComponent<SizeSource>();
    SizeSource* second = rect->get_gameObject()->AddComponent<SizeSource>();
    first->preferredWidth = 30.0f;
    second->preferredWidth = 40.0f;
    ILayoutSizeSource* source = nullptr;
    EXPECT_EQ(LayoutQuery::ResolveProperty(
                  rect, [](ILayoutSizeSource* s) { return s->GetWidthPreferred(); }, 0.0f, source),
              40.0f);
    EXPECT_EQ(source, static_cast<ILayoutSizeSource*>(second));
    second->preferredWidth = 30.0f;
    // On a full tie at 30 the component added first stays the reported source. The default of 100
    // is above both values, yet a source is still reported.
    LayoutQuery::ResolveProperty(rect, [](ILayoutSizeSource* s) { return s->GetWidthPreferred(); }, 100.0f, source);
    EXPECT_EQ(source, static_cast<ILayoutSizeSource*>(first));
}

TEST_F(LayoutQueryTest, TheElementRequestsARebuildOnlyOnARealChangeWhileActive)
{
    VexraEngine::RectTransform* rect = MakeRect("Element");
    LayoutElement* element = rect->get_gameObject()->AddComponent<LayoutElement>();
    // Counts are compared with this baseline, so requests made while the component was added and
    // enabled don't matter.
    const int32_t afterEnable = element->m_RebuildRequests;
    // The minimum width already holds -1, so this assignment changes nothing and must not raise
    // the count.
    element->set_widthMin(-1.0f);
    EXPECT_EQ(element->m_RebuildRequests, afterEnable);
    element->set_widthMin(10.0f);
    EXPECT_EQ(element->m_RebuildRequests, afterEnable + 1);
    rect->get_gameObject()->SetActive(false);
    // Read again after deactivating, so that a request made by SetActive itself is not blamed on
    // the setter below.
    const int32_t inactive = element->m_RebuildRequests;
    // While inactive, the setter still stores the value but asks for no rebuild.
    element->set_heightFlexible(2.0f);
    EXPECT_EQ(element->get_heightFlexible(), 2.0f);
    EXPECT_EQ(element->m_RebuildRequests, inactive);
}
}  // namespace
}  // namespace UIEventTests
