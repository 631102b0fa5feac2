// The parameter layout checked row by row against the product's published parameter list.
// The rows below are written as that list states them (kind, range text, default text),
// independently of the code's own table.

#include "products/tessaro/tests/TessaroTestTree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Ranges and defaults stay as text and are parsed inside the test, so a row can be compared with
// the published list by eye.
struct ExpectedRow
{
    const char* id;
    const char* name;
    const char* kind;    // "switch" or "float"
    const char* range;   // "start..end, step" or "start..end, logarithmic"; empty for switches
    // Rows marked "see below" have their default checked in SyncDefaultsFollowTheWrapper, not in
    // the row by row test.
    const char* value;   // "on", "off", a number, or "see below" (wrapper-dependent)
};

// The order matters: row i is compared with the parameter at index i. A parameter inserted in the
// middle of the layout must be inserted at the same place here, or every row after it fails.
const ExpectedRow expectedRows[] = {
    { "monoOn", "Mono", "switch", "", "off" },
    { "inputSectionOn", "Input Section On", "switch", "", "on" },
    { "preampSectionOn", "Preamp Section On", "switch", "", "on" },
    { "eqSectionOn", "EQ Section On", "switch", "", "on" },
    { "modFXSectionOn", "Mod FX Section On", "switch", "", "on" },
    { "timeFXSectionOn", "Time FX Section On", "switch", "", "on" },
    { "irSectionOn", "IR/PWR Section On", "switch", "", "on" },
    { "outputSectionOn", "Output Section On", "switch", "", "on" },
    { "preamp", "Preamp", "float", "0..5, 1", "2" },
    { "preamp1G2", "Preamp 1 BRIGHT", "switch", "", "off" },
    { "preamp2G2", "Preamp 2 BOOST", "switch", "", "off" },
    { "preamp3G2", "Preamp 3 HEADROOM", "switch", "", "off" },
    { "preamp4G2", "Preamp 4 FIRE", "switch", "", "off" },
    { "preamp5G2", "Preamp 5 BRIGHT", "switch", "", "off" },
    { "preampOutputGain", "Preamp Output Gain", "float", "-48..6, 1", "0" },
    { "inputSmooth", "Input Smooth", "switch", "", "off" },
    { "inputNormal", "Input Normal", "switch", "", "on" },
    { "inputHot", "Input Hot", "switch", "", "off" },
    { "inputGateOn", "Input Gate On", "switch", "", "on" },
    { "inputGain", "Input Gain", "float", "-24..24, 0.1", "0" },
    { "inputGateThreshold", "Input Gate Threshold", "float", "-80..0, 0.1", "-55" },
    { "inputGateAttack", "Input Gate Attack", "float", "10..150, 1", "30" },
    { "inputGateRelease", "Input Gate Release", "float", "50..200, 1", "150" },
    { "inputFilter", "Input Filter", "float", "20..100, 1", "30" },
    { "inputFilterSlope", "Input Filter Slope", "float", "3..9, 3", "3" },
    { "preampGain", "Preamp Gain", "float", "0..10, 0.1", "4" },
    { "screamGain", "Scream Gain", "float", "0..24, 0.1", "1" },
    { "screamTone", "Scream Tone", "float", "-10..10, 0.1", "2" },
    { "screamLevel", "Scream Level", "float", "0..20, 0.1", "15" },
    { "screamOn", "Scream On/Off", "switch", "", "on" },
    { "screamAmount", "Scream Amount", "float", "0..10, 0.1", "10" },
    { "bruteBass", "Brute Bass", "float", "-10..10, 0.1", "0" },
    { "bruteTreble", "brute Treble", "float", "-10..10, 0.1", "0" },
    { "bruteLevel", "Brute Level", "float", "0..20, 0.1", "0" },
    { "bruteOn", "Brute On/Off", "switch", "", "off" },
    { "bruteAmount", "Brute Amount", "float", "0..10, 0.1", "0" },
    { "fuzzOn", "Fuzz On/Off", "switch", "", "off" },
    { "fuzzBrightOn", "Fuzz Bright On/Off", "switch", "", "off" },
    { "fuzzGain", "fuzz Gain", "float", "0..24, 0.1", "0" },
    { "fuzzAmount", "Fuzz Amount", "float", "0..10, 0.1", "0" },
    { "pushComp", "Push Comp", "float", "0..10, 0.1", "0" },
    { "pushOn", "Push On/Off", "switch", "", "off" },
    { "pushAmount", "Push Amount", "float", "0..10, 0.1", "0" },
    { "formLow", "Form Low", "float", "-12..12, 0.1", "0" },
    { "formMid", "Form Mid", "float", "-12..12, 0.1", "0" },
    { "formHigh", "Form High", "float", "-12..12, 0.1", "0" },
    { "preampMix", "Preamp Mix", "float", "0..100, 1", "100" },
    { "preampHighPassFilter", "Preamp High Pass Filter", "float", "20..300, 10", "20" },
    { "preampLowPassFilter", "Preamp LowPass Filter", "float", "1000..20000, 100", "20000" },
    { "eq1Gain", "EQ Band 1 Gain", "float", "-12..12, 0.1", "2" },
    { "eq2Gain", "EQ Band 2 Gain", "float", "-12..12, 0.1", "-4" },
    { "eq3Gain", "EQ Band 3 Gain", "float", "-12..12, 0.1", "0" },
    { "eq4Gain", "EQ Band 4 Gain", "float", "-12..12, 0.1", "0" },
    { "eq1Q", "EQ Band 1 Q", "float", "0.2..8, 0.1", "1" },
    { "eq2Q", "EQ Band 2 Q", "float", "0.2..8, 0.1", "1" },
    { "eq3Q", "EQ Band 3 Q", "float", "0.2..8, 0.1", "1" },
    { "eq4Q", "EQ Band 4 Q", "float", "0.2..8, 0.1", "1" },
    { "eq1Frequency", "EQ Band 1 Frequency", "float", "20..20000, logarithmic", "80" },
    { "eq2Frequency", "EQ Band 2 Frequency", "float", "20..20000, logarithmic", "250" },
    { "eq3Frequency", "EQ Band 3 Frequency", "float", "20..20000, logarithmic", "1500" },
    { "eq4Frequency", "EQ Band 4 Frequency", "float", "20..20000, logarithmic", "8000" },
    { "eq1Type", "EQ Band 1 Type", "float", "0..4, 1", "1" },
    { "eq2Type", "EQ Band 2 Type", "float", "0..4, 1", "2" },
    { "eq3Type", "EQ Band 3 Type", "float", "0..4, 1", "2" },
    { "eq4Type", "EQ Band 4 Type", "float", "0..4, 1", "3" },
    { "eqOutGain", "EQ Output Gain", "float", "-12..12, 0.1", "0" },
    { "flangerOn", "Flanger On", "switch", "", "off" },
    { "chorusOn", "Chorus On", "switch", "", "off" },
    { "phaserOn", "Phaser On", "switch", "", "off" },
    { "flangerTime", "Flanger Time", "float", "1..10, 1", "2" },
    { "flangerDepth", "Flanger Depth", "float", "0..1, 0.1", "0.1" },
    { "flangerRateMode", "Flanger Sync", "switch", "", "off" },
    { "flangerRate", "Flanger Rate", "float", "0.1..10, 0.1", "2" },
    { "flangerRateNote", "Flanger Rate Note", "float", "0..13, 1", "4" },
    { "flangerFeedback", "Flanger Feedback", "float", "0..1, 0.1", "0.2" },
    { "flangerMix", "Flanger Mix", "float", "0..100, 1", "30" },
    { "chorusTime", "Chorus Time", "float", "20..30, 1", "25" },
    { "chorusDepth", "Chorus Depth", "float", "0..1, 0.1", "0.2" },
    { "chorusRateMode", "Chorus Sync", "switch", "", "off" },
    { "chorusRate", "Chorus Rate", "float", "0.1..3, 0.1", "0.3" },
    { "chorusRateNote", "Chorus Rate Note", "float", "0..9, 1", "2" },
    { "chorusFeedback", "Chorus Feedback", "float", "0..1, 0.1", "0.3" },
    { "chorusMix", "Chorus Mix", "float", "0..100, 1", "30" },
    { "phaserCenter", "Phaser Center", "float", "200..1000, 20", "700" },
    { "phaserDepth", "Phaser Depth", "float", "0..1, 0.1", "0.5" },
    { "phaserRateMode", "Phaser Sync", "switch", "", "off" },
    { "phaserRate", "Phaser Rate", "float", "0.01..5, 0.1", "0.15" },
    { "phaserRateNote", "Phaser Rate Note", "float", "0..7, 1", "1" },
    { "phaserFeedback", "Phaser Feedback", "float", "0..1, 0.1", "0.4" },
    { "phaserMix", "Phaser Mix", "float", "0..100, 1", "30" },
    { "delayOn", "Delay On", "switch", "", "off" },
    { "reverbOn", "Reverb On", "switch", "", "off" },
    { "delayMode", "Delay Mode", "switch", "", "off" },
    { "reverbMode", "Reverb Mode", "switch", "", "off" },
    { "delayMix", "Delay Mix", "float", "0..100, 1", "30" },
    { "reverbMix", "Reverb Mix", "float", "0..100, 1", "30" },
    { "echoTimeMode", "Echo Sync", "switch", "", "see below" },
    { "echoTime", "Echo Time", "float", "50..2000, 20", "500" },
    { "echoNote", "Echo Note", "float", "0..9, 1", "0" },
    { "echoFeedback", "Echo Feedback", "float", "0..1, 0.1", "0.2" },
    { "echoSpace", "Echo Space", "float", "0..1, 0.1", "0.3" },
    { "delayTimeMode", "Delay Sync", "switch", "", "see below" },
    { "delayType", "Delay Type", "float", "0..2, 1", "0" },
    { "delayTime", "Delay Time", "float", "20..2000, 10", "500" },
    { "delaySlapbackTime", "Slapback Delay Time", "float", "60..150, 1", "100" },
    { "delayNote", "Delay Note", "float", "0..9, 1", "0" },
    { "delayFeedback", "Delay Feedback", "float", "0..1, 0.1", "0.2" },
    { "algorithmRevSize", "Algorithm Reverb Size", "float", "0..1, 0.1", "0.5" },
    { "algorithmRevWidth", "Algorithm Reverb Width", "float", "0..1, 0.1", "0.5" },
    { "algorithmRevDamping", "Algorithm Reverb Damping", "float", "0..1, 0.1", "0.3" },
    { "revActiveIR", "Convolution Reverb External IR", "float", "0..5, 1", "0" },
    { "powerampFlat", "Power Amp Flat", "switch", "", "off" },
    { "powerampStudio", "Power Amp Studio", "switch", "", "on" },
    { "powerampLive", "Power Amp Live", "switch", "", "off" },
    { "resonance", "Resonance", "float", "-24..24, 0.1", "6" },
    { "presence", "Presence", "float", "-24..24, 0.1", "6" },
    { "pwrAmpHot", "Power Amp Hot", "float", "-12..12, 0.1", "0" },
    { "irXValue", "IR X Value", "float", "0..1, 0.01", "0.1" },
    { "irYValue", "IR Y Value", "float", "0..1, 0.01", "0.9" },
    { "test1", "test1", "switch", "", "on" },
    { "irOn1", "IR 1 On", "switch", "", "on" },
    { "irOn2", "IR 2 On", "switch", "", "on" },
    { "irOn3", "IR 3 On", "switch", "", "on" },
    { "irOn4", "IR 4 On", "switch", "", "on" },
    { "ir1ActiveNo", "IR 1 Active Slot", "float", "0..4, 1", "0" },
    { "ir2ActiveNo", "IR 2 Active Slot", "float", "0..4, 1", "0" },
    { "ir3ActiveNo", "IR 3 Active Slot", "float", "0..4, 1", "0" },
    { "ir4ActiveNo", "IR 4 Active Slot", "float", "0..4, 1", "0" },
    { "toneMatchingOn", "Tone Matching On", "switch", "", "off" },
    { "toneMatchingAmount", "toneMatchingAmount", "float", "1..10, 1", "5" },
    { "outputBassCompOn", "Output Tight ON", "switch", "", "off" },
    { "outputBassCompLevel", "Output Tight Level", "float", "-24..0, 0.1", "0" },
    { "outputLimiterOn", "Output Limiter On", "switch", "", "on" },
    { "outputLimiterThreshold", "Output Limiter Threshold", "float", "-24..0, 0.1", "0" },
    { "outputLimiterRelease", "Output Limiter Release", "float", "100..250, 1", "200" },
    { "outputLevel", "Output Level", "float", "-48..6, 1", "0" },
    { "tessaro", "Tessaro", "float", "0..100, 1", "0" },
    { "tuner-pitch", "Tuner Pitch", "float", "370..520, 1", "440" },
};

