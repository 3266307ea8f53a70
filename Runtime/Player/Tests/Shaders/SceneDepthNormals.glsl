// The view-space normal in rg (stereographic, scaled by 1 / 1.7777 to fit a hemisphere into 0..1)
// and the depth over the far plane in ba (two bytes).
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixV;
uniform highp mat4 vexra_MatrixVP;
uniform highp vec4 _ProjectionParams;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
out highp vec3 vNormal;
out highp float vDepth;
void main()
{
    highp vec4 world = vexra_ObjectToWorld * in_POSITION0;
    vNormal = mat3(vexra_MatrixV) * (mat3(vexra_ObjectToWorld) * in_NORMAL0);
    vDepth = -(vexra_MatrixV * world).z * _ProjectionParams.w;
    gl_Position = vexra_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
in highp vec3 vNormal;
in highp float vDepth;
layout(location = 0) out highp vec4 outColor;
void main()
{
    highp vec3 n = normalize(vNormal);
    highp vec2 normal = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
    highp vec2 depth = fract(vec2(1.0, 255.0) * vDepth);
    depth.x -= depth.y / 255.0;
    outColor = vec4(normal, depth);
}
#endif
