#pragma once

namespace engine {
namespace tweenfunc {

// Tween numbering of the studio's timeline files. Unknown numbers play linear.
enum TweenType : int {
    CUSTOM_EASING = -1,
    Linear = 0,
    Sine_EaseIn = 1,
    Sine_EaseOut,
    Sine_EaseInOut,
    Quad_EaseIn,
    Quad_EaseOut,
    Quad_EaseInOut,
    Cubic_EaseIn,
    Cubic_EaseOut,
    Cubic_EaseInOut,
    Quart_EaseIn,
    Quart_EaseOut,
    Quart_EaseInOut,
    Quint_EaseIn,
    Quint_EaseOut,
    Quint_EaseInOut,
    Expo_EaseIn,
    Expo_EaseOut,
    Expo_EaseInOut,
    Circ_EaseIn,
    Circ_EaseOut,
    Circ_EaseInOut,
    Elastic_EaseIn,
    Back_EaseOut,
    Back_EaseInOut,
    Bounce_EaseIn,
    Bounce_EaseOut,
    Bounce_EaseInOut = 27,
};

constexpr float kElasticPeriod = 0.3f;
constexpr float kBackOvershoot = 1.70158f;

// Progress curves over t in [0, 1]. Every curve gives exactly 0 at t = 0 and exactly 1 at t = 1,
// so an eased action lands on its end value; back and elastic leave [0, 1] in between.
float linear(float t);
float sineEaseIn(float t);
float sineEaseOut(float t);
float sineEaseInOut(float t);
float quadEaseIn(float t);
float quadEaseOut(float t);
float quadEaseInOut(float t);
float cubicEaseIn(float t);
float cubicEaseOut(float t);
float cubicEaseInOut(float t);
float quartEaseIn(float t);
float quartEaseOut(float t);
float quartEaseInOut(float t);
float quintEaseIn(float t);
float quintEaseOut(float t);
float quintEaseInOut(float t);
float expoEaseIn(float t);
float expoEaseOut(float t);
float expoEaseInOut(float t);
float circEaseIn(float t);
float circEaseOut(float t);
float circEaseInOut(float t);
float elasticEaseIn(float t, float period = kElasticPeriod);
float elasticEaseOut(float t, float period = kElasticPeriod);
float elasticEaseInOut(float t, float period = kElasticPeriod);
float backEaseIn(float t);
float backEaseOut(float t);
float backEaseInOut(float t);
float bounceEaseIn(float t);
float bounceEaseOut(float t);
float bounceEaseInOut(float t);
// t^rate; t^(1/rate); t^rate on each half, mirrored on the second.
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);

// Cubic Bezier over the y of four points given as x0, y0, x1, y1, x2, y2, x3, y3 (the x values are
// not used). With fewer than eight values the progress is linear.
float customEase(float t, const float* easingParams, int paramCount);

// The progress at t of the tween numbered `type`. `easingParams` (paramCount floats, may be null) is
// read by CUSTOM_EASING only.
float tweenTo(float t, int type, const float* easingParams, int paramCount);

}  // namespace tweenfunc
}  // namespace engine
