// The deferred paths' full-target blits; the quad spans 0..1 under the blit's orthographic
// projection and every pixel reads its own texel. Without a keyword: the LDR lighting buffer
// (exp2(-light) per channel) decoded into the camera target. DEPTH_NORMALS: the depth copy and the
// G-buffer's normal in the depth-normals encoding.
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
void main()
{
    gl_Position = vexra_MatrixVP * in_POSITION0;
}
#endif
#ifdef FRAGMENT
#ifdef DEPTH_NORMALS
uniform highp mat4 vexra_WorldToCamera;
uniform highp mat4 vexra_CameraInvProjection;
uniform highp vec4 _ProjectionParams;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraGBufferTexture2;
layout(location = 0) out highp vec4 outColor;
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraDepthTexture, 0));
    highp float d = texture(_CameraDepthTexture, uv).r;
    if (d >= 1.0)
    {
        outColor = vec4(0.5, 0.5, 1.0, 1.0);
        return;
    }
    highp vec4 view = vexra_CameraInvProjection * vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
    highp float depth01 = -(view.z / view.w) * _ProjectionParams.w;
    highp vec3 n = normalize(mat3(vexra_WorldToCamera) * (texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0));
    highp vec2 normal = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
    highp vec2 depth = fract(vec2(1.0, 255.0) * depth01);
    depth.x -= depth.y / 255.0;
    outColor = vec4(normal, depth);
}
#else
uniform mediump sampler2D _LightBuffer;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    mediump vec4 encoded = texelFetch(_LightBuffer, ivec2(gl_FragCoord.xy), 0);
    outColor = vec4(-log2(max(encoded.rgb, vec3(1.0 / 1024.0))), 1.0);
}
#endif
#endif
