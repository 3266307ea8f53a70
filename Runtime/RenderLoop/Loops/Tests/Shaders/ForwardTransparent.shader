# A transparent forward shader without a shadow-caster pass.
shader Test/ForwardTransparent
property _Color "Color" color 1 1 1 0.5
subshader
  tag Queue Transparent
  tag RenderType Transparent
  pass BASE
    statetag LightMode ForwardBase
    state zWrite 0
    variant ForwardLit.glsl
  end
end
