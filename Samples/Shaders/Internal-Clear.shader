# The clear shader: a quad in the vertex colour over the viewport. Pass n clears the combination n
# of colour (1), depth (2) and stencil (4): its colour mask, depth write and stencil operation say
# which buffers the quad writes (depth with an always-passing test, the stencil with the reference
# of "_ClearStencilRef").
shader Hidden/Internal-Clear
subshader
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    state rtBlend0.colMask 0
    variant Clear.glsl
  end
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    state rtBlend0.colMask 15
    variant Clear.glsl
  end
  pass
    state zTest 8
    state zWrite 1
    state culling 0
    state rtBlend0.colMask 0
    variant Clear.glsl
  end
  pass
    state zTest 8
    state zWrite 1
    state culling 0
    state rtBlend0.colMask 15
    variant Clear.glsl
  end
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    state rtBlend0.colMask 0
    state stencilRef 0 _ClearStencilRef
    state stencilWriteMask 255
    state stencilOp.comp 8
    state stencilOp.pass 2
    variant Clear.glsl
  end
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    state rtBlend0.colMask 15
    state stencilRef 0 _ClearStencilRef
    state stencilWriteMask 255
    state stencilOp.comp 8
    state stencilOp.pass 2
    variant Clear.glsl
  end
  pass
    state zTest 8
    state zWrite 1
    state culling 0
    state rtBlend0.colMask 0
    state stencilRef 0 _ClearStencilRef
    state stencilWriteMask 255
    state stencilOp.comp 8
    state stencilOp.pass 2
    variant Clear.glsl
  end
  pass
    state zTest 8
    state zWrite 1
    state culling 0
    state rtBlend0.colMask 15
    state stencilRef 0 _ClearStencilRef
    state stencilWriteMask 255
    state stencilOp.comp 8
    state stencilOp.pass 2
    variant Clear.glsl
  end
end
