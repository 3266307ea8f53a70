/*
 * Samples the referenced objects and joins the readings into a single log line. LateUpdate first
 * decides whether this frame is due, then appends one section per reference, testing each for life
 * so that a missing one still leaves its mark in the line. The helpers above it only turn vectors,
 * names and particle buffers into text.
 */
#include "Game/Scene/Effects/SceneEffectsRun.h"

#include <cstdio>
#include <string>

namespace Game
{
namespace
{
// Three decimals per component. Very large values can exceed the buffer, in which case snprintf
// cuts the text short instead of writing past the end.
std::string VectorText(const Vector3f& v)
{
    char text[96];
    std::snprintf(text, sizeof(text), "(%.3f, %.3f, %.3f)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return text;
}

// An object's name as ASCII text (other units as '?').
std::string AsciiName(cv::Str name)
{
    std::string text;
    // One character is written per unit, so the text keeps the name's length.
    for (int32_t i = 0; i < name.Length(); ++i)
        text += name[i] < 128 ? static_cast<char>(name[i]) : '?';
    return text;
}

// The first and the mean position of the system's live particles ("none" without a system,
// "empty" without particles).
std::string ParticlesText(VexraEngine::ParticleSystem* system)
{
    if (!VexraEngine::Object::op_Implicit(system))
        return "none";
    const int32_t most = system->get_particleCount();
    if (most <= 0)
        return "empty";
    auto* buffer = cv::Array<VexraEngine::ParticleSystem::Particle>::New(most);
    // The particle count only sizes the buffer; the number returned here says how many entries
    // were filled, and the sum and mean use that one.
    const int32_t live = system->GetParticles(buffer);
    if (live <= 0)
        return "empty";
    Vector3f sum(0.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < live; ++i)
        sum = sum + (*buffer)[i].get_position();
    // Particles at (1, 0, 0) and (3, 0, 0) give first=(1.000, 0.000, 0.000), mean=(2.000, 0.000,
    // 0.000) and count=2. The early return above keeps live from being zero in the division.
    return "first=" + VectorText((*buffer)[0].get_position()) + " mean=" +
           VectorText(sum * (1.0f / static_cast<float>(live))) + " count=" + std::to_string(live);
}
}  // namespace

void SceneEffectsRun::LateUpdate()
{
    const int32_t frame = VexraEngine::Time::get_frameCount();
    // Zero or less turns logging off, and testing it first keeps the remainder from dividing by
    // zero. With 10, frames 10, 20 and 30 are logged.
    if (every <= 0 || frame % every != 0)
        return;
    std::string line = "SceneEffectsRun: frame " + std::to_string(frame);
    if (VexraEngine::Object::op_Implicit(facing))
        line += " facing euler=" + VectorText(facing->get_eulerAngles()) + " scale=" + VectorText(facing->get_localScale());
    else
        line += " facing none";
    // A renderer without a material is logged like a missing renderer.
    if (VexraEngine::Object::op_Implicit(sheet) && VexraEngine::Object::op_Implicit(sheet->get_sharedMaterial()))
    {
        const Vector2f offset = sheet->get_sharedMaterial()->get_mainTextureOffset();
        char text[64];
        std::snprintf(text, sizeof(text), " sheet offset=(%.3f, %.3f)", static_cast<double>(offset.x),
                      static_cast<double>(offset.y));
        line += text;
    }
    else
        line += " sheet none";
    if (VexraEngine::Object::op_Implicit(flicker))
    {
        char text[32];
        std::snprintf(text, sizeof(text), " flicker=%.3f", static_cast<double>(flicker->get_intensity()));
        line += text;
    }
    else
        line += " flicker none";
    line += " spot=" + (VexraEngine::Object::op_Implicit(spotlight) ? VectorText(spotlight->get_position()) : "none");
    line += " stirred " + ParticlesText(stirred) + " carried " + ParticlesText(carried);
    if (VexraEngine::Object::op_Implicit(spawner))
    {
        // The spawner's active children (what it spawned; its inactive templates are left out).
        line += " spawned";
        // Counts active children only, so a spawner whose children are all inactive reads "spawned
        // nothing", while a missing spawner reads "spawned none".
        int32_t shown = 0;
        for (int32_t i = 0; i < spawner->get_childCount(); ++i)
        {
            VexraEngine::Transform* child = spawner->GetChild(i);
            if (!child->get_gameObject()->get_activeSelf())
                continue;
            line += " " + AsciiName(child->get_name()) + "@" + VectorText(child->get_position());
            ++shown;
        }
        if (shown == 0)
            line += " nothing";
    }
    else
        line += " spawned none";
    VexraEngine::Debug::Log(cv::Str(line.c_str()), this);
}
}  // namespace Game
