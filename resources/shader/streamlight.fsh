// A band of light swept across a picture: `offset` runs from 0 to 2 and moves the band from the
// lower left to beyond the upper right; `width` is the band's width and `factor` how much light it
// adds, in `color`, only where the picture itself is drawn.
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

uniform float offset;
uniform float factor;
uniform float width;
uniform vec3 color;

void main() {
    vec4 base = texture2D(u_texture, v_texCoord) * v_fragmentColor;
    float along = (v_texCoord.x + (1.0 - v_texCoord.y)) - offset;
    float band = 1.0 - smoothstep(0.0, width, abs(along));
    vec3 lit = base.rgb + color * factor * band * base.a * 4.0;
    gl_FragColor = vec4(min(lit, vec3(base.a)), base.a);
}
