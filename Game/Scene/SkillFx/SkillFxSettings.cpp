/*
 * Walks the effect object's transform tree depth first and stops each particle system found.
 */
#include "Game/Scene/SkillFx/SkillFxSettings.h"

namespace Game
{
namespace
{
void StopParticles(VexraEngine::Transform* transform)
{
    if (transform == nullptr || transform->CvEqualsNull())
        return;
    // A node without a particle system still has its children visited.
    if (auto* particles = transform->GetComponent<VexraEngine::ParticleSystem>(); particles != nullptr && !particles->CvEqualsNull())
        particles->Stop();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        StopParticles(transform->GetChild(i));
}
}  // namespace

void SkillFxSettings::StopEffect() { StopParticles(get_transform()); }
}  // namespace Game
