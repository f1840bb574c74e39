#pragma once

// Measured tables shared by both FET models. Index = ratio set 0..5 (the button combinations
// 4+8, 8+12, 12+20, 4+8+12, 8+12+20 and all four); the continuous tables sit on the ratio grid.

#include "processor/dsp/GrMeterBallistics.h"

#include <array>

// Ratio values of the continuous grid the per-ratio tables are measured on.
inline constexpr std::array<double, 4> fetRatioGrid { 4.0, 8.0, 12.0, 20.0 };

// Ratio values written by the ratio block for each button combination.
inline constexpr std::array<double, 6> fetSetRatioValues { 22.0, 25.0, 28.0, 31.0, 34.0, 37.0 };

// Time of the combination-mode gain smoother per set, ms (0 = off).
inline constexpr std::array<double, 6> setFastTimeMs { 0.06, 0.0, 0.23, 0.08, 0.15, 0.2 };

// Detector release divisor per set; a continuous ratio uses fetContReleaseDivisor.
inline constexpr std::array<double, 6> setReleaseDivisor { 1.6, 1.9, 3.2, 2.8, 7.5, 12.0 };
inline constexpr double fetContReleaseDivisor = 1.0;

// Detector release floor per set, dB of reduction per second before scaling; continuous: 0.
inline constexpr std::array<double, 6> setReleaseFloor { 0.0, 26.0, 78.0, 30.0, 130.0, 250.0 };
inline constexpr double fetContReleaseFloor = 0.0;

// Weight of the gain cell's transient term on the ratio grid (continuous ratios).
inline constexpr std::array<double, 4> contCellWeight { 0.75, 1.43, 1.95, 2.93 };

// The gain-reduction needle: time, natural frequency, damping, target delay, rise factor.
inline constexpr GrMeterBallistics::Shape fetNeedleShape { 0.12, 12.458333333333336, 0.65, 0.02, 1.0 };

// Constants of the detector's per-sample step common to both models (FetDetectorVoicing holds
// those in which they differ). Times in ms, levels in dB unless said otherwise.
namespace fetDetector
{
inline constexpr double msPerSecond = 1000.0;
inline constexpr double secondsPerMs = 0.001;

// Envelope and output limits.
inline constexpr double levelFloor = 1e-7;     // linear; the envelope never falls below it
inline constexpr double silenceDb = -140.0;    // level of an input at or below levelFloor
inline constexpr double peakFloor = 1e-9;      // linear floor of the attack-softened level
inline constexpr double maxReductionDb = 60.0; // reduction reported at most
inline constexpr double minGain = 0.001;       // linear gain returned at least

// Attack of the reduction.
inline constexpr double attackGapSoftening = 0.6; // share of the gap weight taken off the overshoot
inline constexpr double overshootOnsetDb = 2.8;   // step above which the reduction overshoots

// Slow bias of the studio model, dB per dB of reduction up to 1 dB.
inline constexpr double buttonsBiasDb = 2.7;
inline constexpr double comboBiasDb = 1.35;

// Curve multiplier of the vintage model with all buttons in.
inline constexpr double multiplierOnsetDb = 1.0; // reduction at which the multiplier starts to fall
inline constexpr double multiplierFloor = 0.81;
inline constexpr double multiplierSpan = 0.19;

// Rise indicator and punch.
inline constexpr double spikeOnsetDb = 5.0;      // fast rise beyond the slow rise that starts a spike
inline constexpr double spikePerDb = 0.25;       // spike per dB beyond it
inline constexpr double punchRiseDb = 6.5;       // rise over the slow envelope that fires a punch
inline constexpr double punchStepDb = 4.2;       // and its lead over the smoothed rise
inline constexpr double punchMaxGapWeight = 0.5; // no punch in gapped program
inline constexpr double punchRearmDb = 4.0;      // rise below which the punch re-arms

// Gap history.
inline constexpr double shortGapMs = 22.0;   // gaps shorter than this count as short
inline constexpr double jitterStep = 0.25;   // smoothing step of the gap jitter
inline constexpr double jitterCap = 0.5;     // largest jitter one gap adds
inline constexpr double jitterWeight = 0.35; // consistency lost per unit of jitter
inline constexpr double consistencyFloor = 0.35;

// Regularity of short runs below the envelope.
inline constexpr int runToleranceSamples = 2;     // runs this close count as equal ...
inline constexpr double runToleranceShare = 0.08; // ... or this share of the run
inline constexpr int regularCountCap = 1000;
inline constexpr int regularCountOnset = 6; // equal runs in a row that make the program regular
inline constexpr double regularityStep = 0.5;

// Release bursts in gapped program.
inline constexpr double burstOnset = 0.5;       // burst (dB) above which the next attack rescales the release
inline constexpr double burstSkipShare = 0.6;   // studio, all buttons: gaps shorter than this share of the longest short gap keep the scale
inline constexpr double deepReductionDb = 11.0; // reduction where the gap weight starts to slow the release
inline constexpr double deepReductionPerDb = 0.25;
inline constexpr double attackDeepCut = 0.5;  // weight of deep reduction in the rescale
inline constexpr double releaseDeepCut = 0.7; // and in the release
inline constexpr double gapReleaseExponent = 0.7;
inline constexpr double gapReleaseMin = 0.05;
inline constexpr double gapReleaseMax = 1.0;
inline constexpr double burstHeadroom = 1.5; // burst allowed, times the burst target
inline constexpr double burstFadeDb = 2.5;   // over which the release fades out at the limit

// Attack hold after a rise, ms.
inline constexpr double fastHoldMs = 5.0;           // a ratio set
inline constexpr double gapHoldMs = 4.0;            // continuous ratio, per unit of gap weight
inline constexpr double baseHoldMs = 1.0;           // continuous ratio
inline constexpr double holdPerReleaseMs = 0.00015; // seconds of hold per ms of divided release

// Release of the envelope.
inline constexpr double nearThresholdDb = -6.0;    // envelope above threshold + this has a curve (continuous)
inline constexpr double fastNearThresholdDb = 0.0; // the same for a ratio set
inline constexpr double releaseOnsetDb = 0.01;     // curve value below which the envelope only idles
inline constexpr double idleFloorBelowThresholdDb = 20.0;
inline constexpr double slowShareDense = 0.4;   // slow release share at full density (program weight)
inline constexpr double slowShareSparse = 0.35; // slow release share without program weight
inline constexpr double runSettleShortMs = 2.0; // run length over which the fast release settles, recent long runs
inline constexpr double runSettleLongMs = 12.0; // the same without
inline constexpr double runSettleFade = 0.5;    // fade, share of the run length
inline constexpr double runSettleMinMs = 0.1;
inline constexpr double comboReleaseFactor = 0.5;
inline constexpr double slowReleaseFactor = 0.4; // after a punch with all buttons in
inline constexpr double slopeStepDb = 0.5;       // step of the curve slope, dB
inline constexpr double slopeMin = 0.08;
} // namespace fetDetector
