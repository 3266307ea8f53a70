# The clear shader: full-screen quads in the vertex colour, written to colour, depth and stencil
# as the clear asks (its states read the clear's properties).
shader Hidden/Internal-Clear
subshader
  pass
    state zTest 0
    state zWrite 1 _ClearDepthWrite
    state culling 0
    state rtBlend0.colMask 15 _ClearColorMask
    state stencilRef 0 _ClearStencilRef
    state stencilOp.comp 8
    state stencilOp.pass 2
    variant Clear.glsl
  end
end
