// VexraEngine.Sprite, SpriteRenderer, Sprites.DataUtility, SortingLayer and ReflectionProbe through
// their internal calls: a sprite's fields and render data by packing kind (a tight-packed one has
// no texture rectangle), the data utility's answers as the sprite area gives them, a renderer's
// sprite and colour, sorting-layer values around the default layer, and a probe render asked for
// by a script.
#include <functional>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/SpriteRenderer.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptingAPI/VectorClasses.h"

namespace
{
// Builds native objects, calls them through their managed wrappers, and compares the answers with
// the native state or with literal numbers. MakeSprite supplies the sprite tests with one known
// layout, while Native and Wrap cross between the two sides. Instance ids of the made sprites and
// textures go into m_Made. Several tests destroy the native object and keep its wrapper, to see
// how a call answers once nothing is behind it. The sorting-layer and probe tests also put
// managers in place, so each has to undo that itself.
class SpriteBindingsTest : public BindingsTest
{
protected:
    // A 64 x 32 sprite of a 128 x 64 texture, its texture rectangle (16, 8, 48, 24) placed at (4, 2),
    // borders 2, 4, 6, 8, under the packing settings given.
    ::Sprite* MakeSprite(uint32_t settings, ::Texture2D** texture = nullptr)
    {
        // The atlas is constructed from the managed side, so the native texture used below is the
        // one its constructor made.
        VexraEngine::Texture2D* managed = cv::New<VexraEngine::Texture2D>();
        managed->Construct(128, 64, 4, false, false);
        auto* atlas = static_cast<::Texture2D*>(Native(managed));
        m_Made.push_back(atlas->GetInstanceID());
        ::Sprite* sprite = Object::Produce<::Sprite>();
        // Reset comes before the setters, so the values given here are the last ones written.
        sprite->Reset();
        sprite->SetName("Sprite");
        m_Made.push_back(sprite->GetInstanceID());
        sprite->SetRect(Rectf(0, 0, 64, 32));
        // x and z are the horizontal borders, y and w the vertical ones: the minimum size expected
        // later is 2 + 6 by 4 + 8.
        sprite->SetBorder(Vector4f(2, 4, 6, 8));
        sprite->SetPixelsToUnits(32);
        SpriteRenderData& data = sprite->GetRenderData();
        data.texture = PPtr<::Texture2D>::FromInstanceID(atlas->GetInstanceID());
        // Only the Rectf part of textureRect is assigned. The values are x, y, width, height, so
        // the rectangle ends at 16 + 48 = 64 and 8 + 24 = 32.
        static_cast<Rectf&>(data.textureRect) = Rectf(16, 8, 48, 24);
        data.textureRectOffset = Vector2f(4, 2);
        // The raw word is written whole, so a test can choose bit combinations directly, such as
        // rectangle mode on a sprite that is not packed.
        data.settingsRaw = settings;
        if (texture != nullptr)
            *texture = atlas;
        return sprite;
    }
    static VexraEngine::Sprite* Managed(::Sprite* sprite) { return static_cast<VexraEngine::Sprite*>(Wrap(sprite)); }
};
}  // namespace

