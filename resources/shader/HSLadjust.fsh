// Hue, saturation and lightness adjustment of a premultiplied sprite.
// uH: hue shift in degrees; uS, uL: -100 (none) .. 0 (unchanged) .. 100 (full).
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform float uH;
uniform float uS;
uniform float uL;

vec3 rgb2hsl(vec3 c) {
    float maxc = max(max(c.r, c.g), c.b);
    float minc = min(min(c.r, c.g), c.b);
    float l = (maxc + minc) * 0.5;
    float d = maxc - minc;
    if (d < 0.00001) return vec3(0.0, 0.0, l);
    float s = l > 0.5 ? d / (2.0 - maxc - minc) : d / (maxc + minc);
    float h;
    if (maxc == c.r) {
        h = (c.g - c.b) / d + (c.g < c.b ? 6.0 : 0.0);
    } else if (maxc == c.g) {
        h = (c.b - c.r) / d + 2.0;
    } else {
        h = (c.r - c.g) / d + 4.0;
    }
    return vec3(h / 6.0, s, l);
}

float hue2rgb(float p, float q, float t) {
    t = fract(t);
    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

vec3 hsl2rgb(vec3 hsl) {
    if (hsl.y <= 0.0) return vec3(hsl.z);
    float q = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : hsl.z + hsl.y - hsl.z * hsl.y;
    float p = 2.0 * hsl.z - q;
    return vec3(hue2rgb(p, q, hsl.x + 1.0 / 3.0), hue2rgb(p, q, hsl.x), hue2rgb(p, q, hsl.x - 1.0 / 3.0));
}

void main() {
    vec4 texel = texture2D(u_texture, v_texCoord) * v_fragmentColor;
    if (texel.a <= 0.0) {
        gl_FragColor = vec4(0.0);
        return;
    }
    vec3 hsl = rgb2hsl(texel.rgb / texel.a);
    hsl.x = fract(hsl.x + uH / 360.0);
    hsl.y = clamp(hsl.y * (1.0 + uS / 100.0), 0.0, 1.0);
    hsl.z = uL >= 0.0 ? hsl.z + (1.0 - hsl.z) * uL / 100.0 : hsl.z * (1.0 + uL / 100.0);
    gl_FragColor = vec4(hsl2rgb(hsl) * texel.a, texel.a);
}
