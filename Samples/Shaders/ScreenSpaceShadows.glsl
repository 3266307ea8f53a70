// The screen-space shadow collector. The quad's texture coordinate 0 is the screen position, 1 the
// view-space ray to the far plane (z towards the view); the depth texture's value becomes a
// fraction of that ray through _ZBufferParams, vexra_CameraToWorld takes the point to the world
// and the cascade (two at most, by _LightSplitsFar.x) to the light's map.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec3 in_TEXCOORD0;
in highp vec3 in_TEXCOORD1;
out highp vec2 vScreen;
out highp vec3 vRay;
void main()
{
    vScreen = in_TEXCOORD0.xy;
    vRay = in_TEXCOORD1;
    gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 vexra_CameraToWorld;
uniform highp mat4 vexra_WorldToShadow0;
uniform highp mat4 vexra_WorldToShadow1;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 _LightShadowData;
in highp vec2 vScreen;
in highp vec3 vRay;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    highp float depth = texture(_CameraDepthTexture, vScreen).r;
    highp float fraction = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 view = vRay * fraction;
    highp vec4 world = vexra_CameraToWorld * vec4(view.xy, -view.z, 1.0);
    highp vec4 coord = view.z < _LightSplitsFar.x ? vexra_WorldToShadow0 * world : vexra_WorldToShadow1 * world;
    highp float shadow = mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, coord.xyz));
    outColor = vec4(shadow, shadow, shadow, 1.0);
}
#endif
