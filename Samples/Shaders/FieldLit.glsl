// The battle field's lit surfaces: albedo (colour times texture) times the ambient sky colour plus
// the main light's colour by the surface's angle to it (_WorldSpaceLightPos0 points at a directional
// light) times the map colour's alpha, plus the flash colour by its alpha. The field's brightness
// scales the ambient and sets the map colour to the fog colour times it, alpha included: the alpha
// is the brightness, which so darkens the light's share too while the surface keeps its own hue; then linear fog by the view
// depth (vexra_FogParams z and w: -1 / (end - start) and end / (end - start); both 0: no fog).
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
void main()
{
    vTexCoord = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    vNormal = mat3(vexra_ObjectToWorld) * in_NORMAL0;
    gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0);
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
in highp vec2 vTexCoord;
in mediump vec3 vNormal;
in highp float vDepth;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    lowp vec4 albedo = _Color * texture(_MainTex, vTexCoord);
    mediump vec3 normal = length(vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
    mediump vec3 toLight = length(_WorldSpaceLightPos0.xyz) > 0.0 ? normalize(_WorldSpaceLightPos0.xyz) : vec3(0.0);
    mediump float facing = max(dot(normal, toLight), 0.0);
    mediump vec3 lit = albedo.rgb * (vexra_AmbientSky.rgb + _LightColor0.rgb * facing * _MapColor.a);
    lit = lit + _FlashColor.rgb * _FlashColor.a;
    highp float fog = vexra_FogParams.z == 0.0 && vexra_FogParams.w == 0.0
                          ? 1.0
                          : clamp(vDepth * vexra_FogParams.z + vexra_FogParams.w, 0.0, 1.0);
    outColor = vec4(mix(vexra_FogColor.rgb, lit, fog), albedo.a);
}
#endif
