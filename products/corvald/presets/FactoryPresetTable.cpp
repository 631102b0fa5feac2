// The factory presets as data: the styles they start from and, per preset, its bank, name,
// the catalogue's character values (channel, gains, the stomp and cabinet switches, delay,
// reverb, diode or tube) and its own further values. tools/corvald turns this table into
// the embedded state blobs; the product reads the names and banks from it.

#include "products/corvald/presets/FactoryPresets.h"

#include "products/corvald/processor/PelmarkParameters.h"

namespace pelmark
{
namespace
{
using namespace ids;

/** The catalogue's character columns; externalIR -1 means not stored. */
struct Character
{
    // Rows fill this struct by position with thirteen values, so the declaration order is the
    // column order of the preset table. Moving a member changes the meaning of each row without a
    // type error wherever the neighbouring columns share a type. The channel is 0 or 1 in the
    // table, and the value is stored as a number like the rest.
    int leadChannel;
    // Both gains are stored whichever channel the row selects, so the channel that is not selected
    // still gets a defined gain. They are the fractional columns: a value such as 5.4 that slips
    // into one of the int columns is a narrowing error and does not compile, while a whole number
    // in the wrong place passes unnoticed.
    double leadGain, cleanGain;
    // Apart from externalIR these are 0 or 1 in the table. A row that stops short still compiles,
    // because aggregate initialisation sets the remaining members to 0, so a forgotten column
    // shifts the later ones and leaves tube at 0. In externalIR, 0 and -1 differ: 0 stores the
    // switch as off, -1 leaves it out of the row's values.
    int leadHigh, overdrive, shaper, unified, cab412, externalIR, slot2, delay, reverb, tube;
};

// Builds one table row by flattening the character columns into id and value pairs and adding the
// row's own pairs after them. The style is carried by name and is not looked up here, so a
// misspelt name passes through this function unnoticed; it has to equal one of the names in
// presetStyles(). The bank is not checked either and has to be an index into factoryBankNames().
// As the defaults come last, a row that sets editorWidth must also spell out own and response, as
// "Classic Rhythm" does with {}, {}, true.
FactoryPreset preset (int bank, const char* name, const char* style, PresetStorage storage, Character c,
                      std::vector<PresetValue> own = {}, PresetResponse response = {}, bool editorWidth = false)
{
    // Twelve pairs that each row gets. The first item of a pair is the parameter id from ids, the
    // second the column from c, even where both are spelt the same, as with leadGain and cab412.
    // The casts are required: turning an int variable into a double inside braces is a narrowing
    // conversion, which the compiler rejects, whereas the literal numbers in the tables are
    // constants and convert freely. None of these ids occurs in a style, so the switches come from
    // the row alone.
    std::vector<PresetValue> values {
        { channel, (double) c.leadChannel }, { leadGain, c.leadGain }, { cleanGain, c.cleanGain },
        { leadHighGain, (double) c.leadHigh }, { overdriveOn, (double) c.overdrive },
        { transientShaperOn, (double) c.shaper }, { tcOn, (double) c.unified }, { cab412, (double) c.cab412 },
        { cab2On, (double) c.slot2 }, { fxDelayOn, (double) c.delay }, { fxReverbOn, (double) c.reverb },
        { diodeTube, (double) c.tube },
    };
    // A negative value adds no pair, which is different from adding one with 0. "Ambient Clean"
    // has -1 and ends with 13 values, the twelve above and its outputGain. "Geiger Grind" has 0
    // and ends with 14: the twelve, cab1ExternalIR at 0 and its tonestackMid. When a loaded state
    // lacks this switch, loadFactoryPreset does not carry the current value over as it does for
    // other parameters, so a response from the previous preset does not stay switched on.
    if (c.externalIR >= 0)
        values.push_back ({ cab1ExternalIR, (double) c.externalIR });
    // The row's own pairs are appended without looking for an id that is already present, so an
    // own value that repeats a character id would leave two entries for one parameter. The present
    // rows avoid this: their own ids either restate a style's value or, like outputGain, appear in
    // no style. "Gentle Clean" for instance gives fxReverbMix 20 and fxDelayMix 18, where the
    // style "clean" has 28 and 25, and adds outputGain 3.
    values.insert (values.end(), own.begin(), own.end());
    // The members are filled by position, so this order has to follow the declaration of
    // FactoryPreset. The vector is moved to avoid copying the pairs, and values must not be read
    // afterwards. The response stays default-constructed unless the row names one. In the table
    // the rows that name one are exactly those with externalIR 1; keep the two together, otherwise
    // slot 1 is switched to an external response that the row does not supply, or a response is
    // named while the switch is off.
    return { bank, name, style, storage, std::move (values), response, editorWidth };
}

// Short names that keep a table row readable. preset() passes the storage kind on unchanged and
// drops no value because of it, so a row's values and its style look the same here under each
// kind. The rows marked usual have -1 or 1 as externalIR, never 0.
constexpr auto usual = PresetStorage::usual;
// Used by the three "Geiger" and "Saturated Radiation" rows of bank 3. They store externalIR as 0
// and start from "metal", which does set fxReverbSize and cabAir, so the style's list by itself
// does not show what such a preset stores.
constexpr auto withoutSizeAndAir = PresetStorage::withoutSizeAndAir;
// Used by eight of the eleven rows of bank 6, each with externalIR 0. The other three, "Icarus
// Lives", "Run Octave Pedal in Front" and "Drone Chords", are usual and have -1, so a new row in
// that bank should not take its storage kind from the bank alone.
constexpr auto everything = PresetStorage::everything;
}

// The position in this list is the bank number used by the table and by
// factoryPresetNamesOfBank(): 0 is the first name, and a row that starts with preset (3, ...)
// belongs to "Tarrowmoor". The valid numbers are 0 to 6. A new bank goes at the end; inserting or
// reordering names moves existing presets to another bank unless each row's number is changed as
// well.
const juce::StringArray& factoryBankNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost no allocation. Being local to the function, the list is also
    // ready for a caller that runs during static initialisation, and the language makes the first
    // construction safe between threads.
    static const juce::StringArray banks { "Nimbral DSP", "Halvorn", "Quessly", "Tarrowmoor", "Bexdal", "Yorrit", "Fenwile" };
    return banks;
}

