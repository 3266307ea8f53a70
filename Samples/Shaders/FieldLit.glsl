// The battle field's lit surfaces: albedo (colour times texture) times the ambient sky colour plus
// the main light's colour by the surface's angle to it (_WorldSpaceLightPos0 points at a directional
// light) times the map colour's alpha, plus the flash colour by its alpha. The field's brightness
// scales the ambient and sets the map colour to the fog colour times it, alpha included: the alpha
// is the brightness, which so darkens the light's share too while the surface keeps its own hue; then linear fog by the view
// depth (vexra_FogParams z and w: -1 / (end - start) and end / (end - start); both 0: no fog).
// The additive pass (DIRECTIONAL, POINT or SPOT) adds one more light: its colour by the angle to
// it times the map colour's alpha, a point or spot light fading as 1 - d^2 / range^2 (the light
// matrix scales the light's space by 1 / range), a spot light inside its cone only (the matrix's
// w is the depth over the cone's half width: x / w and y / w reach 0.5 at its rim, softened over
// the outer fifth of its radius), its fog toward black as it adds onto the base.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
uniform highp vec4 _MainTex_ST;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
in highp vec2 in_TEXCOORD0;
out highp vec2 vTexCoord;
out mediump vec3 vNormal;
out highp float vDepth;
out highp vec3 vWorld;
void main()
{
    vTexCoord = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    vNormal = mat3(vexra_ObjectToWorld) * in_NORMAL0;
    highp vec4 world = vexra_ObjectToWorld * in_POSITION0;
    vWorld = world.xyz;
    gl_Position = vexra_MatrixVP * world;
    vDepth = gl_Position.w;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform lowp vec4 _MapColor;
uniform lowp vec4 _FlashColor;
uniform mediump vec4 vexra_AmbientSky;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp vec4 vexra_FogParams;
uniform mediump vec4 vexra_FogColor;
#if defined(POINT) || defined(SPOT)
uniform highp mat4 vexra_WorldToLight;
#endif
in highp vec2 vTexCoord;
in mediump vec3 vNormal;
in highp float vDepth;
in highp vec3 vWorld;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    lowp vec4 albedo = _Color * texture(_MainTex, vTexCoord);
    mediump vec3 normal = length(vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
    highp float fog = vexra_FogParams.z == 0.0 && vexra_FogParams.w == 0.0
                          ? 1.0
                          : clamp(vDepth * vexra_FogParams.z + vexra_FogParams.w, 0.0, 1.0);
#if defined(DIRECTIONAL) || defined(POINT) || defined(SPOT)
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - vWorld * _WorldSpaceLightPos0.w;
    highp float atten = 1.0;
#if defined(POINT) || defined(SPOT)
    highp vec4 lightCoord = vexra_WorldToLight * vec4(vWorld, 1.0);
    atten = clamp(1.0 - dot(lightCoord.xyz, lightCoord.xyz), 0.0, 1.0);
#endif
#ifdef SPOT
    atten *= lightCoord.w > 0.0 ? clamp((0.5 - length(lightCoord.xy / lightCoord.w)) * 10.0, 0.0, 1.0) : 0.0;
#endif
    mediump float facing = length(toLight) > 0.0 ? max(dot(normal, normalize(toLight)), 0.0) : 0.0;
    mediump vec3 added = albedo.rgb * _LightColor0.rgb * facing * atten * _MapColor.a;
    outColor = vec4(added * fog, 0.0);
#else
    mediump vec3 toLight = length(_WorldSpaceLightPos0.xyz) > 0.0 ? normalize(_WorldSpaceLightPos0.xyz) : vec3(0.0);
    mediump float facing = max(dot(normal, toLight), 0.0);
    mediump vec3 lit = albedo.rgb * (vexra_AmbientSky.rgb + _LightColor0.rgb * facing * _MapColor.a);
    lit = lit + _FlashColor.rgb * _FlashColor.a;
    outColor = vec4(mix(vexra_FogColor.rgb, lit, fog), albedo.a);
#endif
}
#endif
