// VexraEngine.Font and VexraEngine.TextGenerator through their internal calls: a font's material
// (the built-in font's, whose main texture is its glyph texture, and none), a dynamic font's
// queries and glyph records, one layout copied into managed lists, the list and null errors, a
// generator used after Dispose (every call raises "GetRef"), the managed rebuild event, the
// managed generator's cached layout, settings, preferred sizes and lists, a text mesh's text,
// colour and font, and a GUI layer's hit test answering a GUI text's wrapper.
#include <cstdio>
#include <functional>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Bindings/Tests/TestFont.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/UITextGenerator.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureObjectMap.h"

namespace
{
using VexraEngine::TextGenerator;

// Kept at namespace scope so that the handler lambda, which captures nothing, can still write to
// it. It outlives a test run, so the test using it clears it first.
std::vector<TextRendering::Font*> s_RebuiltFonts;

// Helpers for two ways in: NewGenerator, Populate and RecordOf work on the internal calls and the
// native record behind them, while tests of the managed caching build their generator with
// TextGenerator::Create instead.
class TextRenderingBindingsTest : public BindingsDeviceTest
{
protected:
    // A dynamic font of DejaVu Sans at size 16 with a texture of its own, awakened as loaded.
    TextRendering::Font* MakeFont()
    {
        // The font is entered in m_Made, the same list to which tests add the instance IDs of the
        // objects they make themselves.
        TextRendering::Font* font = testfont::MakeFont(m_Made);
        // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not compile
        // in a function that returns a pointer.
        EXPECT_FALSE(font->GetImpl().m_FontData.empty());
        return font;
    }
    static TextGenerator* NewGenerator()
    {
        // Allocation and construction are two steps, as cv::New is followed by an explicit
        // Construct; the generator must not be used between them.
        TextGenerator* generator = cv::New<TextGenerator>();
        generator->Construct();
        return generator;
    }
    // One layout in a 200×50 box, top left, no best fit; returns the valid flag.
    static bool Populate(TextGenerator* generator, const char* text, VexraEngine::Font* font, uint32_t& error)
    {
        // Goes straight to the internal call, past the comparison with the last text and settings
        // that generator->Populate makes, so a repeated request here is not answered from that
        // cache. The error code comes back through the last argument.
        return TextGenerator::Populate_Internal_cpp(generator, cv::Str(Scripting::NewString(text)), font,
                                                    ColorRGBAf(1, 1, 1, 1), 16, 1.0f, 1.0f, 0, false, false, 10,
                                                    40, 0, 0, false, 0, 200.0f, 50.0f, 0.5f, 0.5f, false, false,
                                                    &error);
    }
    static TextRendering::UITextGeneratorRecord& RecordOf(TextGenerator* generator)
    {
        // m_Ptr is untyped and becomes null on Dispose, so this may only be called on a generator
        // that is still alive; it dereferences without a check.
        return *static_cast<TextRendering::UITextGeneratorRecord*>(generator->m_Ptr);
    }
};
}  // namespace

// Compares function addresses, so a name that resolves to some other registered function fails as
// surely as one that does not resolve.
TEST_F(TextRenderingBindingsTest, NamesResolveThroughTheTable)
{
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp"),
              reinterpret_cast<cv::InternalFunction>(&TextGenerator_INTERNAL_CALL_Populate_Internal_cpp));
    // This name carries its parameter list, with & for the by-reference record, and the lookup
    // needs the whole string to match.
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Font::GetCharacterInfo(System.Char,VexraEngine.CharacterInfo&,"
                                      "System.Int32,VexraEngine.FontStyle)"),
              reinterpret_cast<cv::InternalFunction>(&Font_GetCharacterInfo));
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.TextGenerator::Dispose_cpp"),
              reinterpret_cast<cv::InternalFunction>(&TextGenerator_Dispose_cpp));
}

