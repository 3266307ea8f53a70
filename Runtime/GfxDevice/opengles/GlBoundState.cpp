/*
 * Applies programs and textures through GlApi and uses the records in GlBoundState to leave out
 * unit switches, sampler binds and texture binds that would change nothing. ResetBoundState puts
 * the unit records back to values that make the next SetTextureOnUnit bind again.
 */
#include "Runtime/GfxDevice/opengles/GlBoundState.h"
#include "Runtime/GfxDevice/opengles/GlApi.h"

void ApplyProgram(GlBoundState& state, uint32_t program, bool hasTessellation, int32_t patchVertices, uint32_t clipMask)
{
    GlApi& api = *state.api;
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    if (api.GetCurrentProgram() != program)
        api.UseProgram(program, hasTessellation);
    else if (caps.forceProgramRebind)
    {
        // Going through program 0 makes the second call a real change, since this program is
        // already current.
        api.UseProgram(0);
        api.UseProgram(program, hasTessellation);
    }
    if (hasTessellation && caps.hasTessellation)
        api.SetPatchVertices(patchVertices);
    api.SetClipDistances(clipMask);
    state.dirty = true;
}

void SetTextureOnUnit(GlBoundState& state, uint32_t texture, uint32_t target, int32_t unit, int32_t samplerKind)
{
    if (unit < 0 || unit >= kGlBoundTextureUnits)
        return;
    GlApi& api = *state.api;
    // Texture binds act on the active unit, so the switch comes before them; -1 after a reset
    // matches no unit and forces it.
    if (unit != state.activeUnit)
    {
        api.SetActiveTextureUnit(unit);
        state.activeUnit = unit;
    }
    GlTextureUnitRecord& record = state.units[unit];
    if (samplerKind != record.samplerKind && GetGraphicsCaps().gles.hasComputeShaders)
    {
        uint32_t sampler = 0;
        // Other kinds leave sampler 0, which gives the unit back to the texture's own parameters.
        if (samplerKind >= 0 && samplerKind <= 3)
        {
            // Created on first use, then shared by all units. Kind 2 calls CreateSampler(0, 0, 1),
            // which is point and repeat.
            if (state.samplers[samplerKind] == 0)
                state.samplers[samplerKind] = api.CreateSampler(samplerKind & 1, (samplerKind & 2) != 0 ? 0 : 1, 1);
            sampler = state.samplers[samplerKind];
        }
        api.BindSampler(unit, sampler);
        record.samplerKind = samplerKind;
    }
    if (unit >= state.highestUnit)
    {
        state.highestUnit = unit + 1;
        api.BindTexture(texture, target);
    }
    else if (record.texture != texture)
        api.BindTexture(texture, target);
    record.texture = texture;
    record.target = target;
}

void ResetBoundState(GlBoundState& state)
{
    for (GlTextureUnitRecord& unit : state.units)
        unit = GlTextureUnitRecord{};
    state.activeUnit = -1;
    state.highestUnit = 0;
    state.dirty = false;
}

void DestroyBoundStateSamplers(GlBoundState& state)
{
    if (!GetGraphicsCaps().gles.hasSamplerObjects)
        return;
    for (uint32_t& sampler : state.samplers)
        if (sampler != 0)
        {
            state.api->DeleteSampler(sampler);
            // Zero lets SetTextureOnUnit create the sampler anew.
            sampler = 0;
        }
}
