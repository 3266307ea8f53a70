#pragma once
// The drop-down (menu "UI/Dropdown", order 35): a selectable that shows its chosen option (a
// caption and an icon) and, on a click or a submit, opens a list of all options cloned from a
// template, fading it in over 0.15 s on the unscaled clock. Choosing a row sets the option
// (firing selectionChanged when it changed) and closes the list; so do a cancel and any click
// outside the list, caught by a transparent full-canvas shield sorted just below the list.
//
//     dropdown->set_choices(...);        // or AppendChoices({"A", "B", "C"})
//     dropdown->set_selected(2);         // clamped to the options; fires when it changed
//     dropdown->Open();                  // what a click or a submit does
//
// The template (m_ListTemplate) is an inactive object whose descendants hold exactly one row: a
// Toggle below the template holding the row text and image. It is prepared once, at the first
// Open (a DropdownRow on the toggle, a canvas sorted at 30000 with a graphic raycaster and a
// canvas group on the template); a missing or invalid template logs an error at every Open and
// opens nothing. The list opened stays until 0.15 s after the close (a dropdown disabled by then
// keeps it, faded out, until a later Close), and no second list opens meanwhile.
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/UIClasses.h"
#include "UI/Controls/Selectable.h"
#include "UI/Controls/Toggle.h"
#include "UI/Core/Tweens.h"
#include "UI/Core/TypedEvents.h"
#include "UI/EventSystems/EventDispatch.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace VexraEngine::UI
{
class DropdownOption final : public System::Object
{
public:
    cv::Str caption;
    Sprite* icon = nullptr;

    static DropdownOption* Create(cv::Str caption = cv::Str(), Sprite* icon = nullptr);
    cv::Str get_caption() const { return caption; }
    void set_caption(cv::Str value) { caption = value; }
    Sprite* get_icon() const { return icon; }
    void set_icon(Sprite* value) { icon = value; }
    CV_CLASS(DropdownOption, System::Object, CV_SERIALIZED(caption, icon));
};

class DropdownOptionList final : public System::Object
{
public:
    cv::List<DropdownOption*>* options = nullptr;

    static DropdownOptionList* Create();
    CV_CLASS(DropdownOptionList, System::Object, CV_SERIALIZED(options));
};

// Raised with the index chosen.
class DropdownValueEvent final : public Events::VexraEvent1<int32_t>
{
public:
    CV_CLASS(DropdownValueEvent, Events::VexraEvent1<int32_t>);
};

// One row of an open list, on the row template's toggle: the pointer entering it selects it, a
// cancel closes the drop-down above it.
class DropdownRow final : public MonoBehaviour,
                          public EventSystems::IPointerEnterReceiver,
                          public EventSystems::ICancelReceiver
{
public:
    Text* label = nullptr;
    Image* icon = nullptr;
    RectTransform* rowRect = nullptr;
    Toggle* rowToggle = nullptr;

    System::Object* CvObject() noexcept override { return this; }
    void OnPointerEnter(EventSystems::PointerData* data) override;
    void OnCancel(EventSystems::SystemEventData* data) override;
    CV_CLASS(DropdownRow, MonoBehaviour, CV_SERIALIZED(label, icon, rowRect, rowToggle),
             CV_INTERFACES(EventSystems::IPointerEnterReceiver, EventSystems::ICancelReceiver));
};

class Dropdown : public Selectable,
                 public EventSystems::IPointerClickReceiver,
                 public EventSystems::ISubmitReceiver,
                 public EventSystems::ICancelReceiver
{
public:
    RectTransform* m_ListTemplate = nullptr;
    Text* m_LabelText = nullptr;
    Image* m_LabelImage = nullptr;
    Text* m_RowText = nullptr;
    Image* m_RowImage = nullptr;
    int32_t m_Selected = 0;
    DropdownOptionList* m_Choices = nullptr;
    DropdownValueEvent* m_OnSelectionChanged = nullptr;
    GameObject* openList = nullptr;
    GameObject* clickShield = nullptr;
    cv::List<DropdownRow*>* openRows = nullptr;
    TweenDriver<FloatTween>* listFade = nullptr;
    bool templateReady = false;

    // The option shown without options.
    static DropdownOption* get_NoOption();

    void Construct();
    System::Object* CvObject() noexcept override { return this; }

    RectTransform* get_listTemplate() const { return m_ListTemplate; }
    void set_listTemplate(RectTransform* value);
    Text* get_labelText() const { return m_LabelText; }
    void set_labelText(Text* value);
    Image* get_labelImage() const { return m_LabelImage; }
    void set_labelImage(Image* value);
    Text* get_rowText() const { return m_RowText; }
    void set_rowText(Text* value);
    Image* get_rowImage() const { return m_RowImage; }
    void set_rowImage(Image* value);
    cv::List<DropdownOption*>* get_choices() const { return m_Choices->options; }
    void set_choices(cv::List<DropdownOption*>* value);
    DropdownValueEvent* get_selectionChanged() const { return m_OnSelectionChanged; }
    void set_selectionChanged(DropdownValueEvent* value) { m_OnSelectionChanged = value; }
    int32_t get_selected() const { return m_Selected; }
    // While playing: nothing for the current index or without options; otherwise the index
    // clamped to the options, the label refreshed, selectionChanged raised.
    void set_selected(int32_t value);
    void AppendChoices(cv::List<DropdownOption*>* options);
    void AppendChoices(cv::List<cv::Str>* captions);
    void AppendChoices(cv::List<Sprite*>* icons);
    // Empties the options (the chosen index stays).
    void ClearChoices();
    void RefreshLabel();
    // Whether a list object exists (open, or closing).
    bool get_isOpen() { return cv::Ref<GameObject>(openList) != nullptr; }

    void OnPointerClick(EventSystems::PointerData* data) override;
    void OnSubmit(EventSystems::SystemEventData* data) override;
    void OnCancel(EventSystems::SystemEventData* data) override;
    void Awake() override;
    void Open();
    void Close();

    virtual GameObject* CreateClickShield(Canvas* hostCanvas);
    virtual void DestroyClickShield(GameObject* shield);
    virtual GameObject* CloneList(GameObject* source);
    virtual void DestroyList(GameObject* list);
    virtual DropdownRow* CloneRow(DropdownRow* source);
    virtual void DestroyRow(DropdownRow*) {}

    // The row toggle's listener (the boolean is ignored).
    void OnRowToggled(Toggle* toggle);
    void SetListAlpha(float alpha);
    void FadeList(float duration, float end);
    void FadeList(float duration, float start, float end);
    cv::Coroutine DestroyListLater(float delay);

    template <class T>
    static T* GetOrAddComponent(GameObject* object)
    {
        T* component = object->GetComponent<T>();
        return component != nullptr ? component : object->AddComponent<T>();
    }

    CV_CLASS(Dropdown, Selectable,
             CV_SERIALIZED(m_ListTemplate, m_LabelText, m_LabelImage, m_RowText, m_RowImage, m_Selected, m_Choices,
                           m_OnSelectionChanged),
             CV_NONSERIALIZED(openList, clickShield, openRows, listFade, templateReady),
             CV_METHOD_AS(Construct, ".ctor"), CV_METHODS(Close, SetListAlpha),
             CV_INTERFACES(EventSystems::IPointerClickReceiver, EventSystems::ISubmitReceiver,
                           EventSystems::ICancelReceiver),
             VEXRA_COMPONENT_MENU("UI/Dropdown", 35));

private:
    void PrepareTemplate();
    DropdownRow* AddRow(DropdownOption* option, DropdownRow* rowTemplate, cv::List<DropdownRow*>* rows);
};
}  // namespace VexraEngine::UI
