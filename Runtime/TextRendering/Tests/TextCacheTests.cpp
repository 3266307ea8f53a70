/*
 * Checks when the text mesh cache reuses an entry, how entries age out and which events empty it
 * at once. The fixture's Get passes a short argument list on to TextMeshGeneratorCache::Get with
 * the rest fixed, so calls with equal arguments should meet in one entry. Frames advance only
 * through NextFrame, which makes the ageing exact. The later tests start the text rendering module
 * and stop it again before they end, because its interface and callbacks are global and the next
 * test expects a stopped module.
 */
#include <string>
#include <vector>

#include "Runtime/TextRendering/Tests/TextTestFixture.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/TextRendering/TextMeshGeneratorCache.h"
#include "Runtime/TextRendering/TextRenderingModule.h"

using namespace TextRendering;

namespace
{
class TextCacheTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        m_Font = MakeDynamicFont("DejaVuSans.ttf", 16);
    }
    // A null font means m_Font. The returned reference points into the cache, so it must not be
    // used after a flush or a collection that drops the entry.
    TextMeshGeneratorCacheEntry& Get(const std::string& text, ColorRGBA32 color = {255, 255, 255, 255}, int32_t anchor = 0,
                                     int32_t alignment = 0, Font* font = nullptr, int32_t fontSize = 0)
    {
        const std::vector<uint16_t> chars(text.begin(), text.end());
        return TextMeshGeneratorCache::Get(chars.data(), int32_t(chars.size()), &(font ? font : m_Font)->GetImpl(), anchor,
                                           alignment, false, true, color, fontSize, 0.0f, 16.0f, 1.0f, 1.0f, 0);
    }
    // Owned by the base fixture's m_Fonts list, which deletes it in TearDown.
    Font* m_Font = nullptr;
};
}  // namespace

