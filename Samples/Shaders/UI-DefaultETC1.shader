# The canvases' ETC1 shader (the ETC1 default UI material's): for textures whose format holds no
# alpha, the colour comes from the main texture and the alpha from the red channel of a second
# texture ("_AlphaTex"); then as "UI/Default": plus the canvas's texture sample add, times the vertex
# colour and the material's tint, transparent outside the element's clip rect, blended over what is
# already drawn, the stencil and colour write states from the stencil properties as "UI/Default", the
# depth test the canvas's global z-test mode; no depth writes, no culling; the same alpha-clip
# variant (VEXRA_UI_ALPHACLIP, "_AlphaClip") as "UI/Default".
shader "UI/DefaultETC1"
property _MainTex "Sprite Texture" texture white 2
property _AlphaTex "Alpha Texture" texture white 2
property _Color "Tint" color 1 1 1 1
property _StencilCompare "Stencil Comparison" float 8
property _StencilRef "Stencil Reference" float 0
property _StencilPass "Stencil Operation" float 0
property _StencilWriteMask "Stencil Write Mask" float 255
property _StencilReadMask "Stencil Read Mask" float 255
property _ColorWriteMask "Colour Write Mask" float 15
property _AlphaClip "Alpha Clip" float 0
subshader
  tag Queue Transparent
  tag IgnoreProjector True
  tag RenderType Transparent
  tag PreviewType Plane
  tag CanUseSpriteAtlas True
  pass
    state zTest 4 vexra_GUIZTestMode
    state zWrite 0
    state culling 0
    state rtBlend0.srcBlend 5
    state rtBlend0.destBlend 10
    state rtBlend0.colMask 15 _ColorWriteMask
    state stencilRef 0 _StencilRef
    state stencilReadMask 255 _StencilReadMask
    state stencilWriteMask 255 _StencilWriteMask
    state stencilOp.comp 8 _StencilCompare
    state stencilOp.pass 0 _StencilPass
    variant UI-DefaultETC1.glsl
    variant UI-DefaultETC1.glsl VEXRA_UI_ALPHACLIP
  end
end
