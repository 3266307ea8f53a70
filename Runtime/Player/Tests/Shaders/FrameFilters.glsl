// The frame tests' image filters over the blit quad, one per keyword: GREYSCALE the source's
// luminance (Rec. 709 weights) in every channel, INVERT one minus the source's colour (alpha
// kept), DEPTH "_CameraDepthTexture" linearised with _ZBufferParams (1 / (x * depth + y): 0 at the
// camera, 1 at the far plane) as grey, MOTION a motion-vector texture readable in eight bits
// (each channel's motion x 4 + 0.5).
uniform highp vec4 _MainTex_ST;
// The blit quad spans 0..1 under the blit's orthographic projection.
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
out highp vec2 vTexCoord;
void main()
{
    vTexCoord = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = vexra_MatrixVP * in_POSITION0;
}
#endif
#ifdef FRAGMENT
in highp vec2 vTexCoord;
layout(location = 0) out lowp vec4 outColor;
#ifdef DEPTH
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
void main()
{
    highp float depth = texture(_CameraDepthTexture, vTexCoord).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    outColor = vec4(linear01, linear01, linear01, 1.0);
}
#elif defined(MOTION)
uniform highp sampler2D _MainTex;
void main()
{
    highp vec2 motion = texture(_MainTex, vTexCoord).rg;
    outColor = vec4(clamp(motion * 4.0 + 0.5, 0.0, 1.0), 0.0, 1.0);
}
#else
uniform lowp sampler2D _MainTex;
void main()
{
    lowp vec4 colour = texture(_MainTex, vTexCoord);
#ifdef GREYSCALE
    lowp float grey = dot(colour.rgb, vec3(0.2126, 0.7152, 0.0722));
    outColor = vec4(grey, grey, grey, colour.a);
#else
    outColor = vec4(vec3(1.0) - colour.rgb, colour.a);
#endif
}
#endif
#endif
