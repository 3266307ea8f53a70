// One light over the G-buffer: albedo in target 0, the normal (x 0.5 + 0.5) in target 2 and the
// depth copy give the pixel's world position, lit by the light's colour with the direction of a
// directional light (along "_LightDir", towards -_LightDir), or the position of a point or spot
// light attenuated over its range ("_LightPos".w = 1 / range squared; a spot light adds the falloff
// of its cone). A light drawn as a quad ("_LightAsQuad" 1) has its corners in viewport units
// under the quad's projection; a volume is placed by its object matrix. LDR lighting buffers get
// exp2(-light), which the blend multiplies in. The legacy deferred lighting path's shader sets
// "_LegacyLighting" 1: the normal comes from its normals texture and the light is not multiplied
// by the albedo (its final pass does that).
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
uniform mediump sampler2D _CameraGBufferTexture2;
uniform mediump sampler2D _CameraNormalsTexture;
uniform highp float _LegacyLighting;
layout(location = 0) out mediump vec4 outColor;
void main()
{
    bool legacy = _LegacyLighting > 0.5;
    highp vec2 uv = gl_FragCoord.xy / vec2(legacy ? textureSize(_CameraNormalsTexture, 0) : textureSize(_CameraGBufferTexture0, 0));
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp vec4 view = vexra_CameraInvProjection * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    highp vec3 world = (vexra_CameraToWorld * vec4(view.xyz / view.w, 1.0)).xyz;
    mediump vec3 normal = normalize((legacy ? texture(_CameraNormalsTexture, uv).xyz : texture(_CameraGBufferTexture2, uv).xyz) * 2.0 - 1.0);
    lowp vec3 albedo = legacy ? vec3(1.0) : texture(_CameraGBufferTexture0, uv).rgb;
#ifdef DIRECTIONAL
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 toLight = _LightPos.xyz - world;
    highp float atten = clamp(1.0 - dot(toLight, toLight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef SPOT
    atten *= smoothstep(0.0, 0.2, dot(normalize(-toLight), _LightDir.xyz) - 0.7);
#endif
    mediump vec3 light = albedo * _LightColor.rgb * max(dot(normal, normalize(toLight)), 0.0) * atten;
    // The LDR blend multiplies (destination colour, zero); the HDR one adds.
    outColor = _DstBlend < 0.5 ? vec4(exp2(-light), 1.0) : vec4(light, 0.0);
}
#endif