//==============================================================================
const std::vector<PresetStyle>& presetStyles()
{
    // Each style is a name and a list of parameter values, and a preset row refers to it by that
    // exact name, so renaming one means changing its rows too. A style holds settings, not section
    // switches: "metal" has delay values although "DeathCore" keeps the delay off. The lists do
    // not cover the same parameters. "synth" sets nothing for the second cabinet, and "lead" has
    // no fxDelaySync or fxDelayNote, which is why "Yorrit Timed Lead" brings both itself. Check
    // what a style leaves out before basing a new row on it.
    static const std::vector<PresetStyle> styles {
        // Open and glassy: bright clean channel, gentle compression, a wide room and a soft
        // synced echo ready to be switched on.
        { "clean", {
            { gateThreshold, -70 }, { cleanBright, 1 }, { cleanHighGain, 0 }, { master, 0 },
            { tonestackBass, 3 }, { tonestackMid, 0.5 }, { tonestackTreble, 3 }, { tonestackMidSwitch, 0 },
            { tcTreble, 1.5 }, { tcBass, -2 }, { tcVolume, -6 }, { transientShaperAmount, 2 },
            { cab1Mic, 3 }, { cab2Mic, 2 }, { cab1Speaker412, 1 }, { cab2Speaker412, 3 }, { cab1Speaker212, 2 },
            { cab1X, 0.4 }, { cab1Z, 0.2 }, { cab2X, 0.7 }, { cab2Z, 0.3 }, { cabMix, 0.35 }, { cabAir, 2 },
            { fxEqHp, 80 }, { fxEqLp, 16000 }, { fxEq31, 0 }, { fxEq63, 0 }, { fxEq125, 0.5 }, { fxEq250, -1 },
            { fxEq500, -1 }, { fxEq1k, 0 }, { fxEq2k, 0 }, { fxEq4k, 1 }, { fxEq8k, 2 }, { fxEq16k, 0 },
            { fxLimiterInput, 6 }, { fxLimiterLowEnd, 1 },
            { fxDelayMix, 25 }, { fxDelayFeedback, 0.35 }, { fxDelayTime, 420 }, { fxDelayNote, 5 },
            { fxDelaySync, 1 }, { fxDelayHp, 150 }, { fxDelayLp, 8000 },
            { fxReverbSize, 6 }, { fxReverbPreDelay, 25 }, { fxReverbMix, 28 }, { fxReverbWidth, 0.8 },
            { fxReverbHp, 120 }, { fxReverbLp, 9000 } } },

        // The clean style drowned: long, wide reverb and a dotted-eighth echo that keeps going.
        { "ambient", {
            { gateThreshold, -72 }, { cleanBright, 1 }, { master, 0 },
            { tonestackBass, 2 }, { tonestackMid, 0 }, { tonestackTreble, 3.5 }, { tonestackMidSwitch, 0 },
            { tcTreble, 2 }, { tcBass, -3 }, { tcVolume, -6 }, { transientShaperAmount, 3 },
            { cab1Mic, 3 }, { cab2Mic, 2 }, { cab1Speaker212, 2 }, { cab2Speaker212, 1 },
            { cab1X, 0.35 }, { cab1Z, 0.3 }, { cab2X, 0.6 }, { cab2Z, 0.5 }, { cabMix, 0.4 }, { cabAir, 3 },
            { fxEqHp, 90 }, { fxEqLp, 15000 }, { fxEq31, 0 }, { fxEq63, 0 }, { fxEq125, 0 }, { fxEq250, -1.5 },
            { fxEq500, -1 }, { fxEq1k, 0 }, { fxEq2k, 0.5 }, { fxEq4k, 1.5 }, { fxEq8k, 2 }, { fxEq16k, 1 },
            { fxLimiterInput, 6 }, { fxLimiterLowEnd, 1 },
            { fxDelayMix, 38 }, { fxDelayFeedback, 0.55 }, { fxDelayTime, 480 }, { fxDelayNote, 5 },
            { fxDelaySync, 1 }, { fxDelayHp, 200 }, { fxDelayLp, 7000 },
            { fxReverbSize, 9 }, { fxReverbPreDelay, 40 }, { fxReverbMix, 42 }, { fxReverbWidth, 1 },
            { fxReverbHp, 150 }, { fxReverbLp, 8000 } } },

        // Rock rhythm: a pushed lead channel, mids forward, a little snap and a small room.
        { "crunch", {
            { gateThreshold, -65 }, { master, 2 }, { volume, 4 }, { leadBright, 1 },
            { tonestackBass, 4 }, { tonestackMid, 2 }, { tonestackTreble, 3.5 }, { tonestackMidSwitch, 1 },
            { transientShaperAmount, 4 }, { tcTreble, 1 }, { tcBass, -3 }, { tcVolume, -2 },
            { cab1Mic, 0 }, { cab2Mic, 2 }, { cab1Speaker212, 0 }, { cab2Speaker212, 2 },
            { cab1Speaker412, 2 }, { cab2Speaker412, 0 },
            { cab1X, 0.5 }, { cab1Z, 0.2 }, { cab2X, 0.8 }, { cab2Z, 0.1 }, { cabMix, 0.3 }, { cabAir, 1.5 },
            { fxEqHp, 90 }, { fxEqLp, 14000 }, { fxEq31, -2 }, { fxEq63, 0 }, { fxEq125, 1 }, { fxEq250, -1 },
            { fxEq500, 0 }, { fxEq1k, 1 }, { fxEq2k, 0 }, { fxEq4k, 1 }, { fxEq8k, 2 }, { fxEq16k, 0 },
            { fxDelayMix, 20 }, { fxDelayFeedback, 0.25 }, { fxDelayTime, 380 },
            { fxReverbSize, 3 }, { fxReverbPreDelay, 15 }, { fxReverbMix, 18 }, { fxReverbWidth, 0.6 },
            { fxReverbHp, 100 }, { fxReverbLp, 10000 } } },

        // Modern high-gain rhythm: tight gate, the screamer as a clean boost, tight lows, a
        // 4x12 on two close microphones.
        { "metal", {
            { gateThreshold, -52 }, { master, 4 }, { volume, 3 }, { leadBright, 1 },
            { tonestackBass, 5 }, { tonestackMid, -1.5 }, { tonestackTreble, 4.5 }, { tonestackMidSwitch, 1 },
            { overdriveTone, 4 }, { overdriveDrive, -12 }, { overdriveLevel, 10 }, { transientShaperAmount, 4 },
            { tcTreble, 2 }, { tcBass, -6 }, { tcVolume, -1 },
            { cab1Mic, 0 }, { cab2Mic, 1 }, { cab1Speaker412, 2 }, { cab2Speaker412, 1 },
            { cab1Speaker212, 1 }, { cab2Speaker212, 2 },
            { cab1X, 0.3 }, { cab1Z, 0.1 }, { cab2X, 0.9 }, { cab2Z, 0.2 }, { cabMix, 0.3 }, { cabAir, 1 },
            { fxEqHp, 110 }, { fxEqLp, 12000 }, { fxEq31, -6 }, { fxEq63, -1 }, { fxEq125, 1.5 }, { fxEq250, -3 },
            { fxEq500, -2 }, { fxEq1k, 0 }, { fxEq2k, -2 }, { fxEq4k, 2 }, { fxEq8k, 3 }, { fxEq16k, 0 },
            { fxLimiterInput, -2 }, { fxLimiterLowEnd, 5 },
            { fxDelayMix, 20 }, { fxDelayFeedback, 0.3 }, { fxDelayTime, 450 },
            { fxReverbSize, 4 }, { fxReverbPreDelay, 20 }, { fxReverbMix, 15 }, { fxReverbHp, 150 },
            { fxReverbLp, 9000 } } },

        // Percussive extended-range rhythm: a hard gate, high-passed lows, a bite at 2 kHz.
        { "djent", {
            { gateThreshold, -48 }, { master, 3 }, { volume, 3 }, { leadBright, 1 },
            { tonestackBass, 3 }, { tonestackMid, 1 }, { tonestackTreble, 5 }, { tonestackMidSwitch, 1 },
            { overdriveTone, 5 }, { overdriveDrive, -12 }, { overdriveLevel, 11 }, { transientShaperAmount, 5 },
            { tcTreble, 3 }, { tcBass, -7 }, { tcVolume, 0 },
            { cab1Mic, 0 }, { cab2Mic, 3 }, { cab1Speaker412, 2 }, { cab2Speaker412, 0 },
            { cab1X, 0.25 }, { cab1Z, 0.0 }, { cab2X, 0.6 }, { cab2Z, 0.4 }, { cabMix, 0.25 }, { cabAir, 1 },
            { fxEqHp, 130 }, { fxEqLp, 12000 }, { fxEq31, -8 }, { fxEq63, -2 }, { fxEq125, 0.5 }, { fxEq250, -4 },
            { fxEq500, -1 }, { fxEq1k, 1 }, { fxEq2k, 2.5 }, { fxEq4k, 3 }, { fxEq8k, 2 }, { fxEq16k, -1 },
            { fxLimiterInput, -2 }, { fxLimiterLowEnd, 6 },
            { fxReverbSize, 2 }, { fxReverbMix, 12 } } },

        // Singing lead: mids up, the gate opened, an echo and a plate-like room.
        { "lead", {
            { gateThreshold, -62 }, { master, 4 }, { volume, 3.5 }, { leadBright, 1 },
            { tonestackBass, 4 }, { tonestackMid, 2.5 }, { tonestackTreble, 4 }, { tonestackMidSwitch, 1 },
            { overdriveTone, 3 }, { overdriveDrive, -10 }, { overdriveLevel, 9 }, { transientShaperAmount, 2 },
            { tcTreble, 1 }, { tcBass, -4 }, { tcVolume, -2 },
            { cab1Mic, 1 }, { cab2Mic, 2 }, { cab1Speaker412, 2 }, { cab2Speaker412, 3 },
            { cab1Speaker212, 1 }, { cab2Speaker212, 0 },
            { cab1X, 0.45 }, { cab1Z, 0.2 }, { cab2X, 0.75 }, { cab2Z, 0.4 }, { cabMix, 0.35 }, { cabAir, 2 },
            { fxEqHp, 100 }, { fxEqLp, 11000 }, { fxEq31, -4 }, { fxEq63, 0 }, { fxEq125, 1 }, { fxEq250, -1 },
            { fxEq500, 1 }, { fxEq1k, 2 }, { fxEq2k, 0 }, { fxEq4k, 1 }, { fxEq8k, 1 }, { fxEq16k, -1 },
            { fxLimiterInput, -2 }, { fxLimiterLowEnd, 3 },
            { fxDelayMix, 25 }, { fxDelayFeedback, 0.35 }, { fxDelayTime, 480 }, { fxDelayHp, 200 },
            { fxDelayLp, 7000 },
            { fxReverbSize, 5 }, { fxReverbPreDelay, 30 }, { fxReverbMix, 22 }, { fxReverbWidth, 0.7 },
            { fxReverbHp, 150 }, { fxReverbLp, 8000 } } },

        // Slow and heavy: big low end, dark top, a cavernous room.
        { "doom", {
            { gateThreshold, -58 }, { master, 5 }, { volume, 3 }, { leadBright, 0 },
            { tonestackBass, 7 }, { tonestackMid, 0.5 }, { tonestackTreble, 2 }, { tonestackMidSwitch, 1 },
            { transientShaperAmount, 3 }, { tcTreble, -1 }, { tcBass, -2 }, { tcVolume, 1 },
            { cab1Mic, 2 }, { cab2Mic, 1 }, { cab1Speaker412, 3 }, { cab2Speaker412, 0 },
            { cab1X, 0.5 }, { cab1Z, 0.3 }, { cab2X, 0.8 }, { cab2Z, 0.5 }, { cabMix, 0.5 }, { cabAir, 3 },
            { fxEqHp, 60 }, { fxEqLp, 10000 }, { fxEq31, -1 }, { fxEq63, 2 }, { fxEq125, 3 }, { fxEq250, -1 },
            { fxEq500, -2 }, { fxEq1k, 0 }, { fxEq2k, -2 }, { fxEq4k, 0 }, { fxEq8k, 1 }, { fxEq16k, 0 },
            { fxLimiterInput, -2 }, { fxLimiterLowEnd, 6 },
            { fxDelayMix, 25 }, { fxDelayFeedback, 0.4 }, { fxDelayTime, 700 },
            { fxReverbSize, 8 }, { fxReverbPreDelay, 60 }, { fxReverbMix, 30 }, { fxReverbWidth, 0.9 },
            { fxReverbHp, 80 }, { fxReverbLp, 7000 } } },

        // Walls of sustain: the doom style with a far longer room and echo.
        { "drone", {
            { gateThreshold, -75 }, { master, 3 }, { volume, 3 }, { cleanBright, 0 },
            { tonestackBass, 6 }, { tonestackMid, 0 }, { tonestackTreble, 2.5 }, { tonestackMidSwitch, 0 },
            { transientShaperAmount, 1 }, { tcTreble, 0 }, { tcBass, -2 }, { tcVolume, -3 },
            { cab1Mic, 2 }, { cab2Mic, 3 }, { cab1Speaker412, 3 }, { cab2Speaker412, 1 },
            { cab1Speaker212, 0 }, { cab2Speaker212, 2 },
            { cab1X, 0.5 }, { cab1Z, 0.5 }, { cab2X, 0.7 }, { cab2Z, 0.7 }, { cabMix, 0.5 }, { cabAir, 4 },
            { fxEqHp, 50 }, { fxEqLp, 9000 }, { fxEq31, 0 }, { fxEq63, 2 }, { fxEq125, 2 }, { fxEq250, 0 },
            { fxEq500, -1 }, { fxEq1k, 0 }, { fxEq2k, -1 }, { fxEq4k, 0 }, { fxEq8k, 0 }, { fxEq16k, -2 },
            { fxLimiterInput, -3 }, { fxLimiterLowEnd, 4 },
            { fxDelayMix, 40 }, { fxDelayFeedback, 0.65 }, { fxDelayTime, 900 }, { fxDelayHp, 120 },
            { fxDelayLp, 6000 },
            { fxReverbSize, 10 }, { fxReverbPreDelay, 80 }, { fxReverbMix, 48 }, { fxReverbWidth, 1 },
            { fxReverbHp, 100 }, { fxReverbLp, 6000 } } },

        // An old radio: a narrow band-pass, honk in the mids, a small boxy room.
        { "lofi", {
            { gateThreshold, -60 }, { master, 2 }, { volume, 4 }, { leadBright, 0 },
            { tonestackBass, 0 }, { tonestackMid, 4 }, { tonestackTreble, 1 }, { tonestackMidSwitch, 1 },
            { overdriveTone, 6 }, { overdriveDrive, -2 }, { overdriveLevel, 6 }, { transientShaperAmount, 3 },
            { tcTreble, 0 }, { tcBass, -6 }, { tcVolume, -2 },
            { cab1Mic, 2 }, { cab2Mic, 0 }, { cab1Speaker212, 0 }, { cab2Speaker212, 2 },
            { cab1Speaker412, 0 }, { cab2Speaker412, 3 },
            { cab1X, 0.9 }, { cab1Z, 0.6 }, { cab2X, 0.5 }, { cab2Z, 0.8 }, { cabMix, 0.5 }, { cabAir, 0 },
            { fxEqHp, 300 }, { fxEqLp, 5000 }, { fxEq31, -12 }, { fxEq63, -12 }, { fxEq125, -6 }, { fxEq250, 0 },
            { fxEq500, 3 }, { fxEq1k, 4 }, { fxEq2k, 2 }, { fxEq4k, -3 }, { fxEq8k, -12 }, { fxEq16k, -12 },
            { fxLimiterInput, 0 }, { fxLimiterLowEnd, 0 },
            { fxReverbSize, 2 }, { fxReverbPreDelay, 10 }, { fxReverbMix, 25 }, { fxReverbWidth, 0.2 },
            { fxReverbHp, 300 }, { fxReverbLp, 4000 } } },

        // A square-ish, crushed synth lead: the screamer driven hard into the amplifier,
        // fast synced echoes and a big room.
        { "synth", {
            { gateThreshold, -45 }, { master, 3 }, { volume, 3 }, { leadBright, 1 },
            { tonestackBass, 2 }, { tonestackMid, 4 }, { tonestackTreble, 5 }, { tonestackMidSwitch, 0 },
            { overdriveTone, 10 }, { overdriveDrive, 8 }, { overdriveLevel, 4 }, { transientShaperAmount, 6 },
            { cab1Mic, 3 }, { cab1Speaker412, 1 }, { cab1X, 0.2 }, { cab1Z, 0.0 }, { cabAir, 2 },
            { fxEqHp, 250 }, { fxEqLp, 9000 }, { fxEq31, -12 }, { fxEq63, -6 }, { fxEq125, -2 }, { fxEq250, 1 },
            { fxEq500, 3 }, { fxEq1k, 3 }, { fxEq2k, 2 }, { fxEq4k, 1 }, { fxEq8k, -2 }, { fxEq16k, -6 },
            { fxLimiterInput, -1 }, { fxLimiterLowEnd, 0 },
            { fxDelayMix, 35 }, { fxDelayFeedback, 0.5 }, { fxDelayTime, 250 }, { fxDelayNote, 4 },
            { fxDelaySync, 1 }, { fxDelayHp, 300 }, { fxDelayLp, 9000 },
            { fxReverbSize, 7 }, { fxReverbPreDelay, 20 }, { fxReverbMix, 35 }, { fxReverbWidth, 1 },
            { fxReverbHp, 200 }, { fxReverbLp, 10000 } } },

        // Warm jazz: the lead channel held back, no bright switch, rolled-off top.
        { "jazz", {
            { gateThreshold, -70 }, { master, 1 }, { volume, 3 }, { leadBright, 0 },
            { tonestackBass, 4 }, { tonestackMid, 1 }, { tonestackTreble, 0 }, { tonestackMidSwitch, 0 },
            { transientShaperAmount, 2 }, { tcTreble, -2 }, { tcBass, 0 }, { tcVolume, -4 },
            { cab1Mic, 2 }, { cab2Mic, 3 }, { cab1Speaker212, 2 }, { cab2Speaker212, 0 },
            { cab1Speaker412, 3 }, { cab2Speaker412, 2 },
            { cab1X, 0.6 }, { cab1Z, 0.4 }, { cab2X, 0.8 }, { cab2Z, 0.6 }, { cabMix, 0.45 }, { cabAir, 3 },
            { fxEqHp, 60 }, { fxEqLp, 8000 }, { fxEq31, 0 }, { fxEq63, 1 }, { fxEq125, 2 }, { fxEq250, 1 },
            { fxEq500, 0 }, { fxEq1k, -1 }, { fxEq2k, -2 }, { fxEq4k, -3 }, { fxEq8k, -4 }, { fxEq16k, -4 },
            { fxLimiterInput, -3 }, { fxLimiterLowEnd, 1 },
            { fxDelayMix, 18 }, { fxDelayFeedback, 0.25 }, { fxDelayTime, 350 },
            { fxReverbSize, 4 }, { fxReverbPreDelay, 20 }, { fxReverbMix, 22 }, { fxReverbWidth, 0.7 },
            { fxReverbHp, 80 }, { fxReverbLp, 7000 } } },
    };
    // The same vector is returned on each call, so references and pointers into it stay valid as
    // long as the program runs. It is const: a preset that needs another value gets it through its
    // own list, because a change to a style reaches each row that names it.
    return styles;
}

