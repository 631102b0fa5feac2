// The parameter layout checked row by row against the product's published parameter list.
// The rows below are typed as that list states them (stored name, kind, range text, default
// text), independently of the code's own table.

#include "products/corvald/processor/PelmarkParameters.h"
#include "products/corvald/tests/BareCorvald.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace
{
struct ExpectedRow
{
    // The key used for tree lookups. It can't be derived from the stored name: "tc-on" is stored
    // as "Unified-Preamp:-On" and "diode-|-tube" as "Amp:-Tube".
    const char* id;
    // Written with hyphens where the host shows blanks; shownName makes the conversion before the
    // comparison.
    const char* storedName;
    const char* kind;    // "bool", "float" or the choice list's name
    const char* range;   // "start..end (step)" for floats, empty otherwise
    const char* value;   // "on", "off", a number, or a choice index
};

// Row order is part of the test, because row i is compared with the i-th parameter the host sees.
// A new parameter therefore needs its row at the same position as in the layout, and the literal
// totals further down (84, the three kind counts and possibly the 81 preset IDs) have to follow.
// Values are defaults in plain units, not normalised to 0..1.
const ExpectedRow expectedRows[] = {
    { "mono-on", "Mono-On", "bool", "", "off" },
    { "section-selection", "Section-Selection", "sections", "", "1" },
    { "input-gain", "Input-Gain", "float", "-12..12 (0.1)", "0" },
    { "output-gain", "Output-Gain", "float", "-12..12 (0.1)", "0" },
    { "gate-threshold", "Gate-Threshold", "float", "-80..0 (0.1)", "-80" },
    { "stomp-on", "Stomp-On", "bool", "", "on" },
    { "amp-on", "Amp-On", "bool", "", "on" },
    { "cab-on", "Cab-On", "bool", "", "on" },
    { "fx-on", "FX-On", "bool", "", "on" },
    { "overdrive-on", "Overdrive:-On", "bool", "", "off" },
    { "overdrive-tone", "Overdrive:-Tone", "float", "-12..12 (0.1)", "12" },
    { "overdrive-drive", "Overdrive:-Drive", "float", "-12..12 (0.1)", "-12" },
    { "overdrive-level", "Overdrive:-Level", "float", "-12..12 (0.1)", "7.3" },
    { "transient-shaper-on", "Transient-Shaper:-On", "bool", "", "off" },
    { "transient-shaper-amount", "Transient-Shaper:-Amount", "float", "0..10 (0.1)", "0" },
    { "tc-on", "Unified-Preamp:-On", "bool", "", "on" },
    { "tc-treble", "Unified-Preamp:-Treble", "float", "-12..12 (0.1)", "0.8" },
    { "tc-bass", "Unified-Preamp:-Bass", "float", "-12..12 (0.1)", "-4.2" },
    { "tc-volume", "Unified-Preamp:-Volume", "float", "-12..12 (0.1)", "-3.4" },
    { "power", "Amp:-Power", "bool", "", "on" },
    { "diode-|-tube", "Amp:-Tube", "bool", "", "off" },
    { "channel", "Amp:-Channel", "bool", "", "on" },
    { "master", "Amp:-Master", "float", "-24..24 (0.1)", "3.6" },
    { "volume", "Amp:-Volume", "float", "0..10 (0.1)", "2.5" },
    { "lead-gain", "Amp:-Lead-Gain", "float", "0..10 (0.01)", "1" },
    { "lead-bright", "Amp:-Lead-Bright", "bool", "", "on" },
    { "clean-gain", "Amp:-Clean-Gain", "float", "0..10 (0.01)", "1" },
    { "clean-bright", "Amp:-Clean-Bright", "bool", "", "off" },
    { "tonestack-bass", "Amp:-Tonestack-Bass", "float", "-12..12 (0.1)", "6.1" },
    { "tonestack-mid", "Amp:-Tonestack-Mid", "float", "-12..12 (0.1)", "-2.7" },
    { "tonestack-treble", "Amp:-Tonestack-Treble", "float", "-12..12 (0.1)", "4" },
    { "tonestack-mid-switch", "Amp:-Tonestack-Mid-Switch", "bool", "", "on" },
    { "lead-high-gain", "Amp:-Lead-High-Gain", "bool", "", "on" },
    { "clean-high-gain", "Amp:-Clean-High-Gain", "bool", "", "off" },
    { "cab-1-on", "Cab-1:-On", "bool", "", "on" },
    { "cab-2-on", "Cab-2:-On", "bool", "", "on" },
    { "cab-1-external-ir", "Cab-1:-External-IR", "bool", "", "off" },
    { "cab-2-external-ir", "Cab-2:-External-IR", "bool", "", "off" },
    { "cab-412", "Cab:-3x12", "bool", "", "on" },
    { "cab-1-speaker-212", "Cab-1:-2x12-Speaker", "2x12 speakers", "", "0" },
    { "cab-1-speaker-412", "Cab-1:-3x12-Speaker", "4x12 speakers", "", "2" },
    { "cab-1-mic", "Cab-1:-Mic", "microphones", "", "3" },
    { "cab-2-speaker-212", "Cab-2:-2x12-Speaker", "2x12 speakers", "", "0" },
    { "cab-2-speaker-412", "Cab-2:-3x12-Speaker", "4x12 speakers", "", "2" },
    { "cab-2-mic", "Cab-2:-Mic", "microphones", "", "2" },
    { "cab-1-x", "Cab-1:-Position", "float", "0..1 (0.01)", "0.81" },
    { "cab-1-z", "Cab-1:-Distance", "float", "0..1 (0.01)", "0" },
    { "cab-2-x", "Cab-2:-Position", "float", "0..1 (0.01)", "1" },
    { "cab-2-z", "Cab-2:-Distance", "float", "0..1 (0.01)", "0" },
    { "cab-mix", "Cab:-Mix", "float", "0..1 (0.01)", "0.27" },
    { "cab-air", "Cab:-Air", "float", "0..10 (0.1)", "0" },
    { "fx-eq-on", "FX-EQ:-On", "bool", "", "on" },
    { "fx-eq-hp", "FX-EQ:-HP", "float", "20..600 (5)", "130" },
    { "fx-eq-lp", "FX-EQ:-LP", "float", "4000..20000 (200)", "17200" },
    { "fx-eq-31", "FX-EQ:-31", "float", "-12..12 (0.1)", "-4.2" },
    { "fx-eq-63", "FX-EQ:-63", "float", "-12..12 (0.1)", "-0.2" },
    { "fx-eq-125", "FX-EQ:-125", "float", "-12..12 (0.1)", "1.1" },
    { "fx-eq-250", "FX-EQ:-250", "float", "-12..12 (0.1)", "-3.9" },
    { "fx-eq-500", "FX-EQ:-500", "float", "-12..12 (0.1)", "-2.7" },
    { "fx-eq-1k", "FX-EQ:-1k", "float", "-12..12 (0.1)", "-0.4" },
    { "fx-eq-2k", "FX-EQ:-2k", "float", "-12..12 (0.1)", "-3.6" },
    { "fx-eq-4k", "FX-EQ:-4k", "float", "-12..12 (0.1)", "2.1" },
    { "fx-eq-8k", "FX-EQ:-8k", "float", "-12..12 (0.1)", "4.7" },
    { "fx-eq-16k", "FX-EQ:-16k", "float", "-12..12 (0.1)", "0.2" },
    { "fx-limiter-on", "FX-Limiter:-On", "bool", "", "on" },
    { "fx-limiter-input", "FX-Limiter:-Input", "float", "-12..12 (0.1)", "-3.7" },
    { "fx-limiter-ceiling", "FX-Limiter:-Ceiling", "float", "-12..0 (0.1)", "0" },
    { "fx-limiter-low-end", "FX-Limiter:-Low-End", "float", "0..10 (0.1)", "3.6" },
    { "fx-delay-on", "FX-Delay:-On", "bool", "", "off" },
    { "fx-delay-mix", "FX-Delay:-Mix", "float", "0..100 (1)", "50" },
    { "fx-delay-feedback", "FX-Delay:-Feedback", "float", "0..1 (0.01)", "0.25" },
    { "fx-delay-time", "FX-Delay:-Time", "float", "20..2000 (10)", "500" },
    { "fx-delay-note", "FX-Delay:-Note", "float", "0..9 (1)", "2" },
    { "fx-delay-hp", "FX-Delay:-HP", "float", "20..600 (5)", "20" },
    { "fx-delay-lp", "FX-Delay:-LP", "float", "4000..20000 (200)", "20000" },
    { "fx-delay-sync", "FX-Delay:-Sync", "bool", "", "off" },
    { "fx-reverb-on", "FX-Reverb:-On", "bool", "", "off" },
    { "fx-reverb-size", "FX-Reverb:-Size", "float", "0..10 (0.1)", "5" },
    { "fx-reverb-pre-delay", "FX-Reverb:-Pre-Delay", "float", "10..500 (5)", "10" },
    { "fx-reverb-mix", "FX-Reverb:-Mix", "float", "0..100 (1)", "50" },
    { "fx-reverb-width", "FX-Reverb:-Width", "float", "0..1 (0.01)", "0.5" },
    { "fx-reverb-hp", "FX-Reverb:-HP", "float", "20..600 (5)", "20" },
    { "fx-reverb-lp", "FX-Reverb:-LP", "float", "4000..20000 (200)", "20000" },
    { "tuner-mute", "Tuner:-Mute", "bool", "", "off" },
};

// Keyed by the kind text of the choice rows. The order inside a list matters because a row stores
// an index: the 4x12 default of 2 selects "SPK2", while the same name sits at index 1 in the 2x12
// list. Reordering a list would change what a saved index means.
const std::map<std::string, juce::StringArray> expectedChoiceLists {
    { "sections", { "Stomp", "Amp", "Cab", "FX" } },
    { "2x12 speakers", { "SPK1", "SPK2", "SPK3" } },
    { "4x12 speakers", { "SPK4", "SPK5", "SPK2", "SPK3" } },
    { "microphones", { "MIC1", "MIC2", "MIC3", "MIC4" } },
};

// Works on its own copy of the string, so the table text stays as typed. "FX-EQ:-31" becomes "FX
// EQ: 31"; a hyphen can't survive in a shown name.
std::string shownName (std::string stored)
{
    std::replace (stored.begin(), stored.end(), '-', ' ');
    return stored;
}

// Cuts the text at its two separators. For "-12..12 (0.1)" dots is 3 and open is 7, so start comes
// from "-12", end from the two characters at position 5, and step from the text at position 9. The
// text must have this exact form: an empty range, as switches and choices have, would make stof
// throw, so call it for float rows alone.
void parseRange (const std::string& text, float& start, float& end, float& step)
{
    // "start..end (step)"
    const auto dots = text.find ("..");
    const auto open = text.find (" (");
    start = std::stof (text.substr (0, dots));
    end = std::stof (text.substr (dots + 2, open - dots - 2));
    // The remaining text is "0.1)"; stof stops at the first character that can't belong to a
    // number, so the closing bracket needs no trimming.
    step = std::stof (text.substr (open + 2));
}

/** The product's processor base holds the tree built from the layout, so every parameter
    is seen as a host sees it. */
struct LayoutHolder : corvaldtest::BareCorvald
{
    // The base class is fully constructed before this initialiser runs, so the tree already
    // exists. The reference is valid as long as the holder is.
    juce::AudioProcessorValueTreeState& tree = getParameterTree();
};

// Keeps the host's order, which the preset test relies on when it compares the left-out IDs as a
// list. Each entry must be a RangedAudioParameter, since the cast result is used at once.
juce::StringArray idsOf (const juce::Array<juce::AudioProcessorParameter*>& params)
{
    juce::StringArray ids;
    for (auto* p : params)
        ids.add (dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID());
    return ids;
}
}