TEST_F(TextRenderingBindingsTest, FontQueriesAndGlyphRecords)
{
    TextRendering::Font* native = MakeFont();
    auto* font = static_cast<VexraEngine::Font*>(Wrap(native));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->get_dynamic());
    EXPECT_EQ(font->get_fontSize(), 16);
    cv::Array<System::String*>* names = font->get_fontNames();
    // ASSERT, because element 0 is read next and must exist.
    ASSERT_EQ(names->Length(), 1);
    EXPECT_EQ(Utf8Of(cv::Str((*names)[0])), "DejaVu Sans");
    EXPECT_TRUE(font->HasCharacter(u'A'));

    // Not in the texture until requested; then the record is the font's own glyph.
    VexraEngine::CharacterInfo info;
    EXPECT_FALSE(font->GetCharacterInfo(u'A', &info, 20, 1));
    // Size 20 and style 1 differ from the font's own size of 16, so the record found afterwards
    // must belong to the requested size and not to the default one.
    font->RequestCharactersInTexture(cv::Str(Scripting::NewString("AB")), 20, 1);
    ASSERT_TRUE(font->GetCharacterInfo(u'A', &info, 20, 1));
    EXPECT_EQ(info.charCode, 'A');
    EXPECT_EQ(info.size, 20);
    EXPECT_EQ(info.style, 1);
    // The expected values come from the native font with the same character, size, style and
    // scale, which is why the comparisons below can be exact. The flags variable goes through
    // GetCharacterRenderInfo first and then into GetCharacterAdvance, so the two calls must keep
    // this order.
    Rectf vert, uv;
    bool flipped = false;
    uint32_t flags = 0;
    native->GetImpl().GetCharacterRenderInfo('A', 20, 1, vert, uv, flipped, flags, 1.0f);
    EXPECT_EQ(info.glyphRect, vert);
    EXPECT_EQ(info.uvRect, uv);
    EXPECT_EQ(info.flipped, flipped);
    // Needed beside the comparison with the native advance, which would also hold if both sides
    // were 0.
    EXPECT_GT(info.advanceWidth, 0.0f);
    EXPECT_EQ(info.advanceWidth, native->GetImpl().GetCharacterAdvance('A', 20, 1, flags, 1.0f));
    // Another size is another glyph, not yet requested.
    EXPECT_FALSE(font->GetCharacterInfo(u'A', &info, 21, 1));

    // The wrapper outlives its native font: a later query raises a NullReferenceException with an
    // empty message. The native pointer must not be used from here on.
    DestroyObject(native);
    EXPECT_MANAGED_THROW(font->get_fontSize(), System::NullReferenceException, "");
}

// Walks one font through three states: with its own texture and a material, with the material
// only, and with neither. A second font covers the references that lead to no material.
TEST_F(TextRenderingBindingsTest, MaterialIsTheDefaultMaterialOrNull)
{
    // As the built-in font "Arial.ttf" is stored: its default material's main texture is the
    // font's glyph texture.
    TextRendering::Font* native = MakeFont();
    // Taken now because the font's own texture reference is cleared further down, while the
    // texture is still needed there as the expected answer.
    Texture* glyphs = native->m_Texture.Get();
    ASSERT_NE(glyphs, nullptr);
    ::Material* material = Object::Produce<::Material>(MemLabel::Material);
    material->Reset();
    material->SetName("Font Material");
    m_Made.push_back(material->GetInstanceID());
    // Texture slots are keyed by the integer the property name maps to, so the native write and
    // the managed GetTextureImpl have to use the same one.
    const int32_t mainTex = ShaderPropertyName::Find("_MainTex");
    material->GetSavedProperties().m_TexEnvs[mainTex].m_Texture = PPtr<Texture>::FromInstanceID(glyphs->GetInstanceID());
    // The field is a reference to a plain Object, so its type does not guarantee a material;
    // get_material has to check what it finds, which the second font tests.
    native->m_DefaultMaterial = PPtr<Object>::FromInstanceID(material->GetInstanceID());
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Font::get_material"),
              reinterpret_cast<cv::InternalFunction>(&Font_get_material));

    auto* font = static_cast<VexraEngine::Font*>(Wrap(native));
    VexraEngine::Material* managed = font->get_material();
    ASSERT_NE(managed, nullptr);
    // Pointer equality: the getter must hand out the material's one wrapper and not a second
    // wrapper for the same native object.
    EXPECT_EQ(managed, Wrap(material));
    EXPECT_EQ(managed->GetTextureImpl(mainTex), Wrap(glyphs));
    // A font without a texture of its own draws from its material's main texture.
    native->m_Texture = PPtr<Texture>();
    // The lookup now goes from the font to its material and on to the _MainTex slot, and still
    // ends at the same texture's instance ID.
    EXPECT_EQ(native->GetImpl().GetTexture(), glyphs->GetInstanceID());

    // No material, a reference to something that is not a material, and a destroyed material.
    TextRendering::Font* plain = MakeFont();
    auto* plainFont = static_cast<VexraEngine::Font*>(Wrap(plain));
    EXPECT_EQ(plainFont->get_material(), nullptr);
    // A live texture stands where a material belongs. The reference resolves, so only a check of
    // the object's type can turn it into null.
    plain->m_DefaultMaterial = PPtr<Object>::FromInstanceID(glyphs->GetInstanceID());
    EXPECT_EQ(plainFont->get_material(), nullptr);
    // The font keeps its reference, but it no longer resolves. As the font's own texture was
    // cleared above, GetTexture has nothing left to fall back on and gives 0.
    DestroyObject(material);
    EXPECT_EQ(font->get_material(), nullptr);
    EXPECT_EQ(native->GetImpl().GetTexture(), 0);
}

