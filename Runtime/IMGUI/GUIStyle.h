#pragma once
// The native immediate-mode GUI style as it is stored: its name, eight states (background texture
// and text colour), four rectangle offsets, the font, and the layout and text options. Script
// fields of the managed GUIStyle class hold a managed object that owns one of these.
//
// In JSON the backgrounds and the font travel as {"instanceID": id}, without file translation.
#include <cstdint>
#include <type_traits>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/TransferTypes.h"

namespace cv
{
class Class;
}

// The module interface of the immediate-mode GUI (registered with SetIMGUIModule).
class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    // The managed GUIStyle class, or null.
    virtual cv::Class* GetGUIStyleClass() = 0;
    // The developer console (the scripts' Debug.ClearDeveloperConsole and developerConsoleVisible).
    virtual void ClearDevConsole() = 0;
    virtual bool IsDevConsoleVisible() = 0;
    virtual void SetDevConsoleVisible(bool visible) = 0;
};

template <class TransferFunction>
constexpr bool IsJsonTransferKind()
{
    if constexpr (requires { TransferFunction::kKind; })
        return TransferFunction::kKind == kTransferKindJsonRead || TransferFunction::kKind == kTransferKindJsonWrite;
    else
        return false;
}

// A texture or font of a style: an instance id, stored as a persistent pointer.
struct GUIStyleObjectReference
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    static constexpr uint32_t kMinimumStreamedSize = kPPtrStreamedSize;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (IsJsonTransferKind<TransferFunction>())
            transfer.Transfer(instanceID, "instanceID");
        else
            TransferPPtrInstanceID(instanceID, transfer);
    }
};

struct GUIStyleState
{
    GUIStyleObjectReference m_Background;
    ColorRGBAf m_TextColor{0.0f, 0.0f, 0.0f, 1.0f};
    static const char* GetTypeString() { return "GUIStyleState"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(m_Background, "m_Background", "PPtr<Texture2D>");
        transfer.Transfer(m_TextColor, "m_TextColor", kTransferAsCompactValue);
    }
};

struct GUIStyleOffset
{
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    static const char* GetTypeString() { return "RectOffset"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(left, "m_Left");
        transfer.Transfer(right, "m_Right");
        transfer.Transfer(top, "m_Top");
        transfer.Transfer(bottom, "m_Bottom");
    }
};

struct GUIStyle
{
    core::string m_Name;
    GUIStyleState m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    GUIStyleOffset m_Border, m_Margin, m_Padding, m_Overflow;
    GUIStyleObjectReference m_Font;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset{0.0f, 0.0f};
    // Where a scrolled text starts inside the content (set by the text fields; not stored).
    Vector2f m_ClipOffset{0.0f, 0.0f};
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    static const char* GetTypeString() { return "GUIStyle"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        transfer.Transfer(m_Normal, "m_Normal");
        transfer.Transfer(m_Hover, "m_Hover");
        transfer.Transfer(m_Active, "m_Active");
        transfer.Transfer(m_Focused, "m_Focused");
        transfer.Transfer(m_OnNormal, "m_OnNormal");
        transfer.Transfer(m_OnHover, "m_OnHover");
        transfer.Transfer(m_OnActive, "m_OnActive");
        transfer.Transfer(m_OnFocused, "m_OnFocused");
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_Margin, "m_Margin");
        transfer.Transfer(m_Padding, "m_Padding");
        transfer.Transfer(m_Overflow, "m_Overflow");
        transfer.TransferWithTypeString(m_Font, "m_Font", "PPtr<Font>");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_FontStyle, "m_FontStyle");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_WordWrap, "m_WordWrap");
        transfer.Transfer(m_RichText, "m_RichText");
        transfer.Align();
        transfer.Transfer(m_TextClipping, "m_TextClipping");
        transfer.Transfer(m_ImagePosition, "m_ImagePosition");
        transfer.Transfer(m_ContentOffset, "m_ContentOffset", kTransferAsCompactValue);
        transfer.Transfer(m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(m_StretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};
