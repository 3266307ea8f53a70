// A light halo: the halo falloff texture times the vertex colour, added over the frame. With FLARE
// (the lens flare shader's variant) the flare texture's alpha instead (the flare test binds the
// alpha-only falloff). With PARTICLE (the particle frame test's surfaces) the base texture's
// colour times the vertex colour and _TintColor (the particles' vertices are in world space).
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
out lowp vec4 vColor;
out highp vec2 vTexCoord;
void main()
{
    vColor = in_COLOR0;
    vTexCoord = in_TEXCOORD0;
    gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
#ifdef PARTICLE
uniform lowp vec4 _TintColor;
uniform lowp sampler2D _MainTex;
#elif defined(FLARE)
uniform lowp sampler2D _FlareTexture;
#define FALLOFF _FlareTexture
#else
uniform lowp sampler2D _HaloFalloff;
#define FALLOFF _HaloFalloff
#endif
in lowp vec4 vColor;
in highp vec2 vTexCoord;
layout(location = 0) out lowp vec4 outColor;
void main()
{
#ifdef PARTICLE
    outColor = texture(_MainTex, vTexCoord) * vColor * _TintColor;
#else
    outColor = texture(FALLOFF, vTexCoord).a * vColor;
#endif
}
#endif