TEST_F(TextRenderingBindingsTest, PopulateFillsManagedLists)
{
    auto* font = static_cast<VexraEngine::Font*>(Wrap(MakeFont()));
    TextGenerator* generator = NewGenerator();
    // Both counts can be read before the first layout and are 0; they do not raise as they do
    // after Dispose.
    EXPECT_EQ(generator->get_characterCount(), 0);
    EXPECT_EQ(generator->get_lineCount(), 0);

    // Starts at a value that is not success, so the 0 expected after the call shows that the call
    // wrote it.
    uint32_t error = 99;
    ASSERT_TRUE(Populate(generator, "Hi\nyo", font, error));
    EXPECT_EQ(error, 0u);
    // The text has five characters counting the line break; the layout adds one entry for the
    // position after the last, which makes 6.
    EXPECT_EQ(generator->get_characterCount(), 6);
    EXPECT_EQ(generator->get_lineCount(), 2);
    const Rectf extents = generator->get_rectExtents();
    EXPECT_EQ(extents.x, 0.0f);
    EXPECT_EQ(extents.y, 0.0f);
    EXPECT_NEAR(extents.width, 200.0f, 0.01f);
    EXPECT_NEAR(extents.height, 50.0f, 0.01f);

    // The native record serves as the expected result for each copied list. It stays comparable
    // because no other layout succeeds on this generator before the last copy is checked.
    const TextRendering::UITextGeneratorRecord& record = RecordOf(generator);
    auto* vertices = cv::New<cv::List<VexraEngine::UIVertex>>();
    generator->GetVerticesInternal(cv::ObjectOf(vertices));
    // The equal sizes must be established before the loop, which indexes both containers with one
    // counter.
    ASSERT_EQ(vertices->get_Count(), static_cast<int32_t>(record.vertices.size()));
    ASSERT_GT(vertices->get_Count(), 0);
    // An empty list gets a backing array of exactly the copied size, with no room to grow. The
    // version goes from 0 to 1 because the whole copy counts as one change.
    EXPECT_EQ(vertices->get_Capacity(), vertices->get_Count());
    EXPECT_EQ(vertices->_version, 1);
    for (int32_t i = 0; i < vertices->get_Count(); ++i)
    {
        EXPECT_EQ((*vertices)[i].position, record.vertices[i].position) << i;
        EXPECT_EQ((*vertices)[i].uv0, record.vertices[i].uv0) << i;
    }

    // A longer backing array is kept; the size and version follow the copy.
    auto* characters = cv::New<cv::List<VexraEngine::UICharInfo>>();
    // 32 slots are more than the 6 characters need, so the copy has no reason to replace the
    // array.
    characters->_items = cv::Array<VexraEngine::UICharInfo>::New(32);
    cv::Array<VexraEngine::UICharInfo>* backing = characters->_items;
    generator->GetCharactersInternal(cv::ObjectOf(characters));
    EXPECT_EQ(characters->_items, backing);
    // The count is that of the characters copied, not the 32 slots behind them.
    ASSERT_EQ(characters->get_Count(), 6);
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ((*characters)[i].cursorPos, record.characters[i].cursorPos) << i;
        EXPECT_EQ((*characters)[i].charWidth, record.characters[i].charWidth) << i;
    }
    auto* lines = cv::New<cv::List<VexraEngine::UILineInfo>>();
    generator->GetLinesInternal(cv::ObjectOf(lines));
    ASSERT_EQ(lines->get_Count(), 2);
    // H, i and the line break take indices 0 to 2, so the second line starts at 3.
    EXPECT_EQ((*lines)[1].startCharIdx, 3);
    EXPECT_EQ((*lines)[1].topY, record.lines[1].topY);
    // Y grows upwards here, so the second line's top has the smaller value.
    EXPECT_LT((*lines)[1].topY, (*lines)[0].topY);

    EXPECT_MANAGED_THROW(generator->GetLinesInternal(nullptr), System::ArgumentException,
                         "The results list cannot be null");
    // Called directly, a null font raises. The managed Populate, given settings without a font,
    // returns false with an error code instead.
    EXPECT_MANAGED_THROW(Populate(generator, "x", nullptr, error), System::NullReferenceException, "");
    generator->Dispose();
}

