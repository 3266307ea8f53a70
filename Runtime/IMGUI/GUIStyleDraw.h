#pragma once
// Drawing and measuring GUI styles: state selection, content placement, the label and button
// controls, and the sizes layout code asks for. Drawing happens only in repaint events and goes
// through the screen-space texture drawing with the GUI materials, clipped by the clip stack; text
// is laid out by the text module (ITextRendering), without which styles draw no text and measure
// text as empty.
//
// Stored values from outside (a loaded style) are clamped on use: a NaN or negative border,
// padding, margin or font size counts as 0, and a NaN fixed size as not fixed.
#include <cstdint>
#include <string>
#include <string_view>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"

struct GUIState;
namespace TextRendering
{
class Font;
struct TextMeshGeneratorCacheEntry;
}

// The style's values with outside input made safe.
struct GUIStyleOffsets
{
    GUIStyleOffset border, margin, padding, overflow;
    int32_t fontSize = 0;
    float fixedWidth = 0.0f, fixedHeight = 0.0f;
};
GUIStyleOffsets GetSanitizedOffsets(const GUIStyle& style);

// Where image and text go inside contentRect (Part of every draw; exposed for tests).
struct GUIContentPlacement
{
    Rectf imageRect, textRect;
    Vector2f size{0.0f, 0.0f};
};
GUIContentPlacement PlaceGUIContent(const Rectf& contentRect, Vector2f imageSize, Vector2f textSize,
                                    int32_t imagePosition, int32_t alignment, const Vector2f& offset);

// The state whose background and text colour a draw uses.
const GUIStyleState& SelectGUIStyleState(const GUIStyle& style, const GUIState& state, bool hover, bool active,
                                         bool on, bool focused);

// A null managed content: reported ("GUIContent is null. Use GUIContent.none.") and empty.
const GUIContent& GUIContentOrNone(const GUIContent* content);

// How a text field looks beyond its style.
struct GUITextFieldOptions
{
    ColorRGBAf cursorColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf selectionColor{0.5f, 0.5f, 1.0f, 1.0f};
    // A password field shows this character for each of its characters (0: the text itself).
    char16_t maskCharacter = 0;
    // False in the dark half of the cursor's blink (GUICursorBlinkShown): no cursor is drawn.
    bool cursorShown = true;
};

// Whether a blinking cursor shows now: always at flashSpeed 0 (or below), else during the first
// half of each 1 / flashSpeed seconds since the display's last input (times in seconds).
bool GUICursorBlinkShown(float flashSpeed, double now, double lastInputTime);