//==============================================================================
const std::vector<FactoryPreset>& factoryPresetTable()
{
    // Character: lead channel, lead gain, clean gain, lead high gain, overdrive, transient
    // shaper, unified preamp, 4x12, slot 1 external (-1: not stored), slot 2, delay, reverb,
    // tube. The output-gain trims bring the quieter (clean, ambient) presets to within a few
    // dB of the saturated ones on a DI riff.
    static const std::vector<FactoryPreset> table {
        // Nimbral DSP
        preset (0, "Ambient Clean", "ambient", usual, { 0, 5.4, 4.4, 0, 0, 0, 0, 0, -1, 1, 1, 1, 1 },
                { { outputGain, 4 } }, {}, true),
        preset (0, "Classic Rhythm", "crunch", usual, { 1, 1.6, 4.2, 0, 0, 1, 0, 0, -1, 1, 0, 1, 1 },
                {}, {}, true),
        preset (0, "DeathCore", "metal", usual, { 1, 2.4, 1, 1, 1, 0, 0, 1, -1, 1, 0, 0, 0 },
                { { gateThreshold, -48 }, { tonestackBass, 6 }, { tonestackMid, -3 }, { fxEq63, 1 } }),
        preset (0, "Djenty", "djent", usual, { 1, 0.8, 4.2, 0, 0, 0, 1, 1, -1, 1, 0, 0, 1 }),
        preset (0, "Generic Metalcore", "metal", usual, { 1, 5.4, 1, 0, 1, 0, 0, 1, -1, 1, 0, 0, 0 },
                { { tonestackMid, -0.5 } }),
        preset (0, "Gentle Clean", "clean", usual, { 0, 5.4, 5.3, 0, 0, 0, 0, 0, -1, 1, 1, 1, 1 },
                { { fxReverbMix, 20 }, { fxDelayMix, 18 }, { outputGain, 3 } }, {}, true),
        preset (0, "NuRock", "metal", usual, { 1, 3.2, 1, 0, 1, 0, 0, 1, -1, 1, 0, 0, 0 },
                { { tonestackMid, -4 }, { fxEq500, -4 }, { fxEq125, 3 } }),

        // Halvorn: the player's own cabinet response in slot 1, alone.
        preset (1, "Halvorn Brootal Chugga", "metal", usual, { 1, 5.48, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0 },
                { { gateThreshold, -45 }, { tonestackBass, 6 } }, { "Halvorn Corvald IR", 0 }),
        preset (1, "Halvorn Vocal Mids", "metal", usual, { 1, 5.48, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0 },
                { { tonestackMid, 3 }, { fxEq1k, 2 }, { fxEq500, 1 } }, { "Halvorn Corvald IR", 1 }),
        preset (1, "Halvorn Warm Lead", "lead", usual, { 1, 5.76, 1, 1, 0, 1, 0, 1, 1, 0, 0, 0, 1 },
                {}, { "Halvorn Corvald IR", 2 }),

        // Quessly
        preset (2, "6 String High Gain Lead", "lead", usual, { 1, 2.32, 4.2, 1, 1, 0, 0, 0, -1, 1, 1, 1, 1 }),
        preset (2, "6 String High Gain Rhythm", "metal", usual, { 1, 2.32, 4.2, 1, 1, 0, 0, 0, -1, 1, 0, 0, 1 }),
        preset (2, "7 String High Gain Rhythm", "metal", usual, { 1, 1.92, 4.2, 1, 1, 0, 0, 0, -1, 1, 0, 0, 1 },
                { { fxEqHp, 90 }, { gateThreshold, -50 } }),

        // Tarrowmoor
        preset (3, "Aftermath", "ambient", usual, { 0, 5.4, 4.4, 0, 0, 0, 0, 1, -1, 0, 0, 1, 1 },
                { { fxReverbSize, 8 }, { outputGain, 4 } }),
        preset (3, "Geiger Grind", "metal", withoutSizeAndAir, { 1, 6.33, 4.2, 1, 0, 0, 1, 1, 0, 1, 0, 0, 0 },
                { { tonestackMid, 1 } }),
        preset (3, "Geiger Guttural", "metal", withoutSizeAndAir, { 1, 3.57, 4.2, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0 },
                { { gateThreshold, -46 }, { tonestackBass, 7 }, { fxEq125, 3 } }),
        preset (3, "Saturated Radiation", "metal", withoutSizeAndAir, { 1, 5.83, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0 },
                { { tonestackTreble, 3 } }),

        // Bexdal
        preset (4, "Drones", "drone", usual, { 0, 1, 4.92, 1, 0, 1, 0, 0, 1, 0, 1, 1, 1 },
                { { outputGain, 3.5 } }, { "Drones412EQ", 3 }),
        preset (4, "Grocery Store Radio", "lofi", usual, { 1, 1.76, 4.2, 0, 1, 1, 0, 0, -1, 1, 0, 0, 1 },
                { { outputGain, -2 } }),
        preset (4, "H2SO4", "metal", usual, { 1, 0, 1, 1, 0, 1, 1, 0, -1, 1, 0, 0, 0 },
                { { tcVolume, 6 }, { tcTreble, 4 } }),
        preset (4, "Hear me Roar", "metal", usual, { 1, 1.4, 1, 1, 1, 1, 0, 1, -1, 1, 0, 1, 1 }),
        preset (4, "Left Feet Path", "crunch", usual, { 1, 7.12, 4.2, 0, 0, 1, 1, 1, -1, 0, 0, 0, 1 }),
        preset (4, "Let your mom do the cleans", "metal", usual, { 1, 1.88, 4.2, 1, 0, 1, 0, 0, 1, 0, 0, 0, 1 },
                {}, { "Drive412EQ", 4 }),
        preset (4, "Plastic Clean", "clean", usual, { 0, 1, 4.92, 1, 0, 1, 0, 0, 1, 0, 1, 1, 1 },
                { { outputGain, 6 } }, { "Clean412EQ", 5 }),
        preset (4, "Post Metal Office", "lead", usual, { 1, 1.4, 1, 1, 1, 1, 0, 1, -1, 1, 1, 1, 1 },
                { { fxReverbSize, 8 }, { fxReverbMix, 30 }, { fxDelayFeedback, 0.45 } }),
        preset (4, "Single Coil, Single Life", "clean", usual, { 0, 1, 9.08, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1 },
                { { tonestackBass, 4.5 } }, { "SingleCoil Single Life", 6 }),
        preset (4, "TikiTikiTiki", "clean", usual, { 0, 1, 4.92, 1, 0, 1, 1, 0, 1, 0, 1, 0, 0 },
                { { fxDelayNote, 1 } }, { "Clean412EQ2", 7 }),
        preset (4, "Turtle Neck Pickup", "jazz", usual, { 1, 6.88, 5.3, 0, 0, 0, 0, 0, -1, 1, 1, 1, 1 },
                { { outputGain, 4 } }),
        preset (4, "Wolverine Jazz", "jazz", usual, { 1, 2, 4.2, 0, 0, 1, 1, 1, -1, 1, 0, 0, 0 }),

        // Yorrit
        preset (5, "Yorrit Timed Lead", "lead", usual, { 1, 7, 1, 0, 0, 0, 0, 0, -1, 1, 1, 1, 1 },
                { { fxDelaySync, 1 }, { fxDelayNote, 5 }, { fxDelayMix, 30 }, { outputGain, 2.5 } }),
        preset (5, "Yorrit Pure Rhythm", "crunch", usual, { 1, 2.72, 1, 0, 0, 0, 0, 0, -1, 1, 0, 0, 1 }),
        preset (5, "Yorrit Pure Rhythm 2", "crunch", usual, { 1, 6.28, 1, 0, 0, 0, 0, 1, -1, 1, 0, 0, 1 },
                { { tonestackMid, 1 } }),

        // Fenwile
        preset (6, "Tamsel Cleans", "clean", everything, { 0, 1, 3.76, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0 },
                { { overdriveDrive, -12 }, { overdriveLevel, 6 } }),
        preset (6, "QM7", "metal", everything, { 1, 6.54, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0 },
                { { fxEqHp, 95 } }),
        preset (6, "Icarus Lives", "crunch", usual, { 1, 0.75, 4.2, 0, 0, 1, 1, 1, -1, 1, 0, 0, 1 }),
        preset (6, "Piano Bit Crush Synth Lead", "synth", everything, { 1, 1, 1, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1 },
                { { outputGain, 4.5 } }),
        preset (6, "High Gain Lead", "lead", everything, { 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0 }),
        preset (6, "Beefy 2x12", "metal", everything, { 1, 3.55, 1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0 },
                { { tonestackBass, 6.5 }, { fxEq125, 2.5 } }),
        preset (6, "Run Octave Pedal in Front", "crunch", usual, { 1, 0.75, 4.2, 0, 0, 1, 1, 1, -1, 1, 0, 0, 1 },
                { { fxEqHp, 60 } }),
        preset (6, "Doomsday", "doom", everything, { 1, 3.55, 1, 1, 0, 1, 1, 1, 0, 1, 0, 0, 0 }),
        preset (6, "Scooped", "metal", everything, { 1, 1, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0, 0 },
                { { tonestackMid, -8 }, { fxEq500, -4 }, { fxEq1k, -2 } }),
        preset (6, "Drone Chords", "drone", usual, { 0, 5.4, 2.49, 0, 0, 0, 1, 0, -1, 1, 1, 1, 1 }),
        preset (6, "Lofi Riff Intro", "lofi", everything, { 1, 3.55, 1, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0 }),
    };
    // The order of the 43 rows is part of the data, because a preset's id is its position plus
    // one. "Halvorn Brootal Chugga" is the eighth row and has id 8, "Lofi Riff Intro" is the last
    // and has id 43. Inserting, removing or moving a row renumbers those after it, and with them
    // the file names of their blobs, so the embedded blobs have to be generated again.
    // numFactoryPresets must keep pace with the row count, since factoryPresetBlob() turns down
    // larger ids.
    return table;
}