TEST_F(SpriteBindingsTest, ASpriteAnswersItsFieldsAndOnlyARectanglePackedOneItsTextureRect)
{
    // In settings, bit 0 marks a packed sprite and bit 1 rectangle mode; rotation starts at bit 2.
    // The texture rectangle is invalid only with bit 0 set and bit 1 clear: 1 and 1 | (2 << 2) = 9
    // are invalid, while 0, 2 and 3 are valid.
    struct Case
    {
        const char* kind;
        uint32_t settings;
        bool packed, textureRectValid;
    } cases[] = {
        {"not packed", 0, false, true},
        {"tight-packed", 1, true, false},
        {"rectangle-packed", 3, true, true},
        {"not packed, rectangle mode", 2, false, true},
        {"tight-packed, rotated", 1 | (2u << 2), true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        ::Texture2D* atlas = nullptr;
        VexraEngine::Sprite* sprite = Managed(MakeSprite(c.settings, &atlas));
        EXPECT_EQ(sprite->get_rect(), Rectf(0, 0, 64, 32));
        EXPECT_EQ(sprite->get_pixelsPerUnit(), 32.0f);
        EXPECT_EQ(sprite->get_border(), Vector4f(2, 4, 6, 8));
        // Pointer equality shows that the getter leads back to the same native texture, not to an
        // equal copy.
        EXPECT_EQ(Native(sprite->get_texture()), atlas);
        EXPECT_EQ(sprite->get_associatedAlphaSplitTexture(), nullptr);
        EXPECT_EQ(sprite->get_packed(), c.packed);
        // A tight-packed sprite's rectangle is reported as invalid and still read as stored.
        LogCapture log;
        // Both getters run exactly once after the capture starts, because the counts below expect
        // one message per getter.
        EXPECT_EQ(sprite->get_textureRect(), Rectf(16, 8, 48, 24));
        EXPECT_EQ(sprite->get_textureRectOffset(), Vector2f(4, 2));
        const size_t invalid = c.textureRectValid ? 0u : 1u;
        EXPECT_EQ(log.CountOf("Sprite is not rectangle-packed. TextureRect is invalid."), invalid) << log.Console();
        EXPECT_EQ(log.CountOf("Sprite is not rectangle-packed. TextureRectOffset is invalid."), invalid);
        // The total closes the check: two messages for a tight-packed sprite, none for the others,
        // and no further message of another kind.
        EXPECT_EQ(log.Count(), 2 * invalid);
    }
}

TEST_F(SpriteBindingsTest, TheDataUtilityAnswersWhatTheSpriteAreaComputes)
{
    ::Sprite* native = MakeSprite(0);
    VexraEngine::Sprite* sprite = Managed(native);
    using VexraEngine::Sprites::DataUtility;
    // The first comparison ties the binding to the native function, the next one to fixed numbers,
    // so an error common to both sides would still show.
    EXPECT_EQ(DataUtility::GetOuterUV(sprite), SpriteDataUtility::GetOuterUV(*native));
    // Worked out: 16 / 128 = 0.125, 8 / 64 = 0.125, 64 / 128 = 0.5 and 32 / 64 = 0.5, that is the
    // left, bottom, right and top edges over the texture size.
    EXPECT_EQ(DataUtility::GetOuterUV(sprite), Vector4f(16.0f / 128, 8.0f / 64, 64.0f / 128, 32.0f / 64));
    EXPECT_EQ(DataUtility::GetInnerUV(sprite), SpriteDataUtility::GetInnerUV(*native));
    // With borders that are not zero the inner set must differ, which would catch one call being
    // bound to the other's function.
    EXPECT_NE(DataUtility::GetInnerUV(sprite), DataUtility::GetOuterUV(sprite));
    EXPECT_EQ(DataUtility::GetPadding(sprite), SpriteDataUtility::GetPadding(*native));
    EXPECT_EQ(DataUtility::GetMinSize(sprite), Vector2f(2 + 6, 4 + 8));
    // Without borders the least size is nothing; without a texture both UV sets are the unit square.
    ::Sprite* plain = MakeSprite(0);
    plain->SetBorder(Vector4f(0, 0, 0, 0));
    // An empty PPtr takes the texture away, while the texture rectangle stays as stored.
    plain->GetRenderData().texture = PPtr<::Texture2D>();
    EXPECT_EQ(DataUtility::GetMinSize(Managed(plain)), Vector2f(0, 0));
    EXPECT_EQ(DataUtility::GetOuterUV(Managed(plain)), Vector4f(0, 0, 1, 1));
    EXPECT_EQ(DataUtility::GetInnerUV(Managed(plain)), Vector4f(0, 0, 1, 1));
    // The sprite is unwrapped like `this`: null and destroyed ones raise.
    const std::function<void()> calls[] = {
        [] { DataUtility::GetOuterUV(nullptr); },
        [] { DataUtility::GetInnerUV(nullptr); },
        [] { DataUtility::GetPadding(nullptr); },
        [] { DataUtility::GetMinSize(nullptr); },
    };
    for (const auto& call : calls)
        EXPECT_MANAGED_THROW(call(), System::NullReferenceException, "");
    // The wrapper was taken before this, so it is still a non-null reference whose native sprite
    // is gone.
    DestroyObject(native);
    EXPECT_MANAGED_THROW(DataUtility::GetMinSize(sprite), System::NullReferenceException, "");
    EXPECT_MANAGED_THROW(sprite->get_packed(), System::NullReferenceException, "");
}

TEST_F(SpriteBindingsTest, ARendererTakesItsSpriteByIdAndKeepsItsColour)
{
    GameObject* host = MakeGameObject("Sprite host");
    auto* native = static_cast<::SpriteRenderer*>(AddComponent(*host, ::SpriteRenderer::GetClassTypeStatic()));
    // Stops the test here if the component could not be added, since native is dereferenced below.
    ASSERT_NE(native, nullptr);
    auto* renderer = static_cast<VexraEngine::SpriteRenderer*>(Wrap(native));
    EXPECT_EQ(renderer->get_color(), ColorRGBAf(1, 1, 1, 1));
    renderer->set_color(ColorRGBAf(0.25f, 0.5f, 0.75f, 0.5f));
    // The colour is read on both sides. Its components are exact binary fractions, so plain
    // equality holds, and red, green and blue differ, so swapped channels would show.
    EXPECT_EQ(native->GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 0.5f));
    EXPECT_EQ(renderer->get_color(), ColorRGBAf(0.25f, 0.5f, 0.75f, 0.5f));
    ::Sprite* sprite = MakeSprite(0);
    renderer->set_sprite(Managed(sprite));
    EXPECT_EQ(native->GetSprite(), sprite);
    renderer->set_sprite(nullptr);
    EXPECT_EQ(native->GetSprite(), nullptr);
    // A destroyed sprite is no sprite.
    VexraEngine::Sprite* gone = Managed(MakeSprite(0));
    // Only the native sprite is destroyed. The reference passed next is not null, unlike in the
    // case before.
    DestroyObject(static_cast<Object*>(Native(gone)));
    renderer->set_sprite(gone);
    EXPECT_EQ(native->GetSprite(), nullptr);
}