// Walks the host's parameter list and the table in step, first checking what the parameters have
// in common and then the details of the row's kind. A failed EXPECT lets the remaining rows run,
// while a failed ASSERT ends the test because the next lines would use a null pointer or a bad
// index.
TEST (PelmarkParameters, EveryRowMatchesThePublishedList)
{
    LayoutHolder holder;
    const auto& params = holder.getParameters();
    // Must stop the test on a mismatch, because the loop uses the host's count to index the table.
    ASSERT_EQ (params.size(), (int) std::size (expectedRows));
    // The literal catches a parameter that was removed from the layout and the table together,
    // which the comparison above would accept.
    ASSERT_EQ (params.size(), 84);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = expectedRows[i];
        // Adds the row to each failure message inside the loop, counted from one: index 0 reads
        // "row 1 mono-on".
        SCOPED_TRACE (std::string ("row ") + std::to_string (i + 1) + " " + row.id);

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), juce::String (row.id));
        // The argument is a maximum length; 100 is longer than any name in the table, so nothing
        // is cut off.
        EXPECT_EQ (ranged->getName (100).toStdString(), shownName (row.storedName));
        EXPECT_EQ (ranged->getLabel(), juce::String());
        EXPECT_EQ (ranged->getVersionHint(), 1);

        const std::string kind = row.kind;
        const std::string value = row.value;

        if (kind == "bool")
        {
            auto* b = dynamic_cast<juce::AudioParameterBool*> (ranged);
            ASSERT_NE (b, nullptr);
            // AudioParameterBool overrides getDefaultValue as a private member, so the call goes
            // through the base class, where it is public.
            EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (b)->getDefaultValue(), value == "on" ? 1.0f : 0.0f);
            // Nothing has touched this holder since it was built, so the tree's current value must
            // still be the default.
            EXPECT_EQ (holder.tree.getRawParameterValue (row.id)->load(), value == "on" ? 1.0f : 0.0f);
        }
        else if (kind == "float")
        {
            auto* f = dynamic_cast<juce::AudioParameterFloat*> (ranged);
            ASSERT_NE (f, nullptr);
            float start, end, step;
            parseRange (row.range, start, end, step);
            EXPECT_FLOAT_EQ (f->range.start, start);
            EXPECT_FLOAT_EQ (f->range.end, end);
            EXPECT_FLOAT_EQ (f->range.interval, step);
            // A skew of 1 means the host's 0..1 position maps linearly onto the range.
            EXPECT_FLOAT_EQ (f->range.skew, 1.0f);
            // The raw value is in plain units, so 7.3 is expected as 7.3 and not as a fraction of
            // the range. The tolerance absorbs float rounding on the way through the range
            // conversion and is still a hundred times smaller than the finest step, 0.01.
            EXPECT_NEAR (holder.tree.getRawParameterValue (row.id)->load(), std::stof (value), 1.0e-4f);
        }
        else
        {
            auto* c = dynamic_cast<juce::AudioParameterChoice*> (ranged);
            ASSERT_NE (c, nullptr);
            // Stops on a kind that names no list, because at() below would throw for it.
            ASSERT_TRUE (expectedChoiceLists.count (kind) == 1);
            EXPECT_EQ (c->choices, expectedChoiceLists.at (kind));
            EXPECT_EQ (c->getIndex(), std::stoi (value));
        }
    }
}

