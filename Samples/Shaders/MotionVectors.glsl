// The camera's motion-vector texture (two channels: this frame's screen position minus the last
// frame's, in 0..1 texture units). OBJECT: a moved object's surface, this frame through the
// non-jittered view-projection and the last through the previous world and view-projection,
// pulled towards the camera by "_MotionVectorDepthBias" so it passes the depth test on its own
// surface; "_ForceNoMotion" writes no motion. Without it: the camera's motion for every pixel
// from the depth texture (its world position seen by the last view-projection); OWN_DEPTH also
// writes that depth into the texture's own depth buffer for the objects that follow.
uniform highp mat4 vexra_MatrixVP;
uniform highp mat4 _NonJitteredVP;
uniform highp mat4 _PreviousVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
#ifdef OBJECT
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 _PreviousM;
uniform highp float _MotionVectorDepthBias;
out highp vec4 vCurrent;
out highp vec4 vPrevious;
void main()
{
    highp vec4 world = vexra_ObjectToWorld * in_POSITION0;
    vCurrent = _NonJitteredVP * world;
    vPrevious = _PreviousVP * (_PreviousM * in_POSITION0);
    gl_Position = vexra_MatrixVP * world;
    gl_Position.z += _MotionVectorDepthBias * gl_Position.w;
}
#else
void main()
{
    gl_Position = vexra_MatrixVP * in_POSITION0;
}
#endif
#endif
#ifdef FRAGMENT
layout(location = 0) out highp vec4 outMotion;
#ifdef OBJECT
uniform highp float _ForceNoMotion;
in highp vec4 vCurrent;
in highp vec4 vPrevious;
void main()
{
    highp vec2 motion = (vCurrent.xy / vCurrent.w - vPrevious.xy / vPrevious.w) * 0.5;
    outMotion = vec4(_ForceNoMotion > 0.5 ? vec2(0.0) : motion, 0.0, 1.0);
}
#else
uniform highp sampler2D _CameraDepthTexture;
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraDepthTexture, 0));
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp vec4 ndc = vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
    highp vec4 world = inverse(_NonJitteredVP) * ndc;
    highp vec4 previous = _PreviousVP * world;
    outMotion = vec4((ndc.xy - previous.xy / previous.w) * 0.5, 0.0, 1.0);
#ifdef OWN_DEPTH
    gl_FragDepth = d;
#endif
}
#endif
#endif
