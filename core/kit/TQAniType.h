#pragma once

// The animation kit's animation numbers, one family each (see Interaction).

enum TQAniTypeShow {
    TQAniTypeShowPop = 0,   // grows from nothing past its size and settles
    TQAniTypeShowFade = 1,  // fades in over the given duration
    TQAniTypeShowZoom = 2,  // shrinks from 1.5 times its size while fading in
};

enum TQAniTypeHide {
    TQAniTypeHideShrink = 0,  // shrinks to nothing, moving to a point or in place
    TQAniTypeHideFade = 1,
    TQAniTypeHideZoom = 2,  // grows to 1.5 times its size while fading out
};

enum TQAniTypeIdle {
    TQAniTypeIdleBreathe = 0,  // between 1.05 and 0.95 of its size
    TQAniTypeIdlePulse = 1,    // up to 1.1 and back
    TQAniTypeIdleWobble = 2,   // six squashes and stretches
};

enum TQAniTypeTip {
    TQAniTypeTipPulse = 0,  // grows and shrinks
    TQAniTypeTipGlow = 1,   // a normally transparent node blinks in and out
    TQAniTypeTipBlink = 2,  // an RZSprite swaps to its "_blink" picture and back
    TQAniTypeTipDim = 3,    // a normally opaque node dims and brightens
    TQAniTypeTipShake = 4,  // quick small turns
    TQAniTypeTipSwing = 5,  // slow wide swings
};

enum TQAniTypeMove {
    TQAniTypeMoveQuick = 0,   // 0.2 s, eased
    TQAniTypeMoveSlow = 1,    // 0.5 s, eased
    TQAniTypeMoveLinear = 2,  // 0.1 s, linear
    TQAniTypeMoveMedium = 3,  // 0.3 s, eased
    TQAniTypeMoveDrop = 4,    // drops in from above the window and bounces, 1 s
};

enum TQAniTypeChange {
    TQAniTypeChangeShrink = 0,  // a squash that leaves the node at 0.9 of its scale
    TQAniTypeChangeBounce = 1,  // a squash back to its saved scale
};

enum TQAniTypeScore {
    TQAniTypeScoreQuick = 0,
    TQAniTypeScoreSlow = 1,
};
