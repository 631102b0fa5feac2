#pragma once

// Glommet's bank of 51 stereo IIR filters: which filter sits at which position and what it
// is designed as. Positions are fixed; the chain and the drive models address filters by
// them.

#include "framework/dsp/NimbralFilterBank.h"

#include <array>

namespace glommet
{
inline constexpr int filterBankSize = 51;

/** Positions in the bank. */
namespace FilterSlot
{
enum : int
{
    bassHighPass = 0,          // 35 Hz, before the bass crossover
    bassClosingHighPass = 1,   // 35 Hz, after the bass limiter
    growlHighPassA = 2,        // 100 Hz
    growlHighPassB = 3,
    bassLowPassA = 4,          // the crossover's low side, follows "splitFrequency"
    bassLowPassB = 5,
    trebleHighPass = 6,        // the crossover's high side, after the drive
    trebleInputLowPass = 7,
    trebleInputHighPass = 8,
    toneLow = 9,
    toneMid = 10,
    toneHigh = 11,
    glommetPeak = 12,          // after the cabinet
    glommetShelfBeforeLimiter = 13,
    glommetShelfAfterCabinet = 14,
    fiveBandFirst = 15,        // 15 to 22: drive model 2, first filter of each pair
    fiveBandSecond = 23,       // 23 to 30: the same eight again
    threeBandFirst = 31,       // 31 to 34: drive model 1, first filter of each pair
    threeBandSecond = 35,      // 35 to 38: the same four again
    threeBandInputPeak500 = 39,
    threeBandInputPeak3000 = 40,
    threeBandOutputPeak = 41,
    threeBandOutputShelf2100 = 42,
    threeBandOutputShelf1600 = 43,
    singleBandInputShelf = 44,
    singleBandOutputShelf = 45,
    singleBandInputHighPass = 46,
    singleBandInputPeak = 47,
    singleBandInputLowPass = 48,
    meltShelf = 49,
    bruteShelf = 50
};
}

/** One filter's design for `setIIRFilterCoefficients`. */
struct FilterDesign
{
    int type = IIRFilterType::lowPass;
    float frequency = 1000.0f;
    float gainDecibels = 0.0f;
    float q = 0.70710678f;
    /** Redesigned every block from the parameters; the fixed design is not used. */
    bool followsParameters = false;
};

/** The fixed designs of the whole bank at a sample rate. Frequencies that could reach
    Nyquist are limited to h = rate / 2 - 10 Hz. */
std::array<FilterDesign, filterBankSize> fixedFilterDesigns (float sampleRate) noexcept;

/** The parameter-driven designs of one block. */
struct ParameterFilterDesigns
{
    FilterDesign bassLowPass, trebleHighPass, toneLow, toneMid, toneHigh, glommetPeak, glommetShelf;
};

/** The crossover at (splitFrequency + 5) x 0.8 and (splitFrequency + 10) x 1.2 Hz, the three
    tone peaks (Q 1) at their dB gains, the 500 Hz peak (Q 0.7) at 0.5 x dB(-glommetGain) and
    the 2000 Hz shelves (Q 1) at 0.5 x dB(glommetGain). */
ParameterFilterDesigns parameterFilterDesigns (float splitFrequency, float toneLow, float toneMid,
                                               float toneHigh, float glommetGain) noexcept;
}