TEST_F(TextRenderingBindingsTest, GeneratorAfterDisposeRaisesGetRef)
{
    auto* font = static_cast<VexraEngine::Font*>(Wrap(MakeFont()));
    TextGenerator* generator = NewGenerator();
    uint32_t error = 0;
    // A successful layout comes first, so the exceptions below are due to Dispose and not to a
    // generator that never held anything.
    ASSERT_TRUE(Populate(generator, "Hello", font, error));
    generator->Dispose();
    EXPECT_EQ(generator->m_Ptr, nullptr);
    auto* vertices = cv::New<cv::List<VexraEngine::UIVertex>>();
    // One vertex list is passed to all three list getters, although its element type suits only
    // the first. That works because each call raises over the disposed generator before it fills
    // anything, as the count of 0 checked after the loop shows.
    const std::function<void()> calls[] = {
        [&] { Populate(generator, "Hello", font, error); },
        [&] { generator->get_rectExtents(); },
        [&] { generator->get_characterCount(); },
        [&] { generator->get_lineCount(); },
        [&] { generator->GetVerticesInternal(cv::ObjectOf(vertices)); },
        [&] { generator->GetCharactersInternal(cv::ObjectOf(vertices)); },
        [&] { generator->GetLinesInternal(cv::ObjectOf(vertices)); },
    };
    for (const auto& call : calls)
        EXPECT_MANAGED_THROW(call(), System::NullReferenceException, "GetRef");
    EXPECT_EQ(vertices->get_Count(), 0);
    // A second dispose and the finalizer after it do nothing.
    generator->Dispose();
    generator->Finalize();
    EXPECT_EQ(generator->m_Ptr, nullptr);
}

// Notifies twice, once with the handler added and once after its removal, so a single entry proves
// both that the event is raised and that removal takes effect.
TEST_F(TextRenderingBindingsTest, RebuiltTextureRaisesTheManagedEvent)
{
    TextRendering::Font* native = MakeFont();
    s_RebuiltFonts.clear();
    auto* handler = VexraEngine::Font::TextureRebuiltHandler::FromLambda([](VexraEngine::Font* font) {
        // The handler receives the managed wrapper; it is turned back into the native pointer so
        // that it can be compared with the font that was notified.
        s_RebuiltFonts.push_back(static_cast<TextRendering::Font*>(Scripting::NativePointerOfWrapper(cv::ObjectOf(font))));
    });
    VexraEngine::Font::add_textureRebuilt(handler);
    TextRendering::NotifyFontTextureRebuilt(*native);
    // The event belongs to the class and not to one font, so a handler left in place would also
    // run for fonts notified by later tests. Removal needs the same handler object that was added.
    VexraEngine::Font::remove_textureRebuilt(handler);
    TextRendering::NotifyFontTextureRebuilt(*native);
    // ASSERT, because element 0 is read next.
    ASSERT_EQ(s_RebuiltFonts.size(), 1u);
    EXPECT_EQ(s_RebuiltFonts[0], native);
}

namespace
{
// Settings for a 200×50 box at the top left with the given font, white, at the font's size.
VexraEngine::TextGenerationSettings BoxSettings(VexraEngine::Font* font)
{
    // Font size, best fit, overflow and the two generation flags are not assigned here and keep
    // the defaults of the struct; tests set them on their copy as needed.
    VexraEngine::TextGenerationSettings s;
    s.font = font;
    s.color = ColorRGBAf(1, 1, 1, 1);
    s.lineSpacing = 1.0f;
    s.richText = true;
    s.scaleFactor = 1.0f;
    s.extents = Vector2f(200.0f, 50.0f);
    s.pivot = Vector2f(0.5f, 0.5f);
    // The bounds are filled in although best fit is not switched on. They still take part in the
    // comparison of settings, where a maximum of 41 against 40 counts as a difference.
    s.bestFitMinSize = 10;
    s.bestFitMaxSize = 40;
    return s;
}
}  // namespace