using tessaro::test::TreeOwner;

// What a fresh processor's DSP reads. The tree snaps defaults to the step grid: "echoTime"
// 500 on the grid 50 + 20 n reads 510, "phaserRate" 0.15 on 0.01 + 0.1 n reads 0.11.
float plainDefault (TreeOwner& host, const juce::RangedAudioParameter& p)
{
    // The raw value is in the parameter's own units, not 0..1. Snapping rounds to the nearest
    // step: (500 - 50) / 20 = 22.5 goes up to 23, giving 50 + 460 = 510, and (0.15 - 0.01) / 0.1 =
    // 1.4 goes down to 1, giving 0.11.
    return host.tree.getRawParameterValue (p.getParameterID())->load();
}

// Checks identity first (ID, name, position), then type, range, default and mapping. An ASSERT in
// the loop ends the whole test and not just the current row, so later rows go unreported after
// one.
TEST (TessaroParameters, EveryRowMatchesTheList)
{
    constexpr int rows = (int) (sizeof (expectedRows) / sizeof (expectedRows[0]));
    // The literal count pins the table itself, so a row removed here and in the layout alike is
    // still noticed.
    ASSERT_EQ (rows, 138);

    TreeOwner host (juce::AudioProcessor::wrapperType_VST3);
    // Must hold before the loop, which uses the row index to fetch parameters from the host.
    ASSERT_EQ (host.getParameters().size(), rows);

    for (int i = 0; i < rows; ++i)
    {
        const auto& row = expectedRows[i];
        // Adds the index and ID to every failure reported within this pass, which is why the
        // checks below carry no message of their own.
        SCOPED_TRACE (juce::String (i) + " " + row.id);
        auto& p = host.at (i);

        EXPECT_EQ (p.getParameterID(), juce::String (row.id));
        // The argument is the longest name the caller accepts; 1000 is far above any name in the
        // table, so nothing gets cut.
        EXPECT_EQ (p.getName (1000), juce::String (row.name));
        EXPECT_TRUE (p.getLabel().isEmpty());
        // The lookup by ID must end at the same object as the lookup by index, which ties the two
        // ways of reaching a parameter together.
        EXPECT_EQ (host.tree.getParameter (row.id), &p);

        const juce::String kind (row.kind), range (row.range), value (row.value);
        if (kind == "switch")
        {
            // The concrete class is checked because a float parameter with range 0..1 could hold
            // the same values as a switch.
            ASSERT_NE (dynamic_cast<juce::AudioParameterBool*> (&p), nullptr);
            if (value != "see below")
                EXPECT_EQ (plainDefault (host, p), value == "on" ? 1.0f : 0.0f);
            // Switches have no range text, so the parsing below would find nothing to read.
            continue;
        }

        // Catches a mistyped kind in the table, which would otherwise be handled as a float row.
        ASSERT_EQ (kind, "float");
        ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (&p), nullptr);
        const auto& r = p.getNormalisableRange();
        // Splits "-48..6, 1" at the comma into "-48..6" and "1"; the first part is then split at
        // the double dot. A single decimal point does not match it, so "0.2..8" still gives 0.2
        // and 8.
        const auto limits = range.upToFirstOccurrenceOf (",", false, false);
        const auto stepText = range.fromFirstOccurrenceOf (",", false, false).trim();

        EXPECT_FLOAT_EQ (r.start, limits.upToFirstOccurrenceOf ("..", false, false).getFloatValue());
        EXPECT_FLOAT_EQ (r.end, limits.fromFirstOccurrenceOf ("..", false, false).getFloatValue());
        // The published default may lie off the step grid, so it is snapped before comparing: 500
        // for "echoTime" becomes 510. The tolerance is 0.1 % plus a small constant, which keeps a
        // default of 0 comparable.
        const auto expectedDefault = r.snapToLegalValue (value.getFloatValue());
        EXPECT_NEAR (plainDefault (host, p), expectedDefault, 1.0e-3f * std::abs (expectedDefault) + 1.0e-4f);

        // The values tried stop at 0.9, where the formula gives 20 x 2^9 = 10240. At 1 it would
        // give 20480, beyond the range's end of 20000, so that point is checked in
        // SnappingAndFrequencyMapping.
        if (stepText == "logarithmic")
        {
            // 20 x 2^(10 v), in both directions.
            for (float v : { 0.0f, 0.25f, 0.5f, 0.9f })
                EXPECT_NEAR (r.convertFrom0to1 (v), 20.0f * std::exp2 (10.0f * v), 0.01f);
            // The inverse of the formula: 1000 / 20 = 50, and log2 (50) / 10 is about 0.564.
            EXPECT_NEAR (r.convertTo0to1 (1000.0f), std::log2 (50.0f) / 10.0f, 1.0e-5f);
        }
        else
        {
            EXPECT_FLOAT_EQ (r.interval, stepText.getFloatValue());
            // A skew of 1 without symmetric skew makes the mapping a straight line. For "-48..6"
            // the middle is -21, and the check below expects that to normalise to 0.5.
            EXPECT_FLOAT_EQ (r.skew, 1.0f);
            EXPECT_FALSE (r.symmetricSkew);
            // Linear mapping: the middle of the normalised range is the middle of the range.
            EXPECT_NEAR (r.start + (r.end - r.start) * 0.5f,
                         r.start + (r.end - r.start) * r.convertTo0to1 (r.start + (r.end - r.start) * 0.5f), 1.0e-3f);
        }
    }
}

