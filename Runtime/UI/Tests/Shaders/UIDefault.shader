# The canvas read-back test's UI shader: the canvas vertex colour blended over what is behind
# (source alpha, one minus source alpha), no depth test, no depth writes, no culling.
shader UI/Default
subshader
  tag Queue Transparent
  tag RenderType Transparent
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    state rtBlend0.srcBlend 5
    state rtBlend0.destBlend 10
    variant UIDefault.glsl
  end
end
