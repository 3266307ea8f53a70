// The input field's shown text, its scroll window, the caret and selection mesh, the blink, the
// point-to-index mapping and its layout sizes.
#include <algorithm>
#include <cmath>
#include <string>

#include "UI/Controls/InputField.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/Layout/LayoutQueries.h"

namespace VexraEngine::UI
{
namespace
{
// Clears the shown-text guard on every way out.
struct LabelGuard
{
    bool& flag;
    explicit LabelGuard(bool& value) : flag(value) { flag = true; }
    ~LabelGuard() { flag = false; }
    LabelGuard(const LabelGuard&) = delete;
    LabelGuard& operator=(const LabelGuard&) = delete;
};

// Releases a vertex builder on every way out.
struct BuilderRelease
{
    VertexHelper* builder;
    ~BuilderRelease() { builder->Release(); }
};

// Each channel clamped to [0, 1], times 255, truncated.
ColorRGBA32 FieldColor32(const ColorRGBAf& color)
{
    auto channel = [](float value) { return static_cast<uint8_t>(Mathf::Clamp01(value) * 255.0f); };
    return ColorRGBA32(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
}

cv::Str Slice(cv::Str text, int32_t start, int32_t count)
{
    if (start <= 0 && count >= text.Length())
        return text;
    return cv::NewString(text.Chars() + start, count);
}
}  // namespace

bool CaretBlinkRun::MoveNext()
{
    if (state == 0)
    {
        owner->caretShown = true;
        current = nullptr;
        state = 1;
        return true;
    }
    if (state != 1 || !owner->isEditing || !(owner->cursorBlinkRate > 0.0f))
    {
        if (state == 1)
            owner->blinkContinuation = nullptr;
        state = -1;
        return false;
    }
    const float period = 1.0f / owner->cursorBlinkRate;
    const bool shown = std::fmod(Time::get_unscaledTime() - owner->blinkStartTime, period) < period * 0.5f;
    if (shown != owner->caretShown)
    {
        owner->caretShown = shown;
        if (!owner->HasSelection())
            owner->RequestCaretRedraw();
    }
    current = nullptr;
    return true;
}

void CaretBlinkRun::Reset() { cv::ThrowByName("System", "NotSupportedException", "a caret blink cannot be restarted"); }

void InputField::OnEnable()
{
    Selectable::OnEnable();
    if (textValue.IsNull())
        textValue = CV_LIT(u"");
    visibleStart = 0;
    visibleEnd = TextLength();
    if (cv::Ref<CanvasRenderer>(caretRenderer) != nullptr)
        RefreshCaretMaterial();
    if (cv::Ref<Text>(textWidget) != nullptr)
    {
        textWidget->AddGeometryDirtyListener(geometryListenerCaret);
        textWidget->AddGeometryDirtyListener(geometryListenerLabel);
        textWidget->AddMaterialDirtyListener(materialListener);
    }
    RebuildDisplayedText();
}

void InputField::OnDisable()
{
    blinkContinuation = nullptr;
    EndEditing();
    if (cv::Ref<Text>(textWidget) != nullptr)
    {
        textWidget->RemoveGeometryDirtyListener(geometryListenerCaret);
        textWidget->RemoveGeometryDirtyListener(geometryListenerLabel);
        textWidget->RemoveMaterialDirtyListener(materialListener);
    }
    CanvasRebuildQueue::UnregisterFromRebuild(this);
    caretRenderer = nullptr;
    if (cv::Ref<Mesh>(caretMesh) != nullptr)
        Object::DestroyImmediate(caretMesh);
    caretMesh = nullptr;
    Selectable::OnDisable();
}

void InputField::RequestCaretRedraw() { CanvasRebuildQueue::RegisterForGraphicRebuild(this); }

void InputField::RefreshCaretMaterial()
{
    if (cv::Ref<Text>(textWidget) == nullptr || cv::Ref<CanvasRenderer>(caretRenderer) == nullptr)
        return;
    caretRenderer->SetMaterial(textWidget->AdjustMaterial(Graphic::SharedDefaultMaterial()), Texture2D::get_whiteTexture());
}

void InputField::RebuildDisplayedText()
{
    if (cv::Ref<Text>(textWidget) == nullptr || cv::Ref<Font>(textWidget->get_fontAsset()) == nullptr || labelUpdateGuard)
        return;
    LabelGuard guard(labelUpdateGuard);
    cv::Str full = textValue.IsNull() ? cv::Str(CV_LIT(u"")) : textValue;
    const cv::Str composition = CompositionText();
    if (!cv::Str::IsNullOrEmpty(composition))
    {
        const int32_t at = ClampPosition(anchorPos);
        full = cv::ConcatParts({cv::TextPart(full.Chars(), at), composition,
                                cv::TextPart(full.Chars() + at, full.Length() - at)});
    }
    cv::Str shown = full;
    if (inputType == EntryKind::Masked)
    {
        const std::u16string stars(static_cast<size_t>(full.Length()), asteriskChar);
        shown = cv::NewString(stars.data(), static_cast<int32_t>(stars.size()));
    }
    const bool empty = full.Length() == 0;
    if (cv::Ref<Graphic>(hintGraphic) != nullptr)
        hintGraphic->set_enabled(empty);
    if (!isEditing)
    {
        visibleStart = 0;
        visibleEnd = TextLength();
    }
    if (!empty)
    {
        const Rectf rect = textWidget->GetRectTransform()->get_rect();
        TextGenerationSettings settings = textWidget->BuildSettings(Vector2f(rect.width, rect.height));
        settings.generationFlagA = true;
        if (measureGenerator == nullptr)
            measureGenerator = TextGenerator::Create();
        measureGenerator->PopulateWithErrors(shown, settings, get_gameObject());
        ScrollToIndex(get_focusIndex());
        const int32_t end = std::min(visibleEnd, shown.Length());
        const int32_t start = std::clamp(visibleStart, 0, end);
        shown = Slice(shown, start, end - start);
        RestartBlink();
    }
    textWidget->set_content(shown);
    RequestCaretRedraw();
}

int32_t InputField::LineFirstIndex(TextGenerator* generator, int32_t line)
{
    const int32_t count = generator->get_lineCount();
    if (count <= 0)
        return 0;
    return (*generator->get_lines())[std::clamp(line, 0, count - 1)].startCharIdx;
}

int32_t InputField::LineLastIndex(TextGenerator* generator, int32_t line)
{
    line = std::max(line, 0);
    if (line + 1 < generator->get_lineCount())
        return (*generator->get_lines())[line + 1].startCharIdx - 1;
    return generator->get_characterCountVisible();
}

int32_t InputField::LineOfIndex(TextGenerator* generator, int32_t position)
{
    const int32_t count = generator->get_lineCount();
    cv::List<UILineInfo>* lines = generator->get_lines();
    for (int32_t i = 0; i < count - 1; ++i)
        if ((*lines)[i + 1].startCharIdx > position)
            return i;
    return std::max(count - 1, 0);
}

void InputField::ScrollToIndex(int32_t position)
{
    TextGenerator* generator = measureGenerator;
    if (generator == nullptr || generator->get_lineCount() == 0)
        return;
    const Rectf bounds = generator->get_rectExtents();
    const Vector2f extents(bounds.width, bounds.height);
    if (get_isMultiLine())
    {
        cv::List<UILineInfo>* lines = generator->get_lines();
        const int32_t count = generator->get_lineCount();
        auto top = [lines](int32_t i) { return (*lines)[i].topY; };
        auto bottom = [lines, count](int32_t i) {
            const UILineInfo& info = (*lines)[i];
            return info.topY - static_cast<float>(info.height) + (i == count - 1 ? info.leading : 0.0f);
        };
        if (position > visibleEnd)
        {
            const int32_t caretLine = LineOfIndex(generator, position);
            visibleEnd = LineLastIndex(generator, caretLine);
            int32_t line = caretLine;
            while (line > 0 && top(line - 1) - bottom(caretLine) <= extents.y)
                --line;
            visibleStart = LineFirstIndex(generator, line);
            return;
        }
        if (position < visibleStart)
            visibleStart = LineFirstIndex(generator, LineOfIndex(generator, position));
        int32_t first = LineOfIndex(generator, visibleStart);
        int32_t last = first;
        while (last < count - 1 && top(first) - bottom(last + 1) <= extents.y)
            ++last;
        visibleEnd = LineLastIndex(generator, last);
        while (first > 0 && top(first - 1) - bottom(last) <= extents.y)
            --first;
        visibleStart = LineFirstIndex(generator, first);
        return;
    }
    cv::List<UICharInfo>* characters = generator->get_characters();
    const int32_t visibleCount = generator->get_characterCountVisible();
    const int32_t known = characters->get_Count();
    auto widthOf = [characters, known](int32_t i) { return i >= 0 && i < known ? (*characters)[i].charWidth : 0.0f; };
    if (visibleEnd > visibleCount)
        visibleEnd = visibleCount;
    float width = 0.0f;
    if (position > visibleEnd || (position == visibleEnd && visibleStart > 0))
    {
        visibleEnd = position;
        visibleStart = position;
        for (int32_t i = position - 1; i >= 0; --i)
        {
            if (width + widthOf(i) > extents.x)
                break;
            width += widthOf(i);
            visibleStart = i;
        }
    }
    else
    {
        if (position < visibleStart)
            visibleStart = position;
        visibleEnd = visibleStart;
    }
    while (visibleEnd < visibleCount)
    {
        width += widthOf(visibleEnd);
        if (width > extents.x)
            break;
        ++visibleEnd;
    }
}

void InputField::Rebuild(RebuildStage stage)
{
    if (stage == RebuildStage::LateBeforeRender)
        RedrawCaret();
}

void InputField::RedrawCaret()
{
    if (!get_hidesMobileInput())
        return;
    if (cv::Ref<CanvasRenderer>(caretRenderer) == nullptr && cv::Ref<Text>(textWidget) != nullptr)
    {
        if (cv::Ref<RectTransform>(caretRect) != nullptr)
        {
            // Enabled again: the caret object made before is still there.
            caretRenderer = caretRect->get_gameObject()->GetComponent<CanvasRenderer>();
        }
        else
        {
            GameObject* caret = cv::New<GameObject>();
            caret->Construct(cv::Concat({get_gameObject()->get_name(), cv::Str(CV_LIT(u" Input Caret"))}));
            caret->set_hideFlags(52);
            caret->set_layer(get_gameObject()->get_layer());
            caretRect = caret->AddComponent<RectTransform>();
            caretRect->SetParent(textWidget->get_transform()->get_parent(), false);
            caretRect->SetAsFirstSibling();
            caretRenderer = caret->AddComponent<CanvasRenderer>();
            caret->AddComponent<LayoutElement>()->set_excludeFromLayout(true);
        }
        if (cv::Ref<CanvasRenderer>(caretRenderer) != nullptr)
            caretRenderer->SetMaterial(textWidget->AdjustMaterial(Graphic::SharedDefaultMaterial()),
                                       Texture2D::get_whiteTexture());
        AlignCaretRect();
    }
    if (cv::Ref<CanvasRenderer>(caretRenderer) == nullptr)
        return;
    if (cv::Ref<Mesh>(caretMesh) == nullptr)
    {
        caretMesh = cv::New<Mesh>();
        caretMesh->Construct();
        caretMesh->set_hideFlags(61);
    }
    BuildCaretMesh(caretMesh);
    caretRenderer->SetMesh(caretMesh);
}

void InputField::AlignCaretRect()
{
    if (cv::Ref<Text>(textWidget) == nullptr || cv::Ref<RectTransform>(caretRect) == nullptr)
        return;
    RectTransform* source = textWidget->GetRectTransform();
    const Vector3f position = source->get_localPosition();
    const Quaternionf rotation = source->get_localRotation();
    const Vector3f scale = source->get_localScale();
    const Vector2f anchorMin = source->get_anchorMin();
    const Vector2f anchorMax = source->get_anchorMax();
    const Vector2f anchored = source->get_anchoredPosition();
    const Vector2f size = source->get_sizeDelta();
    const Vector2f pivot = source->get_pivot();
    const bool same = caretRect->get_localPosition() == position && caretRect->get_localRotation() == rotation &&
                      caretRect->get_localScale() == scale && caretRect->get_anchorMin() == anchorMin &&
                      caretRect->get_anchorMax() == anchorMax && caretRect->get_anchoredPosition() == anchored &&
                      caretRect->get_sizeDelta() == size && caretRect->get_pivot() == pivot;
    if (same)
        return;
    caretRect->set_localPosition(position);
    caretRect->set_localRotation(rotation);
    caretRect->set_localScale(scale);
    caretRect->set_anchorMin(anchorMin);
    caretRect->set_anchorMax(anchorMax);
    caretRect->set_anchoredPosition(anchored);
    caretRect->set_sizeDelta(size);
    caretRect->set_pivot(pivot);
}

void InputField::BuildCaretMesh(Mesh* mesh)
{
    VertexHelper* builder = VertexHelper::Create();
    BuilderRelease release{builder};
    if (isEditing)
    {
        const Vector2f offset = textWidget->SnapPointToPixels(Vector2f(0.0f, 0.0f));
        if (!HasSelection())
            AddCaretQuad(builder, offset);
        else
            AddSelectionQuads(builder, offset);
    }
    builder->CopyToMesh(mesh);
}

void InputField::CreateCaretQuad()
{
    caretQuad = cv::Array<UIVertex>::New(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex vertex = UIVertex{};
        vertex.uv0 = Vector2f(0.0f, 0.0f);
        caretQuad->Elements()[i] = vertex;
    }
}

void InputField::AddCaretQuad(VertexHelper* builder, Vector2f offset)
{
    if (!caretShown)
        return;
    if (caretQuad == nullptr)
        CreateCaretQuad();
    const float w = static_cast<float>(cursorWidth);
    const int32_t i = std::max(0, get_anchorIndex() - visibleStart);
    TextGenerator* generator = textWidget->get_renderGenerator();
    if (generator == nullptr || generator->get_lineCount() == 0)
        return;
    const float ppu = textWidget->get_pixelsPerUnit();
    cv::List<UICharInfo>* characters = generator->get_characters();
    float x = i < characters->get_Count() ? (*characters)[i].cursorPos.x : 0.0f;
    x /= ppu;
    const Rectf rect = textWidget->GetRectTransform()->get_rect();
    if (x > rect.x + rect.width)
        x = rect.x + rect.width;
    const UILineInfo line = (*generator->get_lines())[LineOfIndex(generator, i)];
    const float y = line.topY / ppu;
    const float h = static_cast<float>(line.height) / ppu;
    const ColorRGBA32 color = FieldColor32(useCursorColor ? cursorColor : textWidget->get_Tint());
    const Vector2f corners[4] = {Vector2f(x, y - h), Vector2f(x + w, y - h), Vector2f(x + w, y), Vector2f(x, y)};
    for (int32_t k = 0; k < 4; ++k)
    {
        UIVertex& vertex = caretQuad->Elements()[k];
        vertex.color = color;
        vertex.position = Vector3f(corners[k].x + offset.x, corners[k].y + offset.y, 0.0f);
    }
    builder->AppendQuad(caretQuad);
    float screenHeight = static_cast<float>(Screen::get_height());
    if (EventSystems::InputSource* source = InputField::ActiveInputSource())
        source->set_compositionCursorPos(Vector2f(x, screenHeight - y));
    else
        Input::INTERNAL_set_compositionCursorPos(Vector2f(x, screenHeight - y));
}

void InputField::AddSelectionQuads(VertexHelper* builder, Vector2f offset)
{
    const int32_t a = std::max(0, get_anchorIndex() - visibleStart);
    const int32_t b = std::max(0, get_focusIndex() - visibleStart);
    int32_t start = std::min(a, b);
    const int32_t last = std::max(a, b) - 1;
    TextGenerator* generator = textWidget->get_renderGenerator();
    if (generator == nullptr || generator->get_lineCount() == 0)
        return;
    const float ppu = textWidget->get_pixelsPerUnit();
    cv::List<UICharInfo>* characters = generator->get_characters();
    cv::List<UILineInfo>* lines = generator->get_lines();
    const int32_t lineCount = generator->get_lineCount();
    const Rectf rect = textWidget->GetRectTransform()->get_rect();
    int32_t line = LineOfIndex(generator, start);
    int32_t lineEnd = LineLastIndex(generator, line);
    UIVertex vertex = UIVertex{};
    vertex.uv0 = Vector2f(0.0f, 0.0f);
    vertex.color = FieldColor32(selectionColor);
    const int32_t count = characters->get_Count();
    for (int32_t c = start; c <= last && c < count; ++c)
    {
        if (c != lineEnd && c != last)
            continue;
        const UILineInfo info = (*lines)[std::min(line, lineCount - 1)];
        const float left = (*characters)[start].cursorPos.x / ppu;
        const float top = info.topY / ppu;
        float right = ((*characters)[c].cursorPos.x + (*characters)[c].charWidth) / ppu;
        const float bottom = top - static_cast<float>(info.height) / ppu;
        if (right > rect.x + rect.width || right < rect.x)
            right = rect.x + rect.width;
        const int32_t base = builder->get_vertexCount();
        const Vector2f corners[4] = {Vector2f(left, bottom), Vector2f(right, bottom), Vector2f(right, top),
                                     Vector2f(left, top)};
        for (const Vector2f& corner : corners)
        {
            vertex.position = Vector3f(corner.x + offset.x, corner.y + offset.y, 0.0f);
            builder->AppendVertex(vertex);
        }
        builder->AppendTriangle(base, base + 1, base + 2);
        builder->AppendTriangle(base + 2, base + 3, base);
        start = c + 1;
        ++line;
        lineEnd = LineLastIndex(generator, line);
    }
}

int32_t InputField::IndexAtPoint(Vector2f local)
{
    TextGenerator* generator = textWidget->get_renderGenerator();
    const int32_t lineCount = generator->get_lineCount();
    if (lineCount == 0)
        return 0;
    const int32_t line = LineAtPoint(local, generator);
    if (line < 0)
        return 0;
    const int32_t visibleCount = generator->get_characterCountVisible();
    if (line >= lineCount)
        return visibleCount;
    const float ppu = textWidget->get_pixelsPerUnit();
    cv::List<UICharInfo>* characters = generator->get_characters();
    const int32_t lastIndex = LineLastIndex(generator, line);
    for (int32_t i = LineFirstIndex(generator, line); i < lastIndex && i < visibleCount; ++i)
    {
        const UICharInfo info = (*characters)[i];
        const float cx = info.cursorPos.x / ppu;
        if (local.x - cx < cx + info.charWidth / ppu - local.x)
            return i;
    }
    return lastIndex;
}

int32_t InputField::LineAtPoint(Vector2f local, TextGenerator* generator)
{
    if (!get_isMultiLine())
        return 0;
    const float y = local.y * textWidget->get_pixelsPerUnit();
    float lastBottom = 0.0f;
    cv::List<UILineInfo>* lines = generator->get_lines();
    const int32_t count = generator->get_lineCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const UILineInfo info = (*lines)[i];
        if (y > info.topY)
            return y > info.topY - (info.topY - lastBottom) * 0.5f ? i - 1 : i;
        lastBottom = info.topY - static_cast<float>(info.height);
    }
    return count;
}

Vector2f InputField::ScreenPointToLocal(Vector2f screen)
{
    Canvas* canvas = textWidget->OwningCanvas();
    if (cv::Ref<Canvas>(canvas) == nullptr)
        return screen;
    Transform* transform = textWidget->get_transform();
    if (canvas->get_renderMode() == 0)
    {
        const Vector3f local = transform->InverseTransformPoint(Vector3f(screen.x, screen.y, 0.0f));
        return Vector2f(local.x, local.y);
    }
    Camera* camera = canvas->get_worldCamera();
    if (cv::Ref<Camera>(camera) == nullptr)
        return Vector2f(0.0f, 0.0f);
    Vector3f world;
    if (!RectTransformUtility::ScreenPointToWorldPointInRectangle(textWidget->GetRectTransform(), screen, camera, world))
        return Vector2f(0.0f, 0.0f);
    const Vector3f local = transform->InverseTransformPoint(world);
    return Vector2f(local.x, local.y);
}

void InputField::RestartBlink()
{
    if (!isEditing)
        return;
    caretShown = true;
    blinkStartTime = Time::get_unscaledTime();
    EnsureBlinking();
}

void InputField::EnsureBlinking()
{
    if (!isEditing)
        return;
    if (cursorBlinkRate > 0.0f)
    {
        if (blinkContinuation == nullptr)
        {
            CaretBlinkRun* run = cv::New<CaretBlinkRun>();
            run->owner = this;
            blinkContinuation = StartCoroutine(run);
        }
    }
    else
    {
        caretShown = true;
    }
}

float InputField::GetWidthPreferred()
{
    if (cv::Ref<Text>(textWidget) == nullptr)
        return 0.0f;
    const TextGenerationSettings settings = textWidget->BuildSettings(Vector2f(0.0f, 0.0f));
    return textWidget->get_layoutGenerator()->GetPreferredWidth(textValue, settings) / textWidget->get_pixelsPerUnit();
}

float InputField::GetHeightPreferred()
{
    if (cv::Ref<Text>(textWidget) == nullptr)
        return 0.0f;
    const TextGenerationSettings settings =
        textWidget->BuildSettings(Vector2f(textWidget->GetRectTransform()->get_rect().width, 0.0f));
    return textWidget->get_layoutGenerator()->GetPreferredHeight(textValue, settings) / textWidget->get_pixelsPerUnit();
}
}  // namespace VexraEngine::UI
