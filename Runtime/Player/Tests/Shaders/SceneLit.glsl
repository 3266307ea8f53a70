// A diffuse surface lit by the pass's light. The base pass lights with the main directional light
// (_WorldSpaceLightPos0.w = 0) and adds the ambient colour, fading towards the fog colour with
// linear fog (vexra_FogParams.zw; all zero when fog is off); an additive pass lights with one point
// light (w = 1, attenuated over its range: _LightPositionRange.w = 1 / range squared) and fades
// towards black, its blend adding it onto the base.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
uniform highp vec4 _WorldSpaceCameraPos;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
out highp vec3 vWorld;
out highp vec3 vNormal;
void main()
{
    highp vec4 world = vexra_ObjectToWorld * in_POSITION0;
    vWorld = world.xyz;
    vNormal = mat3(vexra_ObjectToWorld) * in_NORMAL0;
    gl_Position = vexra_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform mediump vec4 _LightColor0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightPositionRange;
uniform mediump vec4 glstate_lightmodel_ambient;
uniform highp vec4 vexra_FogParams;
uniform mediump vec4 vexra_FogColor;
in highp vec3 vWorld;
in highp vec3 vNormal;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - vWorld * _WorldSpaceLightPos0.w;
    highp float additive = step(0.5, _WorldSpaceLightPos0.w);
    highp float atten = 1.0;
    if (additive > 0.5)
        atten = clamp(1.0 - dot(toLight, toLight) * _LightPositionRange.w, 0.0, 1.0);
    highp float diffuse = max(dot(normalize(vNormal), normalize(toLight)), 0.0) * atten;
    mediump vec3 lit = _Color.rgb * (_LightColor0.rgb * diffuse + (1.0 - additive) * glstate_lightmodel_ambient.rgb * 2.0);
    highp float fog = 1.0;
    if (vexra_FogParams.z != 0.0 || vexra_FogParams.w != 0.0)
        fog = clamp(distance(vWorld, _WorldSpaceCameraPos.xyz) * vexra_FogParams.z + vexra_FogParams.w, 0.0, 1.0);
    outColor = vec4(mix(vexra_FogColor.rgb * (1.0 - additive), lit, fog), _Color.a);
}
#endif
