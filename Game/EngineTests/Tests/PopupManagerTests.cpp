// The popup manager's registered popups on a scene of game objects: layers, dimming, the restore
// stack, the messages of a run and the record cache, with the invariant that a popup is shown
// exactly when its record is open, its id is listed and its root object is active.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UIManager.h"
#include "Kits/NGUI/UIPanel.h"

namespace PopupTests
{
// Records the popup messages it receives as "<object>:<message>[=<value>]".
class PopupMessageLog final : public VexraEngine::MonoBehaviour
{
public:
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    void Note(const char* message, const std::string& value = "")
    {
        Log().push_back(Utf8Of(get_gameObject()->get_name()) + ":" + message + (value.empty() ? "" : "=" + value));
    }
    void OnPopupOpen(VexraEngine::Transform* root) { Note("open", root != nullptr ? "root" : "null"); }
    void OnPopupClose() { Note("close"); }
    void OnPopupRestored() { Note("restored"); }
    void OnPopupState(bool on) { Note("state", on ? "1" : "0"); }
    void OnPopupBackdrop(bool on) { Note("backdrop", on ? "1" : "0"); }
    CV_CLASS(PopupMessageLog, VexraEngine::MonoBehaviour,
             CV_METHODS(OnPopupOpen, OnPopupClose, OnPopupRestored, OnPopupState, OnPopupBackdrop));
};
}  // namespace PopupTests

void RegisterPopupTestScripts(cv::Image* image) { cv::RegisterClass<PopupTests::PopupMessageLog>(image); }

namespace
{
using Game::PopupManager;
using Game::PopupRecord;
using PopupTests::PopupMessageLog;

class PopupManagerTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Tags->RegisterTag(TagManager::kFirstUserTag + std::size(kTags), PopupManager::kSceneMessageTag);
        GameObject* scene = MakeGameObject("Scene");
        Tag(scene, PopupManager::kSceneMessageTag);
        AddScript<PopupMessageLog>(scene);
        PopupMessageLog::Log().clear();
        m_Popups = PopupManager::GetInstance();
    }

    // A popup object with a panel and a message log, registered under the id on the layer.
    NGUI::UIPanel* Register(int32_t id, int32_t layer, int32_t style = 3)
    {
        GameObject* object = MakeGameObject(("Popup" + std::to_string(id)).c_str());
        auto* panel = AddScript<NGUI::UIPanel>(object);
        AddScript<PopupMessageLog>(object);
        auto* root = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(object)));
        EXPECT_TRUE(m_Popups->OpenPopup(id, style, layer, root, panel, PopupManager::MessageText(PopupManager::kOpenMessage),
                                        PopupManager::MessageText(PopupManager::kCloseMessage), true, 1));
        return panel;
    }
    // The invariant over every record: shown exactly when open, listed and its root active.
    void ExpectShownExactly(std::vector<int32_t> shown)
    {
        for (PopupRecord* record : *m_Popups->records)
        {
            const bool expected = std::find(shown.begin(), shown.end(), record->id) != shown.end();
            EXPECT_EQ(record->isOpen, expected) << record->id;
            EXPECT_EQ(m_Popups->openIds->Contains(record->id), expected) << record->id;
            EXPECT_EQ(record->root->get_gameObject()->get_activeSelf(), expected) << record->id;
        }
        EXPECT_EQ(m_Popups->GetOpenPopupCount(), static_cast<int32_t>(shown.size()));
    }
    PopupManager* m_Popups = nullptr;
};

TEST_F(PopupManagerTest, OpeningClosesTheSameOrHigherLayersDimsUnderTwentyOneAndRestores)
{
    NGUI::UIPanel* a = Register(4, 11);
    Register(5, 21);
    Register(6, 11);
    Register(7, 1);
    ExpectShownExactly({});

    EXPECT_NE(m_Popups->ActivatePopup(4, 0), nullptr);
    ExpectShownExactly({4});
    EXPECT_EQ(a->get_alpha(), 1.0f) << "the reveal shows it at once";
    // A layer above 20 leaves layer 11 shown, dimmed; closing it restores the alpha.
    m_Popups->ActivatePopup(5, 0);
    ExpectShownExactly({4, 5});
    EXPECT_FLOAT_EQ(a->get_alpha(), PopupManager::kDimmedAlpha);
    EXPECT_TRUE(m_Popups->ClosePopup(5, false));
    ExpectShownExactly({4});
    EXPECT_EQ(a->get_alpha(), 1.0f);
    EXPECT_FALSE(m_Popups->ClosePopup(5, false)) << "a closed popup is not closed again";

    // The same layer closes 4 onto the restore stack; closing 6 brings it back.
    m_Popups->ActivatePopup(6, 0);
    ExpectShownExactly({6});
    ASSERT_EQ(m_Popups->restoreStack->get_Count(), 1);
    m_Popups->ClosePopup(6, false);
    ExpectShownExactly({4});
    EXPECT_EQ(m_Popups->restoreStack->get_Count(), 0);

    // Layer 1 goes under everything and is never kept to restore.
    m_Popups->CloseAllPopups();
    m_Popups->ActivatePopup(7, 0);
    m_Popups->ActivatePopup(4, 0);
    ExpectShownExactly({7, 4});
    m_Popups->ActivatePopup(7, 0);
    ExpectShownExactly({7}) ;
    EXPECT_EQ(m_Popups->restoreStack->get_Count(), 1) << "4 waits, 7 does not";
    EXPECT_EQ(m_Popups->GetOpenIdOnLayer(1), 7);
    EXPECT_EQ(m_Popups->GetOpenIdOnLayer(11), 0);
}

