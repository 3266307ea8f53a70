#pragma once
// The screen as the engine sees it: its size in pixels. The platform shell sets the size when it
// creates its surface and when the surface changes. Resolution requests, orientation, cursor and
// sleep settings come with the platform shell.
#include <cstdint>

class ScreenManager
{
public:
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    void SetSize(int32_t width, int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

ScreenManager& GetScreenManager();
