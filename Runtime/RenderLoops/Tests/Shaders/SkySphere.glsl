// The sky above the horizon in _SkyTint, below it in _GroundTint, by the sphere's direction.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec3 in_TEXCOORD0;
out highp vec3 vDirection;
void main()
{
    vDirection = in_TEXCOORD0;
    gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _SkyTint;
uniform lowp vec4 _GroundTint;
in highp vec3 vDirection;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    outColor = vDirection.y > 0.0 ? _SkyTint : _GroundTint;
}
#endif
