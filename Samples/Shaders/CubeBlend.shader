# Blends two cube maps into a face of a cube render target: "_TexA" towards "_TexB" by "_value",
# both sampled at level "_Level".
shader Hidden/CubeBlend
property _TexA "Cube A" texture black 4
property _TexB "Cube B" texture black 4
property _value "Blend" float 0
property _Level "Level" float 0
subshader
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    variant CubeBlend.glsl
  end
end
