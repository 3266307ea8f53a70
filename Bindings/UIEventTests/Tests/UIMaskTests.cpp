// Stencil masks and their shared materials, and rect masks' clipping and culling.
#include <string>

#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "UI/Graphics/Image.h"
#include "UI/Masking/Mask.h"
#include "UI/Masking/RectMask.h"
#include "UI/Masking/StencilMaterials.h"

namespace UIEventTests
{
namespace
{
using namespace VexraEngine::UI;

// Checks stencil masking by building small canvas hierarchies, running the will-render pass, and
// reading back the cache entries behind the materials that graphics and masks end up with. SetUp
// makes one base material and an overlay canvas, and the helpers hang images and masks under that
// canvas using that base. Stencil variants of the base are held by StencilMaterialCache, reached
// through static calls, so TearDown empties it before destroying the base. The rect mask fixture
// further down reuses the same canvas and image helper but looks at clip rectangles and cull flags
// instead of materials.
class MaskTest : public UIEventTest
{
protected:
    void SetUp() override
    {
        UIEventTest::SetUp();
        // The base: a material holding the stencil properties the UI shaders declare (their values
        // are what a material of "UI/Default" starts with); nothing here draws.
        ::Material* native = ::Material::CreateMaterial(Shader::GetErrorShader(), 0);
        ASSERT_NE(native, nullptr);
        native->SetName("Base");
        m_Base = static_cast<VexraEngine::Material*>(Wrap(native));
        // Recorded for TearDown, which destroys the natives itself.
        m_Natives.push_back(native);
        for (auto [name, value] : {std::pair{"_StencilRef", 0.0f}, std::pair{"_StencilPass", 0.0f},
                                   std::pair{"_StencilCompare", 8.0f}, std::pair{"_StencilReadMask", 255.0f},
                                   std::pair{"_StencilWriteMask", 255.0f}, std::pair{"_ColorWriteMask", 15.0f}})
            m_Base->SetFloat(cv::Str(name), value);
        // Acquire hands back a base without _StencilRef unchanged, so without this property the
        // mask tests would have no stencil entries to inspect.
        ASSERT_TRUE(m_Base->HasProperty(VexraEngine::Shader::PropertyToID(CV_LIT(u"_StencilRef"))));
        VexraEngine::GameObject* object = Make("Canvas");
        object->AddComponent<VexraEngine::RectTransform>()->set_sizeDelta(Vector2f(200.0f, 200.0f));
        m_Canvas = object->AddComponent<VexraEngine::Canvas>();
        static_cast<UI::Canvas*>(Native(m_Canvas))->m_RenderMode = UI::kRenderModeScreenSpaceOverlay;
        Pass();
    }
    // The order matters: the fixture's objects go first, a pass then runs without them, the cache
    // lets go of its materials, and last the natives those materials were based on are destroyed.
    void TearDown() override
    {
        UIEventTest::TearDown();
        Pass();
        StencilMaterialCache::ReleaseAll();
        for (Object* native : m_Natives)
            DestroyObject(native);
        m_Natives.clear();
    }
    // A null parent puts the image directly under the canvas. Every image starts from m_Base, so a
    // render material equal to m_Base means that no stencil variant was applied.
    Image* MakeImage(const char* name, VexraEngine::GameObject* parent, Vector2f size = Vector2f(50.0f, 50.0f))
    {
        Image* image = MakeGraphicObject<Image>(name, size, parent != nullptr ? parent : m_Canvas->get_gameObject());
        image->set_Material(m_Base);
        return image;
    }
    // The mask goes on the image's own object, so that image is the graphic get_graphic returns.
    Mask* MakeMask(const char* name, VexraEngine::GameObject* parent)
    {
        return MakeImage(name, parent)->get_gameObject()->AddComponent<Mask>();
    }
    // Stencil materials and clip results are read after this pass; changing the hierarchy alone
    // does not build them.
    static void Pass() { VexraEngine::Canvas::SendWillRenderCanvases(); }
    static StencilEntry* EntryOf(VexraEngine::Material* material) { return StencilMaterialCache::EntryOf(material); }
    VexraEngine::Material* m_Base = nullptr;
    VexraEngine::Canvas* m_Canvas = nullptr;
    std::vector<Object*> m_Natives;
};

TEST_F(MaskTest, TwoGraphicsUnderOneMaskShareOneTestMaterialUntilBothAreDisabled)
{
    Mask* mask = MakeMask("Mask", nullptr);
    Image* first = MakeImage("First", mask->get_gameObject());
    Image* second = MakeImage("Second", mask->get_gameObject());
    Pass();
    ASSERT_NE(first->stencilTestMaterial, nullptr);
    EXPECT_EQ(first->stencilTestMaterial, second->stencilTestMaterial);
    StencilEntry* entry = EntryOf(first->stencilTestMaterial);
    ASSERT_NE(entry, nullptr);
    // One user for each child image. The mask's own image is not counted, because it renders with
    // the mask's write material.
    EXPECT_EQ(entry->userCount, 2);
    // One mask above gives the lowest stencil bit: the images test that bit with read mask 1 and,
    // with write mask 0, leave the stencil as it is.
    EXPECT_EQ(entry->reference, 1);
    EXPECT_EQ(entry->readMask, 1);
    EXPECT_EQ(entry->writeMask, 0);
    EXPECT_EQ(entry->comparison, kStencilEqual);
    // Kept in a local so that the entry can still be looked up by material after the images are
    // disabled.
    VexraEngine::Material* shared = first->stencilTestMaterial;
    EXPECT_EQ(first->RenderMaterial(), shared);

    // Disabling gives up the use at once, with no pass in between: the count goes from 2 to 1, and
    // the second disable removes the entry.
    first->set_enabled(false);
    EXPECT_EQ(EntryOf(shared), entry);
    EXPECT_EQ(entry->userCount, 1);
    second->set_enabled(false);
    EXPECT_EQ(EntryOf(shared), nullptr);
}

// A mask with d masks above it has the reference (1 << (d + 1)) - 1, so three levels give 1, 3 and
// 7. The bits below its own belong to the outer masks: they form its read mask when writing, and
// its reference when restoring.
TEST_F(MaskTest, NestedMasksWriteOneBitPerLevelAndRestoreTheOuterLevels)
{
    Mask* outer = MakeMask("Outer", nullptr);
    Mask* middle = MakeMask("Middle", outer->get_gameObject());
    Mask* inner = MakeMask("Inner", middle->get_gameObject());
    Image* inside = MakeImage("Inside", middle->get_gameObject());
    Pass();
    struct Case
    {
        Mask* mask;
        int32_t reference, readMask, writeMask;
        int32_t restoreReference, restoreOperation;
    };
    // The inner mask, traced: reference 7 with read mask 3 compares just the two outer bits, then
    // replaces all three bits under write mask 7; restoring puts back 3, which drops bit 4 and
    // keeps the outer levels. The outermost mask has no outer bits to keep, so it uses full masks
    // and restores by writing zero.
    const Case cases[] = {{outer, 1, 255, 255, 1, kStencilZero},
                          {middle, 3, 1, 3, 1, kStencilReplace},
                          {inner, 7, 3, 7, 3, kStencilReplace}};
    for (const Case& c : cases)
    {
        StencilEntry* write = EntryOf(c.mask->stencilWriteMaterial);
        StencilEntry* restore = EntryOf(c.mask->stencilRestoreMaterial);
        ASSERT_NE(write, nullptr) << c.reference;
        ASSERT_NE(restore, nullptr) << c.reference;
        EXPECT_EQ(write->reference, c.reference);
        EXPECT_EQ(write->readMask, c.readMask);
        EXPECT_EQ(write->writeMask, c.writeMask);
        EXPECT_EQ(write->operation, kStencilReplace);
        EXPECT_EQ(write->colorMask, 15);
        EXPECT_EQ(restore->reference, c.restoreReference);
        EXPECT_EQ(restore->operation, c.restoreOperation);
        // The restore step changes the stencil but must leave no colour on the screen.
        EXPECT_EQ(restore->colorMask, 0);
    }
    // The image lies under Outer and Middle, so it tests bits 1 and 2. Inner is its sibling, and
    // its bit 4 plays no part.
    StencilEntry* tested = EntryOf(inside->stencilTestMaterial);
    ASSERT_NE(tested, nullptr);
    EXPECT_EQ(tested->reference, 3);
    EXPECT_EQ(tested->readMask, 3);
    // The masks' own graphics test through their write materials, not a test material.
    EXPECT_EQ(middle->get_graphic()->RenderMaterial(), middle->stencilWriteMaterial);

    // An invisible mask still writes the stencil.
    outer->set_drawsMaskGraphic(false);
    Pass();
    EXPECT_EQ(EntryOf(outer->stencilWriteMaterial)->colorMask, 0);
    EXPECT_EQ(EntryOf(outer->stencilWriteMaterial)->reference, 1);
}

// Level i has the reference (1 << (i + 1)) - 1, so Level7 reaches 255 and uses up an eight-bit
// stencil. A ninth level would need 511, so it gets no write material and its graphic keeps the
// plain base.
TEST_F(MaskTest, ANinthNestedMaskLogsOnItsObjectAndDoesNotMask)
{
    VexraEngine::GameObject* parent = nullptr;
    Mask* masks[9];
    for (int32_t i = 0; i < 9; ++i)
    {
        masks[i] = MakeMask(("Level" + std::to_string(i)).c_str(), parent);
        parent = masks[i]->get_gameObject();
    }
    // Created before the pass, because the message is logged while the pass builds the materials.
    LogCapture log;
    Pass();
    EXPECT_EQ(EntryOf(masks[7]->stencilWriteMaterial)->reference, 255);
    EXPECT_EQ(masks[8]->stencilWriteMaterial, nullptr);
    EXPECT_EQ(masks[8]->get_graphic()->RenderMaterial(), m_Base);
    const std::string text = "Mask Level8 is nested 9 masks deep: at most 8 levels mask, this one does not";
    // Once per material build of the ninth mask's graphic.
    ASSERT_GE(log.CountOf(text), 1u);
    // The message may come more than once, so each occurrence is checked for the object it names:
    // the mask's GameObject, not the Mask component.
    for (const CapturedMessage& message : log.Messages())
    {
        if (message.message == text)
        {
            EXPECT_EQ(message.instanceID, masks[8]->get_gameObject()->GetInstanceID());
        }
    }
}

TEST_F(MaskTest, ABaseWithoutStencilPropertiesWarnsAndIsUsedAsItIs)
{
    ::Material* plain = ::Material::CreateMaterial(Shader::GetErrorShader(), 0);
    ASSERT_NE(plain, nullptr);
    plain->SetName("Plain");
    m_Natives.push_back(plain);
    auto* material = static_cast<VexraEngine::Material*>(Wrap(plain));
    LogCapture log;
    // The very same material comes back and no entry is made for it, so the cache has nothing to
    // release here.
    EXPECT_EQ(StencilMaterialCache::Acquire(material, 1, kStencilReplace, kStencilAlways, 15), material);
    EXPECT_EQ(log.CountOf("Material Plain has no _StencilRef property: it is used without stencil"), 1u);
    EXPECT_EQ(StencilMaterialCache::get_entryCount(), 0);
    // Nothing to test or write: the base, no entry.
    EXPECT_EQ(StencilMaterialCache::Acquire(m_Base, 0, kStencilKeep, kStencilAlways, 15), m_Base);
    EXPECT_EQ(StencilMaterialCache::get_entryCount(), 0);
    VexraEngine::Material* made = StencilMaterialCache::Acquire(m_Base, 1, kStencilReplace, kStencilAlways, 15);
    // The name spells out the entry's settings. The call gives neither mask, and both come out as
    // 255; operation 2 is replace and comparison 8 is always.
    EXPECT_EQ(Utf8Of(made->get_name()),
              "Stencil Id:1, Op:2, Comp:8, WriteMask:255, ReadMask:255, ColorMask:15 AlphaClip:True (Base)");
    EXPECT_EQ(made->GetFloat(CV_LIT(u"_StencilRef")), 1.0f);
    EXPECT_EQ(made->GetFloat(CV_LIT(u"_StencilPass")), 2.0f);
    // The single Acquire that made the entry is matched by a single Release, which removes it.
    StencilMaterialCache::Release(made);
    EXPECT_EQ(StencilMaterialCache::get_entryCount(), 0);
}

TEST_F(MaskTest, AnInactiveMaskOnTheGraphicsObjectLeavesTheTestToTheGraphic)
{
    Mask* outer = MakeMask("Outer", nullptr);
    Mask* own = MakeMask("Own", outer->get_gameObject());
    // Disabled before the first pass, so Own never takes part as a level. Its image is then an
    // ordinary graphic under Outer, with one level to test and therefore reference 1.
    own->set_enabled(false);
    Pass();
    Image* graphic = static_cast<Image*>(own->get_graphic());
    ASSERT_NE(graphic->stencilTestMaterial, nullptr);
    EXPECT_EQ(EntryOf(graphic->stencilTestMaterial)->reference, 1);
}

class RectMaskTest : public MaskTest
{
protected:
    // The player's canvas frame: the rebuild pass, then each canvas applies its renderers' pending
    // changes (which clears their moved state).
    static void CanvasFrame()
    {
        // The rebuild has to come first: culling looks at the moved state, and SyncJobs clears it.
        UI::CanvasWillRenderCanvases();
        for (UI::Canvas* canvas : UI::CanvasManager::Get().GetRootList())
            canvas->SyncJobs();
    }
};

TEST_F(RectMaskTest, NestedRectMasksClipToTheirIntersectionAndAMovedGraphicIsCulledNextPass)
{
    // Outer 100 x 100 at the centre, inner 100 x 100 moved 50 right: their overlap is 50 x 100.
    VexraEngine::GameObject* outerObject = Make("Outer", m_Canvas->get_gameObject());
    outerObject->AddComponent<VexraEngine::RectTransform>()->set_sizeDelta(Vector2f(100.0f, 100.0f));
    RectMask2D* outer = outerObject->AddComponent<RectMask2D>();
    VexraEngine::GameObject* innerObject = Make("Inner", outerObject);
    VexraEngine::RectTransform* innerRect = innerObject->AddComponent<VexraEngine::RectTransform>();
    innerRect->set_sizeDelta(Vector2f(100.0f, 100.0f));
    innerRect->set_anchoredPosition(Vector2f(50.0f, 0.0f));
    RectMask2D* inner = innerObject->AddComponent<RectMask2D>();
    // Centred on the inner mask at x 50, the image spans x 40 to 60. It only partly overlaps the
    // clip range of 0 to 50, which is enough to keep it drawn.
    Image* image = MakeImage("Clipped", innerObject, Vector2f(20.0f, 20.0f));
    Pass();
    // A graphic registers with its nearest mask alone, which is why the outer mask has no targets.
    // The inner mask applies the outer one through its chain, where the outer mask comes first.
    EXPECT_EQ(image->clipParent, inner);
    EXPECT_EQ(inner->get_targetCount(), 1);
    EXPECT_EQ(outer->get_targetCount(), 0);
    ASSERT_EQ(inner->maskChain->get_Count(), 2);
    EXPECT_EQ((*inner->maskChain)[0], outer);
    EXPECT_TRUE(inner->lastClipValid);
    // Outer covers x -50 to 50 and inner 0 to 100, so they share 0 to 50; both cover y -50 to 50.
    const Rectf expected(0.0f, -50.0f, 50.0f, 100.0f);
    EXPECT_NEAR(inner->lastClipRect.x, expected.x, 1e-3f);
    EXPECT_NEAR(inner->lastClipRect.y, expected.y, 1e-3f);
    EXPECT_NEAR(inner->lastClipRect.width, expected.width, 1e-3f);
    EXPECT_NEAR(inner->lastClipRect.height, expected.height, 1e-3f);
    EXPECT_FALSE(image->GetCanvasRenderer()->get_cull());

    // Moved outside the intersection: culled next pass.
    static int32_t culls = 0;
    // The listener captures nothing, so it counts in a static, which must be reset in case the
    // test runs again in the same process.
    culls = 0;
    image->get_cullStateChanged()->AddListener(
        CullStateEvent::Action::FromLambda([](bool) { ++culls; }));
    // The image now spans x -60 to -40. It still touches the outer mask but misses the
    // intersection, so this also shows that the combined rectangle decides.
    image->GetRectTransform()->set_anchoredPosition(Vector2f(-100.0f, 0.0f));
    Pass();
    EXPECT_TRUE(image->GetCanvasRenderer()->get_cull());
    EXPECT_EQ(culls, 1);
    // Removing the target turns its clipping off at once.
    inner->RemoveClipTarget(image);
    EXPECT_EQ(inner->get_targetCount(), 0);
}

TEST_F(RectMaskTest, AnUnmovedGraphicUnderAnUnchangedRectangleIsNotCulledAgainAndAMoveOrAMaskChangeRecullsIt)
{
    // The cull flag is turned on behind the mask's back: a target the pass re-tests is un-culled
    // (it lies inside), one it skips stays culled.
    VexraEngine::GameObject* maskObject = Make("Mask", m_Canvas->get_gameObject());
    VexraEngine::RectTransform* maskRect = maskObject->AddComponent<VexraEngine::RectTransform>();
    maskRect->set_sizeDelta(Vector2f(100.0f, 100.0f));
    RectMask2D* mask = maskObject->AddComponent<RectMask2D>();
    Image* image = MakeImage("Inside", maskObject, Vector2f(20.0f, 20.0f));
    // The frames let the first layout and clipping settle and clear the moved state; the cases
    // need an unmoved starting point, as asserted below.
    CanvasFrame();
    CanvasFrame();
    VexraEngine::CanvasRenderer* renderer = image->GetCanvasRenderer();
    ASSERT_EQ(image->clipParent, mask);
    ASSERT_FALSE(renderer->get_cull());
    ASSERT_FALSE(renderer->get_hasMoved());
    struct Case
    {
        const char* what;
        void (*change)(Image*, VexraEngine::RectTransform*);
        bool culledAfter;
    };
    // The cases run in order on the same objects. In the last one the image, moved to x 0 to 20 by
    // the case before, still lies inside the narrowed mask's -45 to 45, so a re-test clears the
    // flag.
    const Case cases[] = {
        {"unmoved under an unchanged rectangle: skipped", [](Image*, VexraEngine::RectTransform*) {}, true},
        {"moved within the mask: re-tested",
         [](Image* graphic, VexraEngine::RectTransform*) {
             graphic->GetRectTransform()->set_anchoredPosition(Vector2f(10.0f, 0.0f));
         },
         false},
        {"unmoved under a changed rectangle: re-tested",
         [](Image*, VexraEngine::RectTransform* rect) { rect->set_sizeDelta(Vector2f(90.0f, 100.0f)); }, false},
    };
    for (const Case& c : cases)
    {
        renderer->set_cull(true);
        c.change(image, maskRect);
        CanvasFrame();
        EXPECT_EQ(renderer->get_cull(), c.culledAfter) << c.what;
        // A second frame absorbs this case's change, so that the next case starts unmoved and
        // under an unchanged rectangle.
        CanvasFrame();
    }
    // The skipped graphic is re-tested once it moves.
    image->GetRectTransform()->set_anchoredPosition(Vector2f(0.0f, 0.0f));
    CanvasFrame();
    EXPECT_FALSE(renderer->get_cull());
}
}  // namespace
}  // namespace UIEventTests
