#include "Runtime/Camera/Flares.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Modules/ModuleInterfaces.h"

int32_t FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (!m_Flares[i].inUse)
        {
            m_Flares[i].inUse = true;
            for (auto& camera : m_Visibility)
                camera.second[i] = 0.0f;
            return int32_t(i);
        }
    }
    m_Flares.emplace_back();
    for (auto& camera : m_Visibility)
        camera.second.push_back(0.0f);
    return int32_t(m_Flares.size() - 1);
}

void FlareManager::UpdateFlare(int32_t index, const FlareEntry& entry)
{
    if (index < 0 || size_t(index) >= m_Flares.size())
        return;
    m_Flares[index] = entry;
    m_Flares[index].inUse = true;
}

void FlareManager::RemoveFlare(int32_t index)
{
    if (index >= 0 && size_t(index) < m_Flares.size())
        m_Flares[index].inUse = false;
}

std::vector<float>& FlareManager::Visibility(int32_t cameraInstanceID)
{
    std::vector<float>& visibility = m_Visibility[cameraInstanceID];
    visibility.resize(m_Flares.size(), 0.0f);
    return visibility;
}

void FlareManager::Clear()
{
    m_Flares.clear();
    m_Visibility.clear();
}

FlareManager& GetFlareManager()
{
    static FlareManager manager;
    return manager;
}

bool FlareOcclusionAvailable()
{
    return GetRaycastInterface() != nullptr;
}

float FlareVisibilityTarget(const Vector3f& viewport, bool directional, float farClip, bool occluded)
{
    const bool inView = (directional || viewport.z < farClip) && viewport.x > 0.0f && viewport.x < 1.0f &&
                        viewport.y > 0.0f && viewport.y < 1.0f;
    return inView && !occluded ? 1.0f : 0.0f;
}

float StepFlareVisibility(float current, float target, float fadeSpeed, float deltaTime)
{
    const float step = fadeSpeed * deltaTime;
    if (target > current)
        return std::min(current + step, 1.0f);
    if (target < current)
        return std::max(current - step * 0.5f, 0.0f);
    return current;
}

FlareImageRect GetFlareImageRect(int32_t layout, int32_t m, float hx, float hy)
{
    m = std::max(m, 0);
    if (layout == 0)
    {
        if (m == 0)
            return {hx, hy, 1 - hx, 0.5f - hy};
        const int32_t k = m - 1, column = k & 1, row = k >> 1;
        return {0.5f * column + hx, 0.5f + 0.25f * row + hy, 0.5f * (column + 1) - hx, 0.5f + 0.25f * (row + 1) - hy};
    }
    if (layout == 1)
    {
        if (m == 0)
            return {0, 0, 1 - hx, 0.5f - hy};
        if (m == 1)
            return {0, 0.5f, 0.5f - hx, 0.75f - hy};
        if (m == 2)
            return {0, 0.75f, 0.5f - hx, 1 - hy};
        const int32_t k = m - 3, column = k & 1, row = k >> 1;
        return {0.5f + 0.25f * column + hx, 0.5f + 0.125f * row + hy, 0.5f + 0.25f * (column + 1) - hx,
                0.5f + 0.125f * (row + 1) - hy};
    }
    const int32_t q = std::max(layout - 1, 1);
    const int32_t column = m % q, row = m / q;
    return {float(column) / q + hx, float(row) / q + hy, float(column + 1) / q - hx, float(row + 1) / q - hy};
}

float FlareGammaBrightness(float b)
{
    if (!(b > 0.0f))
        return 0.0f;
    if (b <= 0.0031308f)
        return 12.92f * b;
    if (b < 1.0f)
        return 1.055f * std::pow(b, 1.0f / 2.4f) - 0.055f;
    if (b == 1.0f)
        return 1.0f;
    return std::pow(b, 1.0f / 2.2f);
}