namespace
{
// The stored form of a tag manager: no tags, no user layers, the sorting layers given.
TransferBytes StoredSortingLayers(const std::vector<std::pair<std::string, uint32_t>>& layers)
{
    // Derives from the stream base with itself as the template argument, which lets the chained
    // calls below work on this type.
    struct Stream : BasicStoredStream<Stream>
    {
        using BasicStoredStream::BasicStoredStream;
    } stream;
    // The order is the stored layout: tags, user layers, then the count of sorting layers followed
    // by a name and an id for each. The two empty lists must be written too, or the reader would
    // take the layer count for something else.
    stream.Strings({}).Strings({}).Int(static_cast<int32_t>(layers.size()));
    for (const auto& layer : layers)
        stream.String(layer.first).Int(static_cast<int32_t>(layer.second));
    return stream.Get();
}
}  // namespace

TEST_F(SpriteBindingsTest, SortingLayerValuesCountFromTheDefaultLayer)
{
    // Without a tag manager every id is 0.
    SetGameManager(kTagManager, nullptr);
    EXPECT_EQ(VexraEngine::SortingLayer::GetLayerValueFromID(7), 0);
    TagManager* tags = Object::Produce<TagManager>();
    tags->Reset();
    SetGameManager(kTagManager, tags);
    // A failed read ends the test, because the values below mean nothing without these four
    // layers.
    ASSERT_TRUE(ReadObjectBytes(*tags, StoredSortingLayers({{"Back", 7}, {"Default", 0}, {"Front", 9}, {"Top", 11}})));
    struct Case
    {
        // A value is the layer's position minus that of the default layer, which has id 0 and
        // stands at index 1. Back gives 0 - 1 = -1, Front 2 - 1 = 1 and Top 3 - 1 = 2. Ids that no
        // layer has, 12345 and -1, give 0, the same as the default layer.
        int32_t id, value;
    } cases[] = {{0, 0}, {7, -1}, {9, 1}, {11, 2}, {12345, 0}, {-1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(VexraEngine::SortingLayer::GetLayerValueFromID(c.id), c.value) << c.id;
    // The manager is taken out of its slot before it is deleted, so the slot never points to freed
    // memory.
    SetGameManager(kTagManager, nullptr);
    Object::Delete(tags);
}

TEST_F(SpriteBindingsTest, AProbeRenderAskedForByAScriptIsScheduledWithItsTarget)
{
    // A manager that already exists is used and left alone; only one created here is destroyed at
    // the end.
    const bool ownManager = GetReflectionProbes() == nullptr;
    if (ownManager)
        CreateReflectionProbesManager();
    GameObject* host = MakeGameObject("Probe host");
    auto* native = static_cast<::ReflectionProbe*>(AddComponent(*host, ::ReflectionProbe::GetClassTypeStatic()));
    ASSERT_NE(native, nullptr);
    auto* probe = static_cast<VexraEngine::ReflectionProbe*>(Wrap(native));
    VexraEngine::RenderTexture* target = cv::New<VexraEngine::RenderTexture>();
    target->Construct(16, 16, 0);
    m_Made.push_back(static_cast<Object*>(Native(target))->GetInstanceID());
    LogCapture log;
    const int32_t id = probe->RenderProbe(target);
    EXPECT_EQ(log.Count(), 0u) << log.Console();
    // The returned id is the one the native probe holds, so a script can use it to refer to this
    // render.
    EXPECT_EQ(id, native->GetRenderID());
    EXPECT_GE(id, 0);
    EXPECT_TRUE(native->IsRefreshInProgress());
    EXPECT_EQ(native->GetTargetTexture(), Native(target));
    // A disabled probe is not rendered: the probe area warns, and the last id comes back.
    native->SetEnabled(false);
    // The null target is no matter here: the probe is disabled, so no new render starts and the id
    // of the first request is returned.
    EXPECT_EQ(probe->RenderProbe(nullptr), id);
    EXPECT_EQ(log.CountOf("Attempting to update a disabled Reflection Probe. Action will be ignored."), 1u)
        << log.Console();
    // The host goes first, so its probe component is destroyed while the probes manager still
    // exists.
    DestroyObject(host);
    if (ownManager)
        DestroyReflectionProbesManager();
    // The wrapper has outlived its native probe, so the call raises before any probe code could
    // use the missing manager.
    EXPECT_MANAGED_THROW(probe->RenderProbe(nullptr), System::NullReferenceException, "");
}