TEST_F(TextRenderingBindingsTest, SettingsEqualityIsApproximateAndSkipsFlagA)
{
    auto* font = static_cast<VexraEngine::Font*>(Wrap(MakeFont()));
    const VexraEngine::TextGenerationSettings base = BoxSettings(font);
    using Change = void (*)(VexraEngine::TextGenerationSettings&);
    // One change applied to a copy of the base settings, with the answer Equals must give. The
    // change is a plain function pointer, so its lambda cannot capture anything.
    struct Case
    {
        const char* what;
        Change change;
        bool equal;
    };
    // The scale case does present a different number: 1 + 1e-7 rounds to the next float above 1,
    // about 1.00000012, so it passes only because the comparison has a tolerance. A change to 1.01
    // lies far outside it.
    const Case cases[] = {
        {"nothing", [](VexraEngine::TextGenerationSettings&) {}, true},
        {"flag A", [](VexraEngine::TextGenerationSettings& s) { s.generationFlagA = true; }, true},
        {"scale by less than a millionth", [](VexraEngine::TextGenerationSettings& s) { s.scaleFactor += 1e-7f; }, true},
        {"pivot by less than a millionth", [](VexraEngine::TextGenerationSettings& s) { s.pivot.y += 1e-8f; }, true},
        {"scale", [](VexraEngine::TextGenerationSettings& s) { s.scaleFactor = 1.01f; }, false},
        {"flag B", [](VexraEngine::TextGenerationSettings& s) { s.generationFlagB = true; }, false},
        {"alpha", [](VexraEngine::TextGenerationSettings& s) { s.color.a = 0.5f; }, false},
        {"font size", [](VexraEngine::TextGenerationSettings& s) { s.fontSize = 12; }, false},
        {"best-fit maximum", [](VexraEngine::TextGenerationSettings& s) { s.bestFitMaxSize = 41; }, false},
        {"overflow", [](VexraEngine::TextGenerationSettings& s) { s.horizontalOverflow = 1; }, false},
        {"extents", [](VexraEngine::TextGenerationSettings& s) { s.extents.x = 201.0f; }, false},
        {"no font", [](VexraEngine::TextGenerationSettings& s) { s.font = nullptr; }, false},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a fresh copy, so the changes do not add up from one case to the
        // next.
        VexraEngine::TextGenerationSettings changed = base;
        c.change(changed);
        EXPECT_EQ(base.Equals(changed), c.equal) << c.what;
        // Asked from both sides, since the answer must not depend on which settings are the
        // receiver.
        EXPECT_EQ(changed.Equals(base), c.equal) << c.what;
    }
    // A destroyed font equals none.
    TextRendering::Font* other = MakeFont();
    VexraEngine::TextGenerationSettings a = base, b = base;
    a.font = static_cast<VexraEngine::Font*>(Wrap(other));
    b.font = nullptr;
    // Checked before the font is destroyed, to show that a live font and null differ; only then
    // does the equality below say something about destruction. The wrapper pointer in a.font is
    // still not null at that point.
    EXPECT_FALSE(a.Equals(b));
    DestroyObject(other);
    EXPECT_TRUE(a.Equals(b));
}

