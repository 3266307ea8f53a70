#pragma once
// What a text widget needs to lay out its glyphs: a serializable record (font, point size, style,
// auto-fit range, anchor, wrap modes, markup, line gap). A plain record is all zero; Defaults gives
// a record with the widget defaults; after loading, the point size is clamped to 0..300 and the
// auto-fit range around it. (The per-font tracker of texts is in Text.h.)
//
//     FontSettings* settings = FontSettings::Defaults();   // 14 points, auto-fit 10..40, markup on
#include <cstdint>

#include "ScriptingAPI/TextClasses.h"

namespace VexraEngine::UI
{
class FontSettings final : public System::Object
{
public:
    Font* m_FontAsset = nullptr;
    int32_t m_PointSize = 0;
    int32_t m_Style = 0;
    bool m_AutoFit = false;
    int32_t m_AutoFitMin = 0;
    int32_t m_AutoFitMax = 0;
    int32_t m_Anchor = 0;
    bool m_GeometryAlign = false;
    bool m_Markup = false;
    int32_t m_HorizontalWrap = 0;
    int32_t m_VerticalWrap = 0;
    float m_LineGap = 0.0f;

    static FontSettings* Defaults();
    void OnBeforeSerialize() {}
    void OnAfterDeserialize() { OnAfterLoad(); }
    // Point size into 0..300, then the auto-fit minimum into 0..size and the maximum into size..300.
    void OnAfterLoad();

    CV_CLASS(FontSettings, System::Object,
             CV_SERIALIZED(m_FontAsset, m_PointSize, m_Style, m_AutoFit, m_AutoFitMin, m_AutoFitMax, m_Anchor,
                           m_GeometryAlign, m_Markup, m_HorizontalWrap, m_VerticalWrap, m_LineGap),
             cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
             CV_METHODS(OnBeforeSerialize, OnAfterDeserialize));
};
}  // namespace VexraEngine::UI
