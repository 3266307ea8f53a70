// The native side of VexraEngine.Font, VexraEngine.TextGenerator, VexraEngine.TextMesh,
// VexraEngine.GUIText and VexraEngine.GUILayer. Font entries unwrap `this`
// (System.NullReferenceException for a null or destroyed font) and forward to the font's glyph
// cache; text mesh, GUI text and GUI layer entries likewise to the component (a text mesh's font
// is the one it draws with: its own, else the built-in font; a layer's hit test answers the
// element's wrapper or null). Each managed text generator owns one native generator record in its
// first field: Init creates it, Dispose_cpp destroys it and clears the field, so every later call
// finds no record and raises the null-reference exception "GetRef" instead of reaching freed
// memory. Managed and native vertex, character and line records share one layout.
#include <cstring>

#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/UITextGenerator.h"
#include "ScriptingAPI/EngineClasses.h"

// CopyIntoList moves whole records with memcpy, so the managed and the native struct must agree
// byte for byte. The size and offset checks stop the build when one side gains, loses or moves a
// checked field; change both structs together.
static_assert(sizeof(VexraEngine::UIVertex) == sizeof(TextRendering::UIVertex) &&
              offsetof(VexraEngine::UIVertex, color) == offsetof(TextRendering::UIVertex, color) &&
              offsetof(VexraEngine::UIVertex, tangent) == offsetof(TextRendering::UIVertex, tangent));
static_assert(sizeof(VexraEngine::UICharInfo) == sizeof(TextRendering::UICharInfo) &&
              offsetof(VexraEngine::UICharInfo, charWidth) == offsetof(TextRendering::UICharInfo, charWidth));
static_assert(sizeof(VexraEngine::UILineInfo) == sizeof(TextRendering::UILineInfo) &&
              offsetof(VexraEngine::UILineInfo, topY) == offsetof(TextRendering::UILineInfo, topY) &&
              offsetof(VexraEngine::UILineInfo, leading) == offsetof(TextRendering::UILineInfo, leading));

namespace
{
using TextRendering::UITextGeneratorRecord;

// Takes the address of the entry's own parameter because the unwrapping works on a pointer to the
// reference. It dereferences the result at once, so entries get a font and need no null test of
// their own.
TextRendering::Font& SelfFont(ScriptingObject* const* self)
{
    return *ScriptingObjectToNative<TextRendering::Font>(self);
}

// Gives the field itself by reference, so Init and Dispose_cpp can assign through it as well as
// read it. It does not test self; each caller does that first.
void*& GeneratorRecordField(ScriptingObject* self) { return static_cast<VexraEngine::TextGenerator*>(self)->m_Ptr; }

// Gate for the calls that need a record: a null wrapper, a generator never initialised and a
// disposed one all end in the same exception. The reference is valid only until the next Init or
// Dispose_cpp on that generator, since both delete the record.
UITextGeneratorRecord& GeneratorRecord(ScriptingObject* self)
{
    if (self == nullptr || GeneratorRecordField(self) == nullptr)
        Scripting::RaiseNullReferenceException("GetRef");
    return *static_cast<UITextGeneratorRecord*>(GeneratorRecordField(self));
}

// Copies the records into a managed list: a backing array too short for them is replaced by one of
// exactly their count; the list's size becomes the count and its version moves on.
template <class Managed, class Native>
void CopyIntoList(ScriptingObject* self, ScriptingObject* list, const dynamic_array<Native>& records)
{
    // The entries below evaluate GeneratorRecord(self) to pass the records in, so a missing record
    // raises before this test of the list is reached.
    if (list == nullptr)
        Scripting::RaiseArgumentException("The results list cannot be null");
    // Called for its check alone; the result is dropped.
    GeneratorRecord(self);
    auto* managed = static_cast<cv::List<Managed>*>(list);
    const int32_t count = static_cast<int32_t>(records.size());
    // With 10 records, a backing array of 4 is replaced by one of 10, while an array of 16 is kept
    // and its elements from index 10 on stay as they were. A list without an array gets one even
    // for a count of 0.
    if (managed->_items == nullptr || managed->_items->Length() < count)
        managed->_items = cv::Array<Managed>::New(count);
    // An empty source may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count > 0)
        std::memcpy(static_cast<void*>(managed->_items->Elements()), records.data(),
                    sizeof(Native) * static_cast<size_t>(count));
    // Set after the copy, so the size never covers elements that are not yet filled.
    managed->_size = count;
    // List enumerators compare this number, so a loop already running over the list notices that
    // its contents were replaced.
    ++managed->_version;
}

// The managed font's rebuild notification, by name; nothing while no engine assembly is loaded.
void NotifyManagedTextureRebuilt(TextRendering::Font& font)
{
    // Looked up anew on each notification, so nothing is cached that could outlive a loaded
    // assembly.
    ScriptingMethodPtr method =
        Scripting::FindMethodInAssembly("VexraEngine.dll", "VexraEngine", "Font", "InvokeTextureRebuilt_Internal");
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    // The invocation is built from the method alone; the rebuilt font travels as its argument, in
    // the form of its wrapper.
    invocation.AddObject(Scripting::WrapperForObject(&font));
    invocation.Invoke();
}
}  // namespace

