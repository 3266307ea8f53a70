/*
 * Lists the device services' managed classes and registers each with the image it is given, in one
 * call. NotificationManager goes in ahead of LocalNotificationScheduler, which derives from it and
 * is the class that NotificationManager::get_Instance looks up to add as a component, so a new
 * device class needs its line here.
 */
#include "Game/Device/DeviceClasses.h"

#include "Game/Device/DevicePluginBinding.h"
#include "Game/Device/GameAnalytics.h"
#include "Game/Device/NotificationManager.h"
#include "Game/Device/NotificationSettings.h"
#include "Game/Device/ParkedNotifications.h"
#include "Game/Device/PlatformIdentity.h"
#include "Game/Device/PushMessageHandler.h"
#include "Game/Device/SecurePrefs.h"

namespace Game
{
void RegisterDeviceClasses(cv::Image* image)
{
    cv::RegisterClass<DevicePluginBinding>(image);
    cv::RegisterClass<PlatformIdentity>(image);
    cv::RegisterClass<SecurePrefs>(image);
    cv::RegisterClass<GameAnalytics>(image);
    cv::RegisterClass<ParkedNotification>(image);
    cv::RegisterClass<IncomingNotification>(image);
    cv::RegisterClass<NotificationTime>(image);
    cv::RegisterClass<NotificationProfile>(image);
    cv::RegisterClass<NotificationSettingsAsset>(image);
    cv::RegisterClass<NotificationManager>(image);
    cv::RegisterClass<LocalNotificationScheduler>(image);
    cv::RegisterClass<PushMessageHandler>(image);
}
}  // namespace Game