TEST_F(PopupManagerTest, ARunsFirstAndLastPopupTellTheSceneTheUiAndTheTargetsInOrder)
{
    Register(4, 11);
    Register(5, 21);
    Game::UIManager::GetInstance()->ClearCalls();
    m_Popups->ActivatePopup(4, 0);
    m_Popups->ActivatePopup(5, 0);
    m_Popups->ClosePopup(5, false);
    m_Popups->ClosePopup(4, false);
    const std::vector<std::string> expected = {
        "Scene:backdrop=1", "Scene:state=1", "Popup4:open=root",  "Popup5:open=root",
        "Popup5:close",     "Popup4:close",  "Scene:backdrop=0", "Scene:state=0"};
    EXPECT_EQ(PopupMessageLog::Log(), expected);
    Game::UIManager* ui = Game::UIManager::GetInstance();
    EXPECT_EQ(ui->CountOf(Game::UIManager::kPopupButtonPanel), 2) << "shown at the run's start, hidden at its end";
    EXPECT_EQ(ui->CountOf(Game::UIManager::kSizeToggle), 2);
}

TEST_F(PopupManagerTest, ADestroyedRootIsRefusedThenReplacedByTheOpenersNewObject)
{
    Register(8, 11);
    m_Popups->ActivatePopup(8, 0);
    // The popup's object went with its scene, without the records being forgotten.
    DestroyObject(Native(m_Popups->GetRoot(8)->get_gameObject()));
    EXPECT_EQ(m_Popups->ActivatePopup(8, 0), nullptr);
    // The opener's new object takes the record's place and shows.
    Register(8, 11);
    EXPECT_NE(m_Popups->ActivatePopup(8, 0), nullptr);
    ExpectShownExactly({8});
    EXPECT_EQ(m_Popups->records->get_Count(), 1);
    // A live record still refuses a second object of its id.
    GameObject* other = MakeGameObject("Other");
    EXPECT_FALSE(m_Popups->OpenPopup(8, 3, 11, static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(other))),
                                     nullptr, cv::Str(), cv::Str(), true, 1));
}

TEST_F(PopupManagerTest, ASeventhRecordRegisteredWhileTheOthersButTheFirstAreOpenStillShows)
{
    Register(1, 1);
    for (int32_t id = 2; id <= 6; ++id)
    {
        Register(id, 10 + id);
        m_Popups->ActivatePopup(id, 0);
    }
    Register(7, 30);
    EXPECT_NE(m_Popups->ActivatePopup(7, 0), nullptr) << "the popup being opened is not evicted";
    ExpectShownExactly({2, 3, 4, 5, 6, 7});
    EXPECT_EQ(m_Popups->records->get_Count(), 7) << "nothing else closed: the cache keeps one more";
    // An eighth with a closed record to spare evicts that one, its object destroyed.
    m_Popups->ClosePopup(7, false);
    Register(8, 31);
    EXPECT_FALSE(m_Popups->HasPopup(7));
    EXPECT_TRUE(m_Popups->HasPopup(1)) << "the first is never evicted";
    EXPECT_TRUE(m_Popups->HasPopup(8));
}

TEST_F(PopupManagerTest, APopupWaitingOnTheRestoreStackIsNotEvictedAndComesBack)
{
    Register(1, 1);
    Register(2, 11);
    Register(3, 11);
    m_Popups->ActivatePopup(2, 0);
    m_Popups->ActivatePopup(3, 0);  // 2 waits on the restore stack
    for (int32_t id = 4; id <= 6; ++id)
    {
        Register(id, 17 + id);
        m_Popups->ActivatePopup(id, 0);
    }
    Register(7, 24);
    EXPECT_TRUE(m_Popups->HasPopup(2)) << "a record waiting to be restored stays";
    m_Popups->ActivatePopup(7, 0);
    for (int32_t id = 7; id >= 4; --id)
        m_Popups->ClosePopup(id, true);
    ExpectShownExactly({3});
    m_Popups->ClosePopup(3, false);
    ExpectShownExactly({2});
    EXPECT_EQ(PopupMessageLog::Log().back(), "Popup2:restored");
}

TEST_F(PopupManagerTest, APanelAlphaOfNotANumberIsStoredAsZero)
{
    NGUI::UIPanel* panel = Register(9, 11);
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), -1.0f, 0.5f, 2.0f})
    {
        panel->set_alpha(value);
        const float expected = std::isnan(value) ? 0.0f : std::fmin(std::fmax(value, 0.0f), 1.0f);
        EXPECT_EQ(panel->get_alpha(), expected) << value;
    }
}
}  // namespace