TEST (PelmarkParameters, KindTotalsAndHostNames)
{
    int switches = 0, floats = 0, choices = 0;
    for (const auto& row : expectedRows)
    {
        // The nested conditional yields one of the three counters itself, and the increment
        // applies to that one. A kind other than "bool" or "float" counts as a choice.
        const std::string kind = row.kind;
        (kind == "bool" ? switches : kind == "float" ? floats : choices)++;
    }
    // The three totals add up to the 84 parameters: 27 + 50 + 7.
    EXPECT_EQ (switches, 27);
    EXPECT_EQ (floats, 50);
    EXPECT_EQ (choices, 7);

    LayoutHolder holder;
    // The ID must exist in the tree, because getParameter returns null for an unknown one and the
    // result is used directly.
    auto nameOf = [&] (const char* id) { return holder.tree.getParameter (id)->getName (100); };

    // Every hyphen becomes a blank, including those inside words; the 4x12 set says 3x12.
    EXPECT_EQ (nameOf ("fx-reverb-pre-delay"), "FX Reverb: Pre Delay");
    EXPECT_EQ (nameOf ("channel"), "Amp: Channel");
    EXPECT_EQ (nameOf ("cab-412"), "Cab: 3x12");
    EXPECT_EQ (nameOf ("cab-1-speaker-412"), "Cab 1: 3x12 Speaker");
    // Twelve characters are five letters, the three of "-|-" and four letters. Together with the
    // lookup below this catches a stray blank or a changed separator around the bar.
    EXPECT_EQ (juce::String (pelmark::ids::diodeTube).length(), 12);
    EXPECT_NE (holder.tree.getParameter ("diode-|-tube"), nullptr);
}