//==============================================================================
juce::StringArray factoryPresetNameList()
{
    // Names come out in table order, so the name at index i belongs to id i + 1. Selection does
    // not depend on that: loadFactoryPreset goes back from the name to the id, which makes the
    // name the key of a preset and requires it to be unique over all banks, not just within its
    // own.
    juce::StringArray names;
    for (const auto& p : factoryPresetTable())
        names.add (p.name);
    return names;
}

// Compares each row's bank number, so the rows of a bank need not be adjacent and keep their table
// order in the result. Bank 1 gives its three "Halvorn" names. A number that no row uses, such as
// -1 or 7, gives an empty list rather than an error.
juce::StringArray factoryPresetNamesOfBank (int bank)
{
    juce::StringArray names;
    for (const auto& p : factoryPresetTable())
        if (p.bank == bank)
            names.add (p.name);
    return names;
}

// Goes from a name to the 1-based id with a linear search. The comparison is exact and
// case-sensitive, so "Djenty" gives 4 and "djenty" gives 0. If two rows shared a name, the first
// would be found each time and the second could not be loaded by name.
int factoryPresetId (const juce::String& name)
{
    const auto& table = factoryPresetTable();
    // The index starts at 0 and the ids at 1, which leaves 0 free to mean that nothing was found.
    for (size_t i = 0; i < table.size(); ++i)
        if (name == table[i].name)
            return (int) i + 1;
    // An unknown name needs no separate check by the caller: factoryPresetBlob() rejects ids below
    // 1 and returns nullptr, and loadFactoryPreset then returns before it touches the current
    // state.
    return 0;
}

// Gives the name under which a preset's blob is embedded. factoryPresetBlob() compares it with the
// original file names of the embedded resources, so prefix, padding and extension have to match
// them to the letter; with any difference the preset is not found and loading it does nothing. The
// id is not checked here, so 0 would give "preset_00.bin"; factoryPresetBlob() tests the range
// first.
juce::String factoryPresetFileName (int id)
{
    // The padding sets a minimum width and cuts nothing off: 7 becomes "preset_07.bin", 43 becomes
    // "preset_43.bin", and an id of 100 would become "preset_100.bin".
    return "preset_" + juce::String (id).paddedLeft ('0', 2) + ".bin";
}
}
