# The particle frame test's additive particles: texture times vertex colour times its alpha, added
# over what is behind, both sides, no depth writes.
shader Particles/Additive
property _TintColor "Tint" color 1 1 1 1
property _MainTex "Particle" texture white 2
subshader
  tag Queue Transparent
  tag RenderType Transparent
  pass BASE
    statetag LightMode ForwardBase
    state zTest 4
    state zWrite 0
    state culling 0
    state rtBlend0.srcBlend 5
    state rtBlend0.destBlend 1
    variant SceneHalo.glsl PARTICLE
  end
end