// These lists have their own order, which may differ from the layout's. The comparisons are exact,
// so moving an ID inside a list fails here even when no ID is lost.
TEST (PelmarkParameters, SectionListsInTheirFixedOrder)
{
    using namespace pelmark;
    // Copies a list of C strings into a StringArray, which compares by content and order;
    // comparing the pointers would say nothing about the text.
    const auto asArray = [] (const auto& list)
    {
        juce::StringArray a;
        for (const auto* id : list)
            a.add (id);
        return a;
    };

    EXPECT_EQ (asArray (topBarParameterIDs),
               juce::StringArray ({ "section-selection", "input-gain", "output-gain", "gate-threshold", "stomp-on",
                                    "amp-on", "cab-on", "fx-on" }));
    // The same seven IDs as the top bar in the same order, without "section-selection", which is
    // not part of a preset.
    EXPECT_EQ (asArray (globalParameterIDs),
               juce::StringArray ({ "input-gain", "output-gain", "gate-threshold", "stomp-on", "amp-on", "cab-on",
                                    "fx-on" }));
    // The last three run volume, bass, treble, the reverse of their order in the layout.
    EXPECT_EQ (asArray (stompParameterIDs),
               juce::StringArray ({ "overdrive-on", "overdrive-tone", "overdrive-drive", "overdrive-level",
                                    "transient-shaper-on", "transient-shaper-amount", "tc-on", "tc-volume",
                                    "tc-bass", "tc-treble" }));
    EXPECT_EQ (asArray (ampParameterIDs),
               juce::StringArray ({ "power", "diode-|-tube", "channel", "master", "lead-gain", "lead-bright",
                                    "clean-gain", "clean-bright", "volume", "lead-high-gain", "clean-high-gain",
                                    "tonestack-bass", "tonestack-mid", "tonestack-treble",
                                    "tonestack-mid-switch" }));
    // The six speaker and microphone choices are missing here on purpose of the split: they form
    // the next list, and the two share no ID.
    EXPECT_EQ (asArray (cabParameterIDs),
               juce::StringArray ({ "cab-412", "cab-1-on", "cab-2-on", "cab-1-x", "cab-1-z", "cab-2-x", "cab-2-z",
                                    "cab-1-external-ir", "cab-2-external-ir", "cab-mix", "cab-air" }));
    EXPECT_EQ (asArray (cabChoiceParameterIDs),
               juce::StringArray ({ "cab-1-speaker-212", "cab-1-speaker-412", "cab-1-mic", "cab-2-speaker-212",
                                    "cab-2-speaker-412", "cab-2-mic" }));
    EXPECT_EQ (asArray (eqSwitchAndFilterIDs), juce::StringArray ({ "fx-eq-on", "fx-eq-hp", "fx-eq-lp" }));
    const juce::StringArray bands { "fx-eq-31", "fx-eq-63", "fx-eq-125", "fx-eq-250", "fx-eq-500",
                                    "fx-eq-1k", "fx-eq-2k", "fx-eq-4k", "fx-eq-8k", "fx-eq-16k" };
    EXPECT_EQ (asArray (eqBandParameterIDs), bands);
    // The joined list must be the switch and the two filters followed by the ten bands, 13 IDs in
    // all, so a change to either part has to appear in the joined list too.
    auto eq = asArray (eqSwitchAndFilterIDs);
    eq.addArray (bands);
    EXPECT_EQ (asArray (eqParameterIDs), eq);
    EXPECT_EQ (asArray (limiterParameterIDs),
               juce::StringArray ({ "fx-limiter-on", "fx-limiter-input", "fx-limiter-ceiling", "fx-limiter-low-end" }));
    EXPECT_EQ (asArray (delayParameterIDs),
               juce::StringArray ({ "fx-delay-on", "fx-delay-mix", "fx-delay-feedback", "fx-delay-time",
                                    "fx-delay-note", "fx-delay-hp", "fx-delay-lp", "fx-delay-sync" }));
    EXPECT_EQ (asArray (reverbParameterIDs),
               juce::StringArray ({ "fx-reverb-on", "fx-reverb-size", "fx-reverb-pre-delay", "fx-reverb-mix",
                                    "fx-reverb-width", "fx-reverb-hp", "fx-reverb-lp" }));
}

