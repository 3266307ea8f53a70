// The shadow frame's diffuse surface: as SceneLit (the base pass with the main directional light
// and the ambient colour, additive passes with one local light each) and, with SHADOWS_DEPTH, the
// light's shadow from its map: the directional light's cascade chosen by view depth
// (_LightSplitsNear / _LightSplitsFar, two cascades), a spot light's single matrix; the shadow
// strength from _LightShadowData.x. With SHADOWS_SCREEN (a directional light's shadow collected on
// the screen) the term is read from _ShadowMapTexture at the fragment's screen position. The
// SHADOWS_CUBE variant (a point light) compares the fragment's distance to the light over its
// range with the distance the casters wrote into the light's cube. The caster pass is
// SceneShadowCaster.glsl.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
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
#ifdef SHADOWS_DEPTH
uniform highp mat4 vexra_MatrixV;
uniform highp mat4 vexra_WorldToShadow0;
uniform highp mat4 vexra_WorldToShadow1;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 _LightShadowData;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
#ifdef SHADOWS_CUBE
uniform highp vec4 _LightShadowData;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef SHADOWS_SCREEN
uniform highp vec4 _ScreenParams;
uniform lowp sampler2D _ShadowMapTexture;
#endif
in highp vec3 vWorld;
in highp vec3 vNormal;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - vWorld * _WorldSpaceLightPos0.w;
    highp float additive = step(0.5, _WorldSpaceLightPos0.w);
    highp float atten = 1.0;
    if (additive > 0.5)
        atten = clamp(1.0 - length(toLight) * 0.08, 0.0, 1.0);
    highp float shadow = 1.0;
#ifdef SHADOWS_DEPTH
    highp vec4 coord;
    if (additive > 0.5)
    {
        coord = vexra_WorldToShadow0 * vec4(vWorld, 1.0);
        coord.xyz /= coord.w;
    }
    else
    {
        highp float viewZ = -(vexra_MatrixV * vec4(vWorld, 1.0)).z;
        coord = viewZ < _LightSplitsFar.x ? vexra_WorldToShadow0 * vec4(vWorld, 1.0)
                                          : vexra_WorldToShadow1 * vec4(vWorld, 1.0);
    }
    shadow = mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, coord.xyz));
#endif
#ifdef SHADOWS_CUBE
    highp vec3 fromLight = vWorld - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    highp float distance = length(fromLight) * _LightPositionRange.w;
    shadow = distance < 1.0 && distance - 0.02 > stored ? _LightShadowData.x : 1.0;
#endif
#ifdef SHADOWS_SCREEN
    shadow = texture(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;
#endif
    highp float diffuse = max(dot(normalize(vNormal), normalize(toLight)), 0.0) * atten * shadow;
    mediump vec3 lit = _Color.rgb * (_LightColor0.rgb * diffuse + (1.0 - additive) * glstate_lightmodel_ambient.rgb * 2.0);
    outColor = vec4(lit, _Color.a);
}
#endif