// Follows the generator through a first layout, a repeated request, a forced layout, a new text
// and a request without a font. The filled flags and list versions tell whether a layout or a copy
// took place.
TEST_F(TextRenderingBindingsTest, GeneratorCachesTheLastLayoutAndItsLists)
{
    auto* font = static_cast<VexraEngine::Font*>(Wrap(MakeFont()));
    TextGenerator* generator = TextGenerator::Create();
    // 51 × 4 = 204 vertex slots, four for each of the 51 character slots.
    EXPECT_EQ(generator->m_VertexList->get_Capacity(), 51 * 4);
    EXPECT_EQ(generator->m_CharacterList->get_Capacity(), 51);
    EXPECT_EQ(generator->m_LineList->get_Capacity(), 20);
    // The visible count leaves out the extra entry at the end of a layout. Before any layout that
    // gives 0 - 1 = -1; for "Hello" it gives 6 - 1 = 5.
    EXPECT_EQ(generator->get_characterCountVisible(), -1);

    const cv::Str hello(Scripting::NewString("Hello"));
    VexraEngine::TextGenerationSettings settings = BoxSettings(font);
    ASSERT_TRUE(generator->Populate(hello, settings));
    // The list is filled when it is asked for and not by Populate. The getter returns the
    // generator's own list object, so a caller that keeps it sees later refills.
    cv::List<VexraEngine::UIVertex>* verts = generator->get_verts();
    EXPECT_EQ(verts, generator->m_VertexList);
    EXPECT_EQ(verts->get_Count(), static_cast<int32_t>(RecordOf(generator).vertices.size()));
    EXPECT_GT(verts->get_Count(), 0);
    EXPECT_EQ(generator->get_characterCountVisible(), 5);
    EXPECT_EQ(generator->get_lines()->get_Count(), 1);
    // A refill would raise the version, so an unchanged number later proves that nothing was
    // copied again.
    const int32_t version = verts->_version;

    // An equal string (another object) and settings equal but for flag A: no new layout, so the
    // filled lists stay as they are.
    settings.generationFlagA = true;
    ASSERT_TRUE(generator->Populate(cv::Str(Scripting::NewString("Hello")), settings));
    // The flag is the sign that no layout ran: a new layout clears it, as the check after
    // Invalidate shows.
    EXPECT_TRUE(generator->m_VertexListFilled);
    EXPECT_EQ(generator->get_verts()->_version, version);
    // Invalidate forces one; a new text refills the same list object.
    generator->Invalidate();
    ASSERT_TRUE(generator->Populate(hello, settings));
    EXPECT_FALSE(generator->m_VertexListFilled);
    ASSERT_TRUE(generator->Populate(cv::Str(Scripting::NewString("Hi")), settings));
    EXPECT_EQ(generator->get_verts(), verts);
    EXPECT_EQ(verts->get_Count(), static_cast<int32_t>(RecordOf(generator).vertices.size()));
    // Two characters and the end entry.
    EXPECT_EQ(generator->get_characters()->get_Count(), 3);

    // No font: error 4, nothing laid out, and the count before the layout stays the record's.
    VexraEngine::TextGenerationSettings none = settings;
    none.font = nullptr;
    EXPECT_FALSE(generator->Populate(hello, none));
    EXPECT_EQ(generator->m_LastError, 4u);
    generator->Dispose();
}

TEST_F(TextRenderingBindingsTest, PreferredSizesLayOutUnbounded)
{
    auto* font = static_cast<VexraEngine::Font*>(Wrap(MakeFont()));
    TextGenerator* generator = TextGenerator::Create();
    VexraEngine::TextGenerationSettings settings = BoxSettings(font);
    // Chosen smaller than the text in both directions, so a preferred size that was clipped to the
    // box would fail the comparisons below.
    settings.extents = Vector2f(60.0f, 10.0f);
    const cv::Str text(Scripting::NewString("many words on one line"));
    // Asking for a preferred size runs a layout in this same generator and replaces the one
    // before. The line counts and extents read further down therefore describe the most recent
    // call, and the order of the calls matters.
    const float width = generator->GetPreferredWidth(text, settings);
    EXPECT_GT(width, 60.0f);
    // The height wraps at the box's 60 pixels: several lines, more than the 10-pixel box.
    const float height = generator->GetPreferredHeight(text, settings);
    EXPECT_GT(height, 10.0f);
    EXPECT_GT(generator->get_lineCount(), 1);
    // Without the preferred-size overrides the extents are the box's own.
    ASSERT_TRUE(generator->Populate(text, settings));
    EXPECT_NEAR(generator->get_rectExtents().width, 60.0f, 0.01f);
    EXPECT_NEAR(generator->get_rectExtents().height, 10.0f, 0.01f);
    // The unbounded width is one line's.
    generator->GetPreferredWidth(text, settings);
    EXPECT_EQ(generator->get_lineCount(), 1);
    // Exact equality is right here, as the preferred width is the width of the extents of the
    // layout it ran.
    EXPECT_EQ(generator->get_rectExtents().width, width);
    generator->Dispose();
}

TEST_F(TextRenderingBindingsTest, StaticFontRequestsAreValidatedOnce)
{
    TextRendering::Font* native = MakeFont();
    // Must be set before the first Populate. The ASSERT on get_dynamic below stops the test if it
    // has no effect, since a dynamic font would give none of the expected messages.
    native->GetImpl().m_ConvertCase = 0;  // a static font (no glyphs baked: nothing to draw)
    auto* font = static_cast<VexraEngine::Font*>(Wrap(native));
    ASSERT_FALSE(font->get_dynamic());
    TextGenerator* generator = TextGenerator::Create();
    VexraEngine::TextGenerationSettings settings = BoxSettings(font);
    // The size override and best fit each cause one message, which accounts for the count of 2
    // below.
    settings.fontSize = 12;
    settings.bestFit = true;
    const cv::Str text(Scripting::NewString("abc"));
    {
        LogCapture log;
        // The result is not checked, because only the messages matter here.
        generator->Populate(text, settings);
        EXPECT_TRUE(log.Contains(
            "Font size and style overrides are only supported for dynamic fonts. Font 'TestFont' is not dynamic."));
        EXPECT_TRUE(log.Contains("Best fit is only supported for dynamic fonts. Font 'TestFont' is not dynamic."));
        EXPECT_EQ(log.Count(), 2u);
        // The settings are kept as given: the same request is the cached one and logs nothing.
        generator->Populate(text, settings);
        EXPECT_EQ(log.Count(), 2u);
    }
    generator->Dispose();
}