// The global, stomp, amp, two cab, EQ, limiter, delay and reverb lists hold 7 + 10 + 15 + 11 + 6 +
// 13 + 4 + 8 + 7 = 81 IDs, which is the size expected here.
TEST (PelmarkParameters, PresetIDsAreEveryParameterButThreeInListOrder)
{
    const auto all = pelmark::PelmarkParameters::getAllParameterIDs();
    // Ends the test on a wrong size, so that index 80 below is known to exist.
    ASSERT_EQ (all.size(), 81);
    EXPECT_EQ (all[0], "input-gain");
    // Index 7 is the first place after the seven global IDs.
    EXPECT_EQ (all[7], "overdrive-on");
    EXPECT_EQ (all[80], "fx-reverb-lp");

    LayoutHolder holder;
    auto hostIds = idsOf (holder.getParameters());
    // A set drops duplicates, so a size of 81 proves that no ID appears twice.
    std::set<juce::String> unique (all.begin(), all.end());
    EXPECT_EQ (unique.size(), 81u);

    // Collected in host order, hence "mono-on" first and "tuner-mute" last. With 84 host IDs,
    // three missing and 81 distinct preset IDs, the check also rules out a preset ID that no
    // parameter has.
    juce::StringArray missing;
    for (const auto& id : hostIds)
        if (! all.contains (id))
            missing.add (id);
    EXPECT_EQ (missing, juce::StringArray ({ "mono-on", "section-selection", "tuner-mute" }));
}