// Until this has run, this file's handler is not registered and a texture rebuild does not reach
// managed code through it.
void InstallTextRenderingScriptingHooks() { TextRendering::SetFontTextureRebuiltCallback(&NotifyManagedTextureRebuilt); }

ScriptingObject* Font_get_material(ScriptingObject* self)
{
    return Scripting::WrapperForObject(SelfFont(&self).GetDefaultMaterial());
}

int32_t Font_HasCharacter(ScriptingObject* self, char16_t character)
{
    return SelfFont(&self).GetImpl().HasCharacter(character) ? 1 : 0;
}

ScriptingArrayPtr Font_get_fontNames(ScriptingObject* self)
{
    const std::vector<core::string>& names = SelfFont(&self).GetImpl().m_FontNames;
    // A font without names gives an empty array, not null.
    ScriptingArrayPtr array = cv::Array<System::String*>::New(static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        ScriptingArray::SetStringElement(array, static_cast<int32_t>(i), Scripting::NewString(names[i].c_str()));
    return array;
}

void Font_RequestCharactersInTexture(ScriptingObject* self, ScriptingStringPtr characters, int32_t size, int32_t style)
{
    // Unwrapped before the string is tested, so a bad font is reported ahead of null characters.
    TextRendering::Font& font = SelfFont(&self);
    if (characters == nullptr)
        Scripting::RaiseArgumentException("characters");
    // Passes the length explicitly, so the text need not end in a zero. The closing 1.0f matches
    // the value Font_GetCharacterInfo uses for its lookups.
    font.GetImpl().RequestCharactersInTexture(ScriptingStringChars(characters), ScriptingStringLength(characters),
                                             size, style, nullptr, 1.0f);
}

// Answers only for a character already in the texture at this size and style and does not request
// it. On 0 the caller's info is left untouched.
int32_t Font_GetCharacterInfo(ScriptingObject* self, char16_t character, VexraEngine::CharacterInfo* info,
                              int32_t size, int32_t style)
{
    TextRendering::FontImpl& font = SelfFont(&self).GetImpl();
    uint32_t flags = 0;
    if (!font.HasCharacterInTexture(character, size, style, flags, 1.0f))
        return 0;
    info->charCode = character;
    info->size = size;
    info->style = style;
    // Writes the two rectangles and the flipped flag straight into info; size, style and flags are
    // those of the texture check above, so all three calls concern the same glyph.
    font.GetCharacterRenderInfo(character, size, style, info->glyphRect, info->uvRect, info->flipped, flags, 1.0f);
    info->advanceWidth = font.GetCharacterAdvance(character, size, style, flags, 1.0f);
    return 1;
}

int32_t Font_get_dynamic(ScriptingObject* self) { return SelfFont(&self).IsDynamic() ? 1 : 0; }

int32_t Font_get_fontSize(ScriptingObject* self) { return SelfFont(&self).m_FontSize; }

void TextGenerator_Init(ScriptingObject* self)
{
    // A reference to the field, so the assignment at the end stores the new record in the managed
    // object.
    void*& field = GeneratorRecordField(Scripting::NullCheck(self));
    // A second Init replaces the record: the old one is freed first, otherwise nothing would point
    // to it any more.
    if (field != nullptr)
        VEXRA_DELETE(static_cast<UITextGeneratorRecord*>(field), MemLabel::Font);
    field = VEXRA_NEW(UITextGeneratorRecord, MemLabel::Font)();
}

void TextGenerator_Dispose_cpp(ScriptingObject* self)
{
    // Returns quietly where the other generator entries raise, so disposing twice, or before Init,
    // does nothing.
    if (self == nullptr || GeneratorRecordField(self) == nullptr)
        return;
    // The label must match the one Init allocated with.
    VEXRA_DELETE(static_cast<UITextGeneratorRecord*>(GeneratorRecordField(self)), MemLabel::Font);
    GeneratorRecordField(self) = nullptr;
}

int32_t TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
    ScriptingObject* self, ScriptingStringPtr text, ScriptingObject* font, const ColorRGBAf* color, int32_t fontSize,
    float scaleFactor, float lineSpacing, int32_t style, int32_t richText, int32_t resizeTextForBestFit,
    int32_t resizeTextMinSize, int32_t resizeTextMaxSize, int32_t verticalOverflow, int32_t horizontalOverflow,
    int32_t updateBounds, int32_t anchor, float extentsX, float extentsY, float pivotX, float pivotY,
    int32_t generateOutOfBounds, int32_t alignByGeometry, uint32_t* error)
{
    // Checked before the font is unwrapped, so a disposed generator raises first.
    UITextGeneratorRecord& record = GeneratorRecord(self);
    TextRendering::UITextGenerationSettings settings;
    settings.font = ScriptingObjectToNative<TextRendering::Font>(&font);
    settings.color.Set(*color);
    settings.fontSize = fontSize;
    settings.scaleFactor = scaleFactor;
    settings.lineSpacing = lineSpacing;
    settings.fontStyle = style;
    settings.richText = richText != 0;
    settings.resizeTextForBestFit = resizeTextForBestFit != 0;
    settings.resizeTextMinSize = resizeTextMinSize;
    settings.resizeTextMaxSize = resizeTextMaxSize;
    settings.verticalOverflow = verticalOverflow;
    settings.horizontalOverflow = horizontalOverflow;
    settings.updateBounds = updateBounds != 0;
    settings.textAnchor = anchor;
    settings.generationExtents = Vector2f(extentsX, extentsY);
    settings.pivot = Vector2f(pivotX, pivotY);
    settings.generateOutOfBounds = generateOutOfBounds != 0;
    settings.alignByGeometry = alignByGeometry != 0;
    // A null string counts as empty text: a null pointer with length 0.
    const uint16_t* chars = text != nullptr ? ScriptingStringChars(text) : nullptr;
    const int32_t length = text != nullptr ? ScriptingStringLength(text) : 0;
    *error = TextRendering::PopulateTextGenerator(record, chars, length, settings);
    // The result tells whether the record is valid now; the error code goes back separately
    // through the out parameter.
    return record.valid ? 1 : 0;
}

