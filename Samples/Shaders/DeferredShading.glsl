// One light over the G-buffer: albedo in target 0, specular colour and smoothness in target 1, the
// normal (x 0.5 + 0.5) in target 2 and the depth copy give the pixel's world position, lit by the
// light's colour with the direction of a directional light (along "_LightDir", towards
// -_LightDir), or the position of a point or spot light attenuated over its range ("_LightPos".w =
// 1 / range squared). A spot light's cone is its cookie's square ("_LightTexture0" through
// "vexra_WorldToLight", alpha) rounded off at the rim; a directional or point light with a cookie
// (DIRECTIONAL_COOKIE, POINT_COOKIE) multiplies its cookie's alpha in. The specular term is
// Blinn-Phong: the specular colour times (n.h)^(2^(10 smoothness + 1)) towards the camera
// (vexra_CameraToWorld's position). Shadows: SHADOWS_DEPTH samples the light's map (a spot light's
// single matrix; a directional light's cascade by view depth, _LightSplitsFar.x, two cascades,
// faded out towards the shadow distance by _LightShadowData.zw), SHADOWS_SCREEN reads the
// directional shadow collected on the screen at the pixel, SHADOWS_CUBE compares the distance to a
// point light over its range with the distance its casters wrote into its cube; the shadow's
// strength is 1 - _LightShadowData.x. A light drawn as a quad ("_LightAsQuad" 1) has its corners
// in viewport units under the quad's projection; a volume is placed by its object matrix. LDR
// lighting buffers get exp2(-light), which the blend multiplies in. The legacy deferred lighting
// path's shader sets "_LegacyLighting" 1: the normal comes from its normals texture and the light
// is not multiplied by the albedo (its final pass does that), with no specular term.
uniform highp mat4 vexra_MatrixVP;
uniform highp mat4 vexra_ObjectToWorld;
uniform highp float _LightAsQuad;
#ifdef VERTEX
in highp vec4 in_POSITION0;
void main()
{
    if (_LightAsQuad > 0.5)
        gl_Position = vexra_MatrixVP * in_POSITION0;
    else
        gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform highp mat4 vexra_CameraToWorld;
uniform highp mat4 vexra_CameraInvProjection;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform mediump vec4 _LightColor;
uniform highp float _DstBlend;
uniform highp sampler2D _CameraDepthTexture;
uniform lowp sampler2D _CameraGBufferTexture0;
uniform lowp sampler2D _CameraGBufferTexture1;
uniform mediump sampler2D _CameraGBufferTexture2;
uniform mediump sampler2D _CameraNormalsTexture;
uniform highp float _LegacyLighting;
#if defined(SPOT) || defined(DIRECTIONAL_COOKIE) || defined(POINT_COOKIE)
uniform highp mat4 vexra_WorldToLight;
#endif
#if defined(SPOT) || defined(DIRECTIONAL_COOKIE)
uniform lowp sampler2D _LightTexture0;
#endif
#ifdef POINT_COOKIE
uniform lowp samplerCube _LightTexture0;
#endif
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
#endif
#ifdef SHADOWS_DEPTH
uniform highp mat4 vexra_WorldToShadow0;
uniform highp mat4 vexra_WorldToShadow1;
uniform highp vec4 _LightSplitsFar;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
#ifdef SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef SHADOWS_SCREEN
uniform lowp sampler2D _ShadowMapTexture;
#endif
layout(location = 0) out mediump vec4 outColor;
void main()
{
    bool legacy = _LegacyLighting > 0.5;
    highp vec2 uv = gl_FragCoord.xy / vec2(legacy ? textureSize(_CameraNormalsTexture, 0) : textureSize(_CameraGBufferTexture0, 0));
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp vec4 view = vexra_CameraInvProjection * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    highp vec3 viewPosition = view.xyz / view.w;
    highp vec3 world = (vexra_CameraToWorld * vec4(viewPosition, 1.0)).xyz;
    mediump vec3 normal = normalize((legacy ? texture(_CameraNormalsTexture, uv).xyz : texture(_CameraGBufferTexture2, uv).xyz) * 2.0 - 1.0);
    lowp vec3 albedo = legacy ? vec3(1.0) : texture(_CameraGBufferTexture0, uv).rgb;
    lowp vec4 specular = legacy ? vec4(0.0) : texture(_CameraGBufferTexture1, uv);
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 toLight = _LightPos.xyz - world;
    highp float atten = clamp(1.0 - dot(toLight, toLight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef SPOT
    highp vec4 cookieCoord = vexra_WorldToLight * vec4(world, 1.0);
    highp vec2 cookieUV = cookieCoord.xy / cookieCoord.w;
    atten *= texture(_LightTexture0, cookieUV).w * step(cookieCoord.w, 0.0) *
             clamp((0.5 - length(cookieUV - 0.5)) * 10.0, 0.0, 1.0);
#endif
#ifdef DIRECTIONAL_COOKIE
    atten *= texture(_LightTexture0, (vexra_WorldToLight * vec4(world, 1.0)).xy).w;
#endif
#ifdef POINT_COOKIE
    atten *= texture(_LightTexture0, (vexra_WorldToLight * vec4(world, 1.0)).xyz).w;
#endif
    highp float shadow = 1.0;
#ifdef SHADOWS_DEPTH
#ifdef SPOT
    highp vec4 coord = vexra_WorldToShadow0 * vec4(world, 1.0);
    coord.xyz /= coord.w;
    shadow = mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, coord.xyz));
#else
    highp float viewDepth = -viewPosition.z;
    highp vec4 coord = viewDepth < _LightSplitsFar.x ? vexra_WorldToShadow0 * vec4(world, 1.0)
                                                     : vexra_WorldToShadow1 * vec4(world, 1.0);
    shadow = mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, coord.xyz));
    shadow = mix(shadow, 1.0, clamp(viewDepth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
#endif
#endif
#ifdef SHADOWS_CUBE
    highp vec3 fromLight = world - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    highp float distance = length(fromLight) * _LightPositionRange.w;
    shadow = distance < 1.0 && distance - 0.02 > stored ? _LightShadowData.x : 1.0;
#endif
#ifdef SHADOWS_SCREEN
    shadow = texture(_ShadowMapTexture, uv).r;
#endif
    highp vec3 l = normalize(toLight);
    highp float diffuse = max(dot(normal, l), 0.0);
    highp vec3 eye = normalize(vexra_CameraToWorld[3].xyz - world);
    highp float highlight = diffuse > 0.0 ? pow(max(dot(normal, normalize(l + eye)), 0.0), exp2(10.0 * specular.a + 1.0)) : 0.0;
    mediump vec3 light = (albedo * diffuse + specular.rgb * highlight) * _LightColor.rgb * atten * shadow;
    // The LDR blend multiplies (destination colour, zero); the HDR one adds.
    outColor = _DstBlend < 0.5 ? vec4(exp2(-light), 1.0) : vec4(light, 0.0);
}
#endif