namespace GUIStyleOps
{
void Draw(const GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content, bool isHover,
          bool isActive, bool on, bool hasKeyboardFocus);
void DrawControl(const GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content,
                 int32_t controlID, bool on);
void DoLabel(GUIState& state, const Rectf& position, const GUIContent& content, const GUIStyle& style);
bool DoButton(GUIState& state, const Rectf& position, const GUIContent& content, const GUIStyle& style);
// A button drawn in its "on" states while value is set; a click flips the value, which it returns.
bool DoToggle(GUIState& state, const Rectf& position, bool value, const GUIContent& content, const GUIStyle& style);

// A single- or multi-line text field (keyboard focusable), cut to maxLength when that is not
// negative. Where the on-screen keyboard is available (IOSKeyboardIsAvailable) a press opens it
// with the field's text (one field holds it at a time); each repaint takes the keyboard's text
// back and, once the keyboard reports done, lets it go and sets the GUI's changed flag. Elsewhere
// a press places the cursor (Shift extends the selection, a double press selects a word, a triple
// press all), a drag selects, and with keyboard control the editor's commands and typed
// characters the style's font has edit the text; the input method's composition string is drawn
// underlined at the cursor. A focused field scrolls its text to keep the cursor inside its padded
// rectangle. Without keyboard control it draws like a control; with it, the editor's text with its
// cursor or selection. True when the text changed (it is written back).
bool DoTextField(GUIState& state, const Rectf& position, std::u16string& text, int32_t maxLength, bool multiline,
                 const GUIStyle& style, const GUITextFieldOptions& options = GUITextFieldOptions());

// The background, the cursor (when firstPosition equals lastPosition) or the selection between
// them, and the content; with drawSelectionAsComposition the range is underlined and the cursor
// drawn at lastPosition. Only with keyboard focus are the cursor and selection drawn.
void DrawWithTextSelection(const GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content,
                           bool isHover, bool isActive, bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition,
                           int32_t firstPosition, int32_t lastPosition, const ColorRGBAf& cursorColor,
                           const ColorRGBAf& selectionColor);
void DrawCursor(const GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content,
                int32_t index, const ColorRGBAf& cursorColor);
// Where a character index of the content lies (its upper left), and which index a point hits.
Vector2f GetCursorPixelPosition(const GUIStyle& style, GUIState& state, const Rectf& position,
                                const GUIContent& content, int32_t index);
int32_t GetCursorStringIndex(const GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content,
                             const Vector2f& point);
// How many characters of text fit in width less the style's horizontal padding (0 without the
// text module or a font).
int32_t GetNumCharactersThatFitWithinWidth(const GUIStyle& style, const std::u16string& text, float width);

Vector2f CalcSize(const GUIStyle& style, GUIState& state, const GUIContent& content);
Vector2f CalcSizeWithConstraints(const GUIStyle& style, GUIState& state, const GUIContent& content, float maxWidth,
                                 float maxHeight);
// The same of a text read where it lies (a script's string is measured without a copy) and an
// image's instance id.
Vector2f CalcSize(const GUIStyle& style, GUIState& state, std::u16string_view text, int32_t image);
Vector2f CalcSizeWithConstraints(const GUIStyle& style, GUIState& state, std::u16string_view text, int32_t image,
                                 float maxWidth, float maxHeight);
float CalcHeight(const GUIStyle& style, GUIState& state, const GUIContent& content, float width);
void CalcMinMaxWidth(const GUIStyle& style, GUIState& state, const GUIContent& content, float& minWidth,
                     float& maxWidth);
float GetLineHeight(const GUIStyle& style);
}  // namespace GUIStyleOps

// How the style code resolves its font and an image's size (the text module and textures sit
// where these look them up; tests set their own).
struct GUIStyleResources
{
    TextRendering::Font* (*getFont)(int32_t instanceID) = nullptr;
    // The font's own size and line spacing.
    bool (*getFontMetrics)(TextRendering::Font& font, int32_t& size, float& lineSpacing) = nullptr;
    bool (*getImageSize)(int32_t instanceID, Vector2f& size) = nullptr;
    // The font used when the style names none.
    TextRendering::Font* (*getDefaultFont)() = nullptr;
    // Draws laid-out text (the text module's mesh) in rect with the colour; null: no text drawn.
    void (*drawText)(const GUIStyle& style, const Rectf& rect, TextRendering::TextMeshGeneratorCacheEntry& text,
                     const ColorRGBAf& color) = nullptr;
    // Draws a texture into rect with borders (left, right, top, bottom) and colour; null: the
    // screen-space texture drawing with the GUI blend material.
    void (*drawTexture)(const Rectf& rect, int32_t texture, const GUIStyleOffset& border,
                        const ColorRGBAf& color) = nullptr;
    // The generator's text rectangle size.
    Vector2f (*getTextSize)(const TextRendering::TextMeshGeneratorCacheEntry& text) = nullptr;
    // Whether the font has a glyph for the character; null: every character is taken.
    bool (*fontHasCharacter)(TextRendering::Font& font, char16_t character) = nullptr;
};
void SetGUIStyleResources(const GUIStyleResources& resources);
// The font of styles without one (scripts' GUIStyle.SetDefaultFont; 0: the resources' default).
void SetGUIStyleDefaultFont(int32_t fontInstanceID);
int32_t GetGUIStyleDefaultFont();
const GUIStyleResources& GetGUIStyleResources();