// The rectangle starts at the origin: extents of 200 and 50 give (0, 0, 200, 50).
void TextGenerator_INTERNAL_get_rectExtents(ScriptingObject* self, Rectf* value)
{
    const UITextGeneratorRecord& record = GeneratorRecord(self);
    *value = Rectf(0.0f, 0.0f, record.rectExtents.x, record.rectExtents.y);
}

void TextGenerator_GetVerticesInternal(ScriptingObject* self, ScriptingObject* list)
{
    CopyIntoList<VexraEngine::UIVertex>(self, list, GeneratorRecord(self).vertices);
}

int32_t TextGenerator_get_characterCount(ScriptingObject* self)
{
    const UITextGeneratorRecord& record = GeneratorRecord(self);
    // Reads 0 while the record is not valid, whatever the vector holds; GetCharactersInternal
    // copies the vector without consulting that flag.
    return record.valid ? static_cast<int32_t>(record.characters.size()) : 0;
}

void TextGenerator_GetCharactersInternal(ScriptingObject* self, ScriptingObject* list)
{
    CopyIntoList<VexraEngine::UICharInfo>(self, list, GeneratorRecord(self).characters);
}

int32_t TextGenerator_get_lineCount(ScriptingObject* self)
{
    const UITextGeneratorRecord& record = GeneratorRecord(self);
    return record.valid ? static_cast<int32_t>(record.lines.size()) : 0;
}

void TextGenerator_GetLinesInternal(ScriptingObject* self, ScriptingObject* list)
{
    CopyIntoList<VexraEngine::UILineInfo>(self, list, GeneratorRecord(self).lines);
}

void TextMesh_set_text(ScriptingObject* self, ScriptingStringPtr value)
{
    ScriptingObjectToNative<TextRenderingPrivate::TextMesh>(&self)->SetText(ScriptingStringToCoreString(&value));
}

ScriptingObject* TextMesh_get_font(ScriptingObject* self)
{
    return Scripting::WrapperForObject(ScriptingObjectToNative<TextRenderingPrivate::TextMesh>(&self)->GetFont());
}

void TextMesh_INTERNAL_set_color(ScriptingObject* self, const ColorRGBAf* value)
{
    ScriptingObjectToNative<TextRenderingPrivate::TextMesh>(&self)->SetColor(ColorRGBA32(*value));
}

void GUIText_set_text(ScriptingObject* self, ScriptingStringPtr value)
{
    // Assigns the field directly, whereas the text mesh entry goes through SetText.
    ScriptingObjectToNative<TextRenderingPrivate::GUIText>(&self)->m_Text = ScriptingStringToCoreString(&value);
}

ScriptingObject* GUILayer_INTERNAL_CALL_HitTest(ScriptingObject* self, const Vector3f* screenPosition)
{
    GUILayer& layer = *ScriptingObjectToNative<GUILayer>(&self);
    // Only x and y take part: (120, 40, 5) tests the point (120, 40).
    return Scripting::WrapperForObject(layer.HitTest(Vector2f(screenPosition->x, screenPosition->y)));
}
