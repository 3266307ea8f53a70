// The deferred reflections. A probe drawn as a quad ("_LightAsQuad" 1) has its corners in viewport
// units under the quad's projection; its box is placed by its object matrix. Without a keyword:
// one reflection over the G-buffer (depth copy, specular in target 1, normal x 0.5 + 0.5 in target
// 2). ADD: the reflections texture into the lighting buffer.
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
uniform highp float _DstBlend;
layout(location = 0) out mediump vec4 outColor;
#ifdef ADD
uniform mediump sampler2D _CameraReflectionsTexture;
void main()
{
    mediump vec3 reflection = texelFetch(_CameraReflectionsTexture, ivec2(gl_FragCoord.xy), 0).rgb;
    // The LDR blend multiplies (destination colour, zero); the HDR one adds.
    outColor = _DstBlend < 0.5 ? vec4(exp2(-reflection), 1.0) : vec4(reflection, 0.0);
}
#else
uniform highp mat4 vexra_CameraToWorld;
uniform highp mat4 vexra_CameraInvProjection;
uniform highp vec4 vexra_SpecCube0_HDR;
uniform highp vec4 vexra_SpecCube0_BoxMin;
uniform highp vec4 vexra_SpecCube0_BoxMax;
uniform highp vec4 vexra_SpecCube0_ProbePosition;
uniform highp vec4 vexra_SpecCube1_ProbePosition;
uniform mediump samplerCube vexra_SpecCube0;
uniform highp sampler2D _CameraDepthTexture;
uniform lowp sampler2D _CameraGBufferTexture1;
uniform mediump sampler2D _CameraGBufferTexture2;
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraGBufferTexture2, 0));
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp vec4 view = vexra_CameraInvProjection * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    highp vec3 world = (vexra_CameraToWorld * vec4(view.xyz / view.w, 1.0)).xyz;
    highp vec3 eye = vexra_CameraToWorld[3].xyz;
    mediump vec3 normal = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
    highp vec3 ray = reflect(normalize(world - eye), normal);
    highp vec3 boxMin = vexra_SpecCube0_BoxMin.xyz, boxMax = vexra_SpecCube0_BoxMax.xyz;
    if (vexra_SpecCube0_ProbePosition.w > 0.0)
    {
        // The ray from the pixel to the box's far wall, seen from the probe's position.
        highp vec3 far = mix(boxMin, boxMax, step(vec3(0.0), ray));
        highp vec3 along = (far - world) / ray;
        ray = world + ray * min(min(along.x, along.y), along.z) - vexra_SpecCube0_ProbePosition.xyz;
    }
    mediump vec4 texel = texture(vexra_SpecCube0, ray);
    // Decoded by the texture's HDR values: x the scale (none given: 1), times alpha to the power y
    // when w says alpha holds the range.
    mediump float scale = vexra_SpecCube0_HDR.x > 0.0 ? vexra_SpecCube0_HDR.x : 1.0;
    mediump vec3 colour = texel.rgb * scale * (vexra_SpecCube0_HDR.w > 0.5 ? pow(max(texel.a, 1e-4), vexra_SpecCube0_HDR.y) : 1.0);
    lowp vec3 specular = texture(_CameraGBufferTexture1, uv).rgb;
    // Full weight inside the box, down to none at the blend distance outside it (1 for the default
    // reflection, whose box is unbounded).
    highp vec3 outside = max(max(boxMin - world, world - boxMax), vec3(0.0));
    highp float weight = clamp(1.0 - length(outside) / vexra_SpecCube1_ProbePosition.w, 0.0, 1.0);
    outColor = vec4(colour * specular, weight);
}
#endif
#endif
