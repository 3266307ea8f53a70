// The kit's view controllers and transforms, the motion queue's delivery thread and the controller
// registry.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "Kits/UIKit/GameController.h"
#include "Kits/UIKit/Motion.h"
#include "Kits/UIKit/ViewController.h"

namespace
{
struct RecordingController : uikit::ViewController
{
    uint32_t mask = uikit::kOrientationMaskPortrait | uikit::kOrientationMaskLandscapeRight;
    std::vector<double> angles;
    uint32_t SupportedInterfaceOrientations() const override { return mask; }
    void WillTransition(const uikit::AffineTransform& t) override
    {
        angles.push_back(std::round(std::atan2(t.b, t.a) * 180 / std::numbers::pi));  // a half turn reads as 180 or -180
    }
};

TEST(KitViewController, TransitionsCarryTheTurnAndFollowTheMask)
{
    RecordingController c;
    EXPECT_TRUE(c.TransitionToOrientation(3));
    EXPECT_EQ(c.GetInterfaceOrientation(), 3);
    EXPECT_FALSE(c.TransitionToOrientation(4));  // outside the mask: told, but not turned
    EXPECT_EQ(c.GetInterfaceOrientation(), 3);
    EXPECT_FALSE(c.TransitionToOrientation(3));  // already there: no callback
    EXPECT_FALSE(c.TransitionToOrientation(9));
    ASSERT_EQ(c.angles.size(), 2u);
    EXPECT_EQ(c.angles[0], 90);
    EXPECT_EQ(std::fabs(c.angles[1]), 180);
    const uikit::AffineTransform r = uikit::MakeRotation(0.5);
    const uikit::AffineTransform id = uikit::Concat(r, uikit::Invert(r));
    EXPECT_NEAR(id.a, 1, 1e-12);
    EXPECT_NEAR(id.b, 0, 1e-12);
}

TEST(KitMotion, SamplesArriveInOrderOnTheQueueThread)
{
    uikit::OperationQueue queue;
    uikit::MotionManager motion;
    std::atomic<int> count{0};
    std::atomic<bool> offMain{true};
    std::vector<double> seen;
    const std::thread::id main = std::this_thread::get_id();
    motion.StartAccelerometerUpdates(&queue, [&](const uikit::AccelerometerSample& s) {
        if (std::this_thread::get_id() == main)
            offMain = false;
        seen.push_back(s.x);
        ++count;
    });
    motion.SetAccelerometerUpdateInterval(0.001);
    for (int i = 0; i < 3; ++i)
        motion.PushAccelerometerSample({static_cast<double>(i), 0, 0, i * 0.01});
    for (int i = 0; i < 400 && count < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    motion.StopAccelerometerUpdates();
    EXPECT_EQ(seen, (std::vector<double>{0, 1, 2}));
    EXPECT_TRUE(offMain);
    // Stopped: later samples wait, nothing is delivered.
    motion.PushAccelerometerSample({9, 0, 0, 1});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(motion.IsGyroAvailable());
}

TEST(KitGameControllers, ConnectDisconnectAndPause)
{
    uikit::ResetGameControllers();
    EXPECT_FALSE(uikit::LookUpControllerClass());
    uikit::GameController* a = uikit::ConnectGameController(uikit::GameController::Extended("A"));
    uikit::ConnectGameController(uikit::GameController::Basic("B"));
    EXPECT_TRUE(uikit::LookUpControllerClass());
    EXPECT_EQ(uikit::GetControllerClassLookUps(), 2);
    int pauses = 0;
    a->PressPause();  // no handler yet
    a->pausedHandler = [&](uikit::GameController&) { ++pauses; };
    a->PressPause();
    EXPECT_EQ(pauses, 1);
    EXPECT_FALSE(uikit::DisconnectGameController(2));
    EXPECT_TRUE(uikit::DisconnectGameController(0));
    ASSERT_EQ(uikit::GetGameControllers().size(), 1u);
    EXPECT_EQ(uikit::GetGameControllers()[0]->vendorName, "B");
    EXPECT_FALSE(uikit::GetGameControllers()[0]->extended.has_value());
    uikit::ResetGameControllers();
    EXPECT_TRUE(uikit::GetGameControllers().empty());
}
}  // namespace