// Plain arithmetic on a record filled by hand; no font or texture is involved.
TEST_F(TextRenderingBindingsTest, CharacterInfoCornersAndMetrics)
{
    VexraEngine::CharacterInfo info;
    // The rectangle is x, y, width, height, so the right edge is 0.25 + 0.125 = 0.375 and the top
    // is 0.5 + 0.25 = 0.75. These values are exact in binary, so the corners can be compared for
    // equality.
    info.uvRect = Rectf(0.25f, 0.5f, 0.125f, 0.25f);
    info.glyphRect = Rectf(1.5f, -9.75f, 7.0f, 11.0f);
    info.advanceWidth = 8.9f;
    EXPECT_EQ(info.get_advance(), 8);
    EXPECT_EQ(info.get_minX(), 1);
    // 1.5 + 7 = 8.5, cut to 8.
    EXPECT_EQ(info.get_maxX(), 8);
    EXPECT_EQ(info.get_minY(), -9);  // toward zero
    // The sum is taken before the cut: -9.75 + 11 = 1.25 gives 1, whereas adding 11 to the already
    // cut -9 would give 2.
    EXPECT_EQ(info.get_maxY(), 1);
    EXPECT_EQ(info.get_uvBottomLeft(), Vector2f(0.25f, 0.5f));
    EXPECT_EQ(info.get_uvBottomRight(), Vector2f(0.375f, 0.5f));
    EXPECT_EQ(info.get_uvTopRight(), Vector2f(0.375f, 0.75f));
    EXPECT_EQ(info.get_uvTopLeft(), Vector2f(0.25f, 0.75f));
    // A glyph stored flipped swaps its bottom right and top left corners; the other two stay where
    // they were.
    info.flipped = true;
    EXPECT_EQ(info.get_uvBottomLeft(), Vector2f(0.25f, 0.5f));
    EXPECT_EQ(info.get_uvBottomRight(), Vector2f(0.25f, 0.75f));
    EXPECT_EQ(info.get_uvTopRight(), Vector2f(0.375f, 0.75f));
    EXPECT_EQ(info.get_uvTopLeft(), Vector2f(0.375f, 0.5f));
}

TEST_F(TextRenderingBindingsTest, RebuiltTextureRunsTheFontsOwnCallbackAfterTheEvent)
{
    TextRendering::Font* native = MakeFont();
    auto* font = static_cast<VexraEngine::Font*>(Wrap(native));
    // Static so that the lambdas can reach it without capturing it. It keeps its contents between
    // runs, hence the clear.
    static std::vector<std::string> order;
    order.clear();
    auto* handler = VexraEngine::Font::TextureRebuiltHandler::FromLambda([](VexraEngine::Font*) { order.push_back("event"); });
    // This callback is a field of the one font, so removing the event handler does not touch it.
    font->m_FontTextureRebuildCallback =
        VexraEngine::Font::TextureRebuildCallback::FromLambda([] { order.push_back("own"); });
    VexraEngine::Font::add_textureRebuilt(handler);
    TextRendering::NotifyFontTextureRebuilt(*native);
    VexraEngine::Font::remove_textureRebuilt(handler);
    TextRendering::NotifyFontTextureRebuilt(*native);
    // The first notification gives "event" and then "own"; the second, after the handler is
    // removed, gives only "own".
    EXPECT_EQ(order, (std::vector<std::string>{"event", "own", "own"}));
}

