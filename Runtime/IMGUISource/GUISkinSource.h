#pragma once
// The text source of a GUI skin asset: a script behaviour (class 114) of the engine assembly's
// GUISkin class, with its font, its twenty built-in styles in field order, no custom styles and the
// text-editing settings. The writer's maker of "engine" blocks for GUISkin reads it:
//
//     engine 11000 GUISkin
//       script 12001                  # path id of the MonoScript "GUISkin" (written with the skin)
//       name GameSkin
//       font 10102                    # path id of the skin's font (0: none)
//       style button normal.background=11006 normal.text=0.9,0.9,0.9,1 border=6,6,6,4
//       style button padding=6,6,3,3 alignment=4
//       settings cursorColor=1,1,1,1 selectionColor=0.24,0.5,0.87,0.65
//     end
//
// A style line names a slot (its lookup key, below) and key=value pairs: "<state>.background" (a
// texture's path id in this file) and "<state>.text" (r,g,b,a) for the states normal, hover,
// active, focused, onNormal, onHover, onActive, onFocused; border, margin, padding, overflow
// (left,right,top,bottom); font (path id), fontSize, fontStyle, alignment, wordWrap, richText,
// clipping, imagePosition (integers; the flags 0 or 1), contentOffset (x,y), fixedWidth,
// fixedHeight (floats), stretchWidth, stretchHeight. Slots without a line are written as default
// styles; every style is named by its slot's key. Settings keys: doubleClickSelectsWord,
// tripleClickSelectsLine (0 or 1), cursorColor, selectionColor (r,g,b,a), cursorFlashSpeed.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/IMGUI/GUIStyle.h"

class SerializedFileWriter;

constexpr int32_t kGUISkinStyleCount = 20;
// The slots in field order: the lookup key and the stored field name of each.
struct GUISkinSlot
{
    const char* key;
    const char* field;
};
extern const GUISkinSlot kGUISkinSlots[kGUISkinStyleCount];

struct GUISkinSettingsRecord
{
    bool doubleClickSelectsWord = true;
    bool tripleClickSelectsLine = true;
    ColorRGBAf cursorColor{1.0f, 1.0f, 1.0f, 1.0f};
    float cursorFlashSpeed = -1.0f;
    ColorRGBAf selectionColor{0.5f, 0.5f, 1.0f, 1.0f};
};

// A parsed skin: texture and font references hold path ids of the file being written.
struct GUISkinSourceRecord
{
    core::string name;
    int64_t scriptPathID = 0;
    int64_t fontPathID = 0;
    GUIStyle styles[kGUISkinStyleCount];
    GUISkinSettingsRecord settings;
};

// Reads the block's lines; false with "line N: ..." in error for an unknown statement, slot or
// key, or a malformed value.
bool ReadGUISkinSource(const std::vector<std::pair<int, std::string>>& lines, GUISkinSourceRecord& skin,
                       core::string& error);

// The writer's maker for "engine <path id> GUISkin": the skin as a script behaviour and its
// MonoScript at the script's path id (kept until ReleaseSourceSkins).
bool MakeGUISkinFromSource(const char* className, int64_t pathID, const std::vector<std::pair<int, std::string>>& lines,
                           SerializedFileWriter& writer, core::string& error);
void ReleaseSourceSkins();
