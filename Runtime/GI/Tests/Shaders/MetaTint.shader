# A lit surface with a meta pass: its base pass draws nothing the meta pass reads.
shader Test/MetaTint
property _Tint "Tint" color 1 1 1 1
subshader
  pass BASE
    statetag LightMode ForwardBase
    variant MetaTint.glsl
  end
  pass META
    statetag LightMode Meta
    state culling 0
    state zTest 8
    state zWrite 0
    variant MetaTint.glsl
  end
end