TEST_F(TextRenderingBindingsTest, TextMeshTextColourAndFont)
{
    TextRendering::Font* native = MakeFont();
    GameObject* go = CreateGameObjectWithComponents("Text", {"Transform"});
    m_Made.push_back(go->GetInstanceID());
    auto* text = static_cast<TextRenderingPrivate::TextMesh*>(
        AddComponentUnchecked(*go, TextRenderingPrivate::TextMesh::GetClassTypeStatic()));
    ASSERT_NE(text, nullptr);
    // The font is assigned before the text, so that set_text has glyphs to build the mesh from;
    // the vertex count below depends on it.
    text->m_Font = PPtr<TextRendering::Font>::FromInstanceID(native->GetInstanceID());
    auto* managed = static_cast<VexraEngine::TextMesh*>(Wrap(text));
    ASSERT_NE(managed, nullptr);
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.TextMesh::INTERNAL_set_color(VexraEngine.Color&)"),
              reinterpret_cast<cv::InternalFunction>(&TextMesh_INTERNAL_set_color));

    managed->set_text(cv::Str(Scripting::NewString("Vexra 1.0")));
    EXPECT_EQ(text->GetText(), "Vexra 1.0");
    EXPECT_GT(text->GetMesh()->GetVertexCount(), 0u);
    // Colours are stored in 8 bits per channel: 0.5 × 255 = 127.5, which is rounded up to 128.
    managed->set_color(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(text->GetColor(), ColorRGBA32(255, 128, 0, 255));
    EXPECT_EQ(managed->get_font(), Wrap(native));

    DestroyObject(text);
    EXPECT_MANAGED_THROW(managed->set_text(cv::Str(Scripting::NewString("x"))), System::NullReferenceException, "");
}

TEST_F(TextRenderingBindingsTest, GUILayerHitTestAnswersTheElementsWrapper)
{
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.GUILayer::INTERNAL_CALL_HitTest(VexraEngine.GUILayer,VexraEngine.Vector3&)"),
              reinterpret_cast<cv::InternalFunction>(&GUILayer_INTERNAL_CALL_HitTest));
    // Fixes the screen size that turns the label's relative position into pixels. The screen
    // manager is shared beyond this test, so the size is set back at the end.
    GetFixedSizeScreenManager().SetSize(800, 600);
    TextRendering::Font* font = MakeFont();
    Material* material = Object::Produce<Material>(MemLabel::Material);
    material->Reset();
    m_Made.push_back(material->GetInstanceID());
    GameObject* label = MakeGameObject("Label");
    // A fraction of the screen: half of 800 × 600 puts the text at pixel (400, 300).
    TransformOf(label).SetLocalPosition(Vector3f(0.5f, 0.5f, 0.0f));
    auto* text = static_cast<TextRenderingPrivate::GUIText*>(
        AddComponentUnchecked(*label, TextRenderingPrivate::GUIText::GetClassTypeStatic()));
    ASSERT_NE(text, nullptr);
    // Font and material are in place before the text is set and before the first hit test.
    text->m_Font = PPtr<TextRendering::Font>(font);
    text->m_Material = PPtr<Material>(material);
    ICall_GUIText_set_text(Wrap(text), cv::Str(Scripting::NewString("Vexra")));
    GameObject* eye = MakeGameObject("Eye");
    AddComponent(*eye, Camera::GetClassTypeStatic());
    auto* managed = static_cast<VexraEngine::GUILayer*>(Wrap(AddComponent(*eye, GUILayer::GetClassTypeStatic())));
    ASSERT_NE(managed, nullptr);
    GUIElementSet::Apply();

    // The text's rectangle starts at (400, 300 - height); z is passed along and not used.
    const Vector3f inside(410.0f, 295.0f, 7.0f);
    EXPECT_EQ(ICall_GUILayer_INTERNAL_CALL_HitTest(managed, &inside), Wrap(text));
    // The same question through the managed method, which must give the same wrapper as the
    // internal call.
    EXPECT_EQ(static_cast<ScriptingObject*>(managed->HitTest(inside)), Wrap(text));
    const Vector3f outsideTheViewport(810.0f, 295.0f, 0.0f);
    EXPECT_EQ(managed->HitTest(outsideTheViewport), nullptr);
    // Inside the viewport but 10 pixels left of the text, so this miss is decided by the text's
    // rectangle and not by the viewport.
    const Vector3f besideTheText(390.0f, 295.0f, 0.0f);
    EXPECT_EQ(managed->HitTest(besideTheText), nullptr);

    // Only the native layer goes; the wrapper remains, and the hit test through it must raise and
    // not answer null as it does for a miss.
    DestroyObject(Native(managed));
    EXPECT_MANAGED_THROW(managed->HitTest(inside), System::NullReferenceException, "");
    GetFixedSizeScreenManager().SetSize(0, 0);
}
