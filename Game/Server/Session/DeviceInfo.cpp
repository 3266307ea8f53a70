#include "Game/Server/Session/DeviceInfo.h"

#include "Game/Common/CommonUtil.h"
#include "Game/Common/Json/JsonToken.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Device/PlatformIdentity.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Device/DevicePluginBinding.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Session/ServerConnectionSettings.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/DebugClasses.h"

namespace Game
{
namespace
{
using VexraEngine::Debug;
using VexraEngine::PlayerPrefs;

System::DateTime ReadFirstLaunch()
{
    const cv::Str text = PlayerPrefs::GetString(CV_LIT(DeviceInfo::kFirstLaunchKey), cv::EmptyString());
    try
    {
        return CommonUtil::ToDateTime(text.Get());
    }
    catch (System::ArgumentException*)
    {
        Debug::LogError(CV_LIT(u"DeviceInfo: the stored first launch is not a date; 1753-01-01 is used."));
        return CommonUtil::DefaultDate();
    }
}

cv::Str EntryText(JObject* object, cv::Str name)
{
    if (!object->Contains(name))
    {
        Debug::LogWarning(cv::Str("DeviceInfo: the environment resource has no \"") + name + cv::Str("\" entry."));
        return cv::EmptyString();
    }
    return CommonUtil::ToText(object->Get(name));
}
}  // namespace

void DeviceInfo::Fill()
{
    launchMarkerKey = CV_LIT(kLaunchMarkerKey);
    configText = ServerConnectionSettings::ConfigText();
    extraConfigText = ServerConnectionSettings::ExtraConfigText();
    firstLaunchTime = System::DateTime::get_MinValue();
    platformCode = PlatformIdentity::PlatformCode();
    buildText = PlatformIdentity::BuildText();
    countryCode = CountryCode();
    languageCode = CV_LIT(kDefaultLanguage);
    platformText = CommonUtil::ToText(cv::BoxValue(VexraEngine::Application::get_platform()));
    osText = VexraEngine::SystemInfo::get_operatingSystem();
    deviceModel = VexraEngine::SystemInfo::get_deviceModel();
    screenWidth = VexraEngine::Screen::get_width();
    screenHeight = VexraEngine::Screen::get_height();

    if (PlayerPrefs::GetInt(launchMarkerKey, 0) != 0)
        firstLaunchTime = ReadFirstLaunch();
    else
    {
        PlayerPrefs::SetInt(launchMarkerKey, 1);
        PlayerPrefs::SetString(CV_LIT(kMarkerNameKey), launchMarkerKey);
        firstLaunchTime = System::DateTime::get_Now();
        PlayerPrefs::SetString(CV_LIT(kFirstLaunchKey), CommonUtil::ToText(cv::BoxValue(firstLaunchTime)));
    }
    ApplyEnvironmentResource(CV_LIT(kEnvironmentResource));
    SyncKeyPrefix();
}

void DeviceInfo::ApplyEnvironmentResource(cv::Str name)
{
    const cv::Str text = LoadTextResource(CV_LIT(kResourcePrefix) + name);
    if (cv::Str::IsNullOrEmpty(text))
    {
        Debug::LogWarning(cv::Str("DeviceInfo: no environment resource \"") + CV_LIT(kResourcePrefix) + name +
                          cv::Str("\"; the built-in configuration is used."));
        return;
    }
    ApplyEnvironmentText(text);
}

void DeviceInfo::ApplyEnvironmentText(cv::Str text)
{
    JObject* object = nullptr;
    try
    {
        object = cv::As<JObject>(JsonUtil::DeserializeAs(text, JObject::StaticClass()));
    }
    catch (System::Exception*)
    {
    }
    if (object == nullptr)
    {
        Debug::LogError(CV_LIT(u"DeviceInfo: the environment resource is not a JSON object; the built-in configuration is used."));
        return;
    }
    const cv::Str config = EntryText(object, CV_LIT(u"config"));
    const cv::Str extra = EntryText(object, CV_LIT(u"extraConfig"));
    const cv::Str environment = EntryText(object, CV_LIT(u"environment"));
    if (!cv::Str::IsNullOrEmpty(config))
        configText = config;
    if (!cv::Str::IsNullOrEmpty(extra))
        extraConfigText = extra;
    if (!cv::Str::IsNullOrEmpty(environment))
        ServerRequestManager::GetInstance()->SelectEnvironment(environment);
}

cv::Str DeviceInfo::CurrentDeviceId() { return PlatformIdentity::GetDeviceId(); }

bool DeviceInfo::ApplyKeyPrefix(cv::Str prefix)
{
    if (cv::Str::IsNullOrEmpty(prefix) || prefix == cv::Str(SecurePrefs::GetKeyPrefix()))
        return false;
    PlayerPrefs::SetString(CV_LIT(kKeyPrefixKey), prefix);
    SecurePrefs::SetKeyPrefix(prefix);
    return true;
}

void DeviceInfo::SyncKeyPrefix()
{
    const cv::Str key = CV_LIT(kKeyPrefixKey);
    if (PlayerPrefs::HasKey(key))
        ApplyKeyPrefix(PlayerPrefs::GetString(key, cv::EmptyString()));
}

void DeviceInfo::CheckDataReset(DeviceInfo* info)
{
    if (!(PlayerPrefs::GetString(CV_LIT(kResetMarkerKey), cv::EmptyString()) == cv::Str(CV_LIT(kResetMarkerText))))
        ResetData(info, true);
    const cv::Str key = CV_LIT(ServerConnectionSettings::kConfigKey);
    const cv::Str config = ServerConnectionSettings::ConfigText();
    const cv::Str current = ParameterStore::GetOrAddValue(key, config.Get(), false);
    if (!(current == config))
        ParameterStore::PutValue(key, config.Get(), true);
}

void DeviceInfo::ResetData(DeviceInfo* info, bool keepIdentity)
{
    const cv::Str idKey = CV_LIT(PlatformIdentity::kDeviceIdKey), keptKey = CV_LIT(kKeptTextKey);
    const cv::Str numberKeyA = CV_LIT(kKeptNumberKeyA), numberKeyB = CV_LIT(kKeptNumberKeyB);
    const cv::Str deviceId = PlayerPrefs::GetString(idKey, cv::EmptyString());
    const cv::Str kept = PlayerPrefs::GetString(keptKey, cv::EmptyString());
    const int32_t numberA = PlayerPrefs::GetInt(numberKeyA, 0), numberB = PlayerPrefs::GetInt(numberKeyB, 0);

    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetString(CV_LIT(kResetMarkerKey), CV_LIT(kResetMarkerText));
    ParameterStore::get_Instance()->Clear();
    ServerSession::get_Instance()->Save();
    if (keepIdentity)
    {
        if (!cv::Str::IsNullOrEmpty(deviceId))
            PlayerPrefs::SetString(idKey, deviceId);
        if (!cv::Str::IsNullOrEmpty(kept))
            PlayerPrefs::SetString(keptKey, kept);
    }
    else
    {
        if (info != nullptr)
            info->Fill();
        ServerSession::get_Instance()->Reset();
        ServerRequestManager* manager = ServerRequestManager::GetInstance();
        if (manager->NeedsSessionCheck())
            manager->SetConnectionLost(true);
    }
    PlayerPrefs::SetInt(numberKeyA, numberA);
    PlayerPrefs::SetInt(numberKeyB, numberB);
}

void DeviceInfo::ForceSessionCheck()
{
    ServerRequestManager* manager = ServerRequestManager::GetInstance();
    manager->SetSessionCheckFlag(true);
    manager->CheckSession(0);
}

cv::Str DeviceInfo::CountryCode()
{
    cv::Str country;
    try
    {
        country = DevicePluginBinding::GetCountryCode();
    }
    catch (System::Exception* e)
    {
        VexraEngine::Debug::LogError(cv::Str("GameSceneManager: the country code is not available: ") + e->message);
    }
    return cv::Str::IsNullOrEmpty(country) ? cv::Str(CV_LIT(kDefaultCountry)) : country;
}

cv::Str DeviceInfo::LoadTextResource(cv::Str name)
{
    auto* asset = cv::As<VexraEngine::TextAsset>(
        VexraEngine::Resources::Load(name, cv::TypeObjectForClass(VexraEngine::TextAsset::StaticClass())));
    if (asset == nullptr)
        return cv::EmptyString();
    const cv::Str text = asset->get_text();
    return text.IsNull() ? cv::Str(cv::EmptyString()) : text;
}
void DeviceInfo::SetLanguageName(cv::Str name) { get_Instance()->languageName = name.IsNull() ? cv::Str(cv::EmptyString()) : name; }
}  // namespace Game