TEST_F(TextCacheTest, EntriesAreFoundByTheirSettingsAndCollectedAfterFiveUnusedFrames)
{
    TextMeshGeneratorCacheEntry* first = &Get("Vexra 1.0");
    ASSERT_NE(first->mesh, nullptr);
    // Nine characters, the space included, give ten quads of four vertices and ten carets: one
    // more than the text's length, so that a caret can stand behind the last character.
    EXPECT_EQ(first->mesh->GetVertexCount(), 4u * 10);
    EXPECT_EQ(first->cursorPositions.size(), 10u);
    NextFrame();
    EXPECT_EQ(&Get("Vexra 1.0"), first);
    EXPECT_EQ(TextMeshGeneratorCache::GetEntryCount(), 1u);
    Get("Vexra 1.0", ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(TextMeshGeneratorCache::GetEntryCount(), 2u);
    // Anchor 9 matches any anchor; alignment 3 takes the anchor's column.
    EXPECT_EQ(&Get("Vexra 1.0", {255, 255, 255, 255}, 9, 2), first);
    // With three columns to a row, anchor 5 is in column 5 % 3 = 2, which becomes the entry's
    // alignment.
    EXPECT_EQ(Get("x", {255, 255, 255, 255}, 5, 3).alignment, 2);
    // Only "x" was added: the anchor 9 lookup hit the first entry even though it asked for
    // alignment 2 and the entry was made with 0.
    EXPECT_EQ(TextMeshGeneratorCache::GetEntryCount(), 3u);

    // All three entries were last used in this frame, so one count dates them all.
    const int32_t used = GetTextFrameCount();
    for (int i = 0; i < 5; ++i)
        NextFrame();
    // Makes sure each NextFrame counts as exactly one text frame; otherwise the limit checked
    // below would mean nothing.
    ASSERT_EQ(GetTextFrameCount(), used + 5);
    TextMeshGeneratorCache::GarbageCollect();
    EXPECT_EQ(TextMeshGeneratorCache::GetEntryCount(), 3u);   // exactly five unused frames stay
    // The sixth unused frame takes the entries past the limit.
    NextFrame();
    TextMeshGeneratorCache::GarbageCollect();
    EXPECT_EQ(TextMeshGeneratorCache::GetEntryCount(), 0u);
}

TEST_F(TextCacheTest, AStaticFontWarnsOncePerMissAboutOverrides)
{
    Font* font = Object::Produce<Font>(MemLabel::Font);
    font->Reset();
    font->m_FontSize = 10;
    // Listed before it is awakened, so TearDown deletes the font however the test ends.
    m_Fonts.push_back(font);
    font->AwakeFromLoad(kDidLoadFromDisk);
    LogCapture log;
    // Asks for size 20 from a font that has no dynamic face; the entry keeps 0, meaning no
    // override.
    TextMeshGeneratorCacheEntry& entry = Get("ab", {255, 255, 255, 255}, 0, 0, font, 20);
    EXPECT_EQ(entry.fontSize, 0);
    Get("ab", {255, 255, 255, 255}, 0, 0, font, 20);
    // The second call repeats the override and still finds the entry stored with size 0, so the
    // warning comes from the miss alone.
    EXPECT_EQ(log.CountOf("Font size and style overrides are only supported for dynamic fonts."), 1u);
    EXPECT_EQ(TextMeshGeneratorCache::GetEntryCount(), 1u);
}

TEST_F(TextCacheTest, CaretsAndCursorIndexes)
{
    TextMeshGeneratorCacheEntry& entry = Get("ab\ncd");
    const Rectf rect{10.0f, 20.0f, 200.0f, 100.0f};
    // Indexes out of range are clamped: -1 gives the first caret, at the rectangle's corner, and
    // 99 gives caret 5, behind the 'd'.
    const Vector2f first = TextMeshGeneratorCacheEntry::GetCursorPosition(entry, rect, -1);
    EXPECT_EQ(first.x, 10.0f);
    EXPECT_EQ(first.y, 20.0f);
    const Vector2f last = TextMeshGeneratorCacheEntry::GetCursorPosition(entry, rect, 99);
    const Vector2f six = TextMeshGeneratorCacheEntry::GetCursorPosition(entry, rect, 5);
    EXPECT_EQ(last.x, six.x);
    EXPECT_GT(last.y, first.y);
    // Above the first line: 0; on the second line's end: its last caret.
    EXPECT_EQ(TextMeshGeneratorCacheEntry::GetCursorIndex(entry, rect, Vector2f(12.0f, 0.0f)), 0);
    // The newline takes index 2, so caret 4 stands between 'c' and 'd'. A point one unit right of
    // it and two below still maps back to 4.
    const Vector2f d = TextMeshGeneratorCacheEntry::GetCursorPosition(entry, rect, 4);
    EXPECT_EQ(TextMeshGeneratorCacheEntry::GetCursorIndex(entry, rect, Vector2f(d.x + 1.0f, d.y + 2.0f)), 4);
}

TEST_F(TextCacheTest, ATextureRebuildFlushesTheCache)
{
    Get("abc");
    ASSERT_EQ(TextMeshGeneratorCache::GetEntryCount(), 1u);
    std::vector<uint16_t> many;
    for (uint16_t c = 0x21; c < 0x7f; ++c)
        many.push_back(c);
    // Asks for 94 glyphs at size 90 to force the glyph texture to be laid out anew. Cached meshes
    // would go on using the old glyph places, so none may survive.
    ASSERT_TRUE(m_Font->GetImpl().RequestCharactersInTexture(many.data(), int32_t(many.size()), 90, 0, nullptr, 1.0f));
    EXPECT_EQ(TextMeshGeneratorCache::GetEntryCount(), 0u);
}

TEST_F(TextCacheTest, TheModulePublishesItsInterfaceWhileItRuns)
{
    EXPECT_EQ(GetITextRendering(), nullptr);
    TextRenderingFrameCleanup();   // stopped: nothing
    TextRenderingModuleInitialize();
    ITextRendering* module = GetITextRendering();
    ASSERT_NE(module, nullptr);
    const std::vector<uint16_t> text = {'h', 'i'};
    TextMeshGeneratorCacheEntry& entry = module->GetGenerator(text.data(), 2, *m_Font, 0, 0, false, true,
                                                              ColorRGBA32(255, 255, 255, 255), 0, 0.0f, 16.0f, 1.0f, 1.0f, 0);
    // The two calls pass different character buffers and still get one entry: the module shares
    // this cache, and text is matched by content.
    EXPECT_EQ(&entry, &Get("hi"));
    // Six frames, one more than an unused entry may stay.
    for (int i = 0; i < 6; ++i)
        NextFrame();
    TextRenderingFrameCleanup();
    EXPECT_EQ(TextMeshGeneratorCache::GetEntryCount(), 0u);
    // Refills the cache, so that the zero after the cleanup is the cleanup's doing.
    Get("hi");
    TextRenderingModuleCleanup();
    EXPECT_EQ(GetITextRendering(), nullptr);
    EXPECT_EQ(TextMeshGeneratorCache::GetEntryCount(), 0u);
}

TEST_F(TextCacheTest, SceneLoadsAndDeviceEventsClearTheCacheWhileTheModuleRuns)
{
    GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
    Get("before");
    callbacks.levelLoaded.Invoke();  // not registered while the module is stopped
    EXPECT_EQ(TextMeshGeneratorCache::GetEntryCount(), 1u);
    TextRenderingModuleInitialize();
    TextRenderingModuleInitialize();  // a second start registers nothing twice
    EXPECT_EQ(callbacks.levelLoaded.GetNumRegistered(), 1u);
    callbacks.levelLoaded.Invoke();
    EXPECT_EQ(TextMeshGeneratorCache::GetEntryCount(), 0u);
    // The level load has just emptied the cache; without a new entry the device event check would
    // pass by itself.
    Get("after");
    callbacks.graphicsDeviceEvent.Invoke(1);
    EXPECT_EQ(TextMeshGeneratorCache::GetEntryCount(), 0u);
    TextRenderingModuleCleanup();
    // One cleanup undoes both starts, since the second registered nothing.
    EXPECT_EQ(callbacks.levelLoaded.GetNumRegistered(), 0u);
    EXPECT_EQ(callbacks.graphicsDeviceEvent.GetNumRegistered(), 0u);
}

namespace
{
// GUI styles measure through the running module: the laid-out text plus the padding.
TEST_F(TextCacheTest, GUIStylesMeasureTheirTextThroughTheModule)
{
    // The module has to run before the GUI measures anything, as the styles reach the text layout
    // through it; the end of the test stops the two in reverse order.
    TextRenderingModuleInitialize();
    InitGUIManager();
    GUIState& state = *GetGUIStateForDisplay(0);
    GUIStyle style;
    style.m_Font.instanceID = m_Font->GetInstanceID();
    style.m_ImagePosition = 0;
    // Adds 3 + 5 = 8 to the width and 2 + 4 = 6 to the height, the amounts expected below.
    style.m_Padding = {3, 5, 2, 4};
    GUIContent content;
    content.text = u"Hello";
    const Vector2f size = GUIStyleOps::CalcSize(style, state, content);
    // A reference into a cache entry. It stays good up to its last use because no frame passes and
    // nothing flushes the cache in between.
    const Rectf& laidOut = Get("Hello", ColorRGBA32(0, 0, 0, 255), 0, 3).textRect;
    EXPECT_GT(laidOut.width, 0.0f);
    EXPECT_EQ(size, Vector2f(laidOut.width + 8, laidOut.height + 6));
    // Wrapped into a narrow column, the text needs more lines.
    style.m_WordWrap = true;
    content.text = u"Hello Hello Hello";
    // The width fits one "Hello" plus the padding, so the three words cannot share a line. Half a
    // line height of margin tells a real extra line from rounding.
    EXPECT_GT(GUIStyleOps::CalcHeight(style, state, content, laidOut.width + 8), size.y + laidOut.height * 0.5f);
    EXPECT_FLOAT_EQ(GUIStyleOps::GetLineHeight(style), m_Font->m_LineSpacing);
    CleanupGUIManager();
    TextRenderingModuleCleanup();
}
}  // namespace
