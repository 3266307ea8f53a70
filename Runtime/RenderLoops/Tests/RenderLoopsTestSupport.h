#pragma once
// Test support of the render loops: a recording device installed as the current device, the
// property names started, a render-node queue to add nodes to, and node callbacks that log every
// draw ("one 4", "batch 0 1 2") with the built-in values in force when they ran.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Lumaform/PassApplication.h"

class CommandBufferEventLists;

// Puts on the event (with its pass mask) a buffer of one colour clear to (red, 0, 0, 1), so a
// device that logs its clears shows where the event's buffers ran.
void AddColorClearBuffer(CommandBufferEventLists& lists, int32_t event, uint32_t mask, float red);

class RenderLoopsTest : public ::testing::Test
{
public:
    // What a callback saw of a built-in vector when it drew.
    struct DrawRecord
    {
        std::string text;
        Vector4f lightmapST;
    };
    static std::vector<DrawRecord>& Draws();

protected:
    void SetUp() override;
    void TearDown() override;

    // A node drawn through the logging callbacks, batchable unless told otherwise.
    RenderNode& AddNode(uint32_t batchFlags = kRenderNodeDynamicBatching);
    std::vector<std::string> TakeDraws();

    SpyGfxDevice* m_Device = nullptr;
    RenderNodeQueue* m_Queue = nullptr;
    PassApplyContext m_PassContext;
    GraphicsCaps m_SavedCaps;
};