// Covers the two switches whose default depends on how the product is run: on inside a host, off
// in the standalone program.
TEST (TessaroParameters, SyncDefaultsFollowTheWrapper)
{
    const struct { juce::AudioProcessor::WrapperType wrapper; float expected; } cases[] = {
        { juce::AudioProcessor::wrapperType_VST3, 1.0f },
        { juce::AudioProcessor::wrapperType_AAX, 1.0f },
        { juce::AudioProcessor::wrapperType_Standalone, 0.0f },
    };
    for (const auto& c : cases)
    {
        // The wrapper type is handed over at construction, so each case needs a host of its own.
        TreeOwner host (c.wrapper);
        for (const char* id : { "echoTimeMode", "delayTimeMode" })
        {
            auto* p = host.tree.getParameter (id);
            ASSERT_NE (p, nullptr);
            // getDefaultValue() is normalised and the raw value is plain, but for a switch both
            // are 0 or 1, so one expected number serves both checks. Together they cover the
            // declared default and the value a new tree starts with.
            EXPECT_EQ (p->getDefaultValue(), c.expected) << id;
            EXPECT_EQ (host.tree.getRawParameterValue (id)->load(), c.expected) << id;
        }
    }
}

// Works through single values by hand, where the row by row test compares formulas. It also writes
// parameters and reads back what the tree stores.
TEST (TessaroParameters, SnappingAndFrequencyMapping)
{
    TreeOwner host (juce::AudioProcessor::wrapperType_VST3);
    auto& slope = *host.tree.getParameter ("inputFilterSlope");
    // The range is 3..9 in steps of 3. 0.4 gives 3 + 6 x 0.4 = 5.4, nearest step 6; 0.1 gives 3.6,
    // which falls to 3; 0.9 gives 8.4, which rises to 9.
    EXPECT_FLOAT_EQ (slope.convertFrom0to1 (0.4f), 6.0f);
    EXPECT_FLOAT_EQ (slope.convertFrom0to1 (0.1f), 3.0f);
    EXPECT_FLOAT_EQ (slope.convertFrom0to1 (0.9f), 9.0f);

    auto& eq2 = *host.tree.getParameter ("eq2Frequency");
    // 20 x 2^5 = 640: half of the control's travel covers five of its ten octaves.
    EXPECT_NEAR (eq2.convertFrom0to1 (0.5f), 640.0f, 0.01f);
    EXPECT_NEAR (eq2.convertTo0to1 (1000.0f), 0.564f, 0.001f);
    // The formula alone would give 20480 here, so the result must be limited to the end of the
    // range.
    EXPECT_FLOAT_EQ (eq2.convertFrom0to1 (1.0f), 20000.0f);
    // The same limit has to hold for the value stored in the tree, which is what plainDefault()
    // reads as the DSP's input.
    eq2.setValueNotifyingHost (1.0f);
    EXPECT_FLOAT_EQ (host.tree.getRawParameterValue ("eq2Frequency")->load(), 20000.0f);

    auto& preamp = *host.tree.getParameter ("preamp");
    // setValueNotifyingHost() takes a normalised value, so 5 is converted first. The top of the
    // range must come back as exactly 5.
    preamp.setValueNotifyingHost (preamp.convertTo0to1 (5.0f));
    EXPECT_FLOAT_EQ (host.tree.getRawParameterValue ("preamp")->load(), 5.0f);

    EXPECT_EQ (host.getParameters()[0]->getName (100), "Mono");
    // Positions count from 0, so 137 is the last of the 138 parameters. Writing them out pins
    // three places in the order apart from the big table.
    EXPECT_EQ (host.at (8).getParameterID(), "preamp");
    EXPECT_EQ (host.at (137).getParameterID(), "tuner-pitch");
}
}
