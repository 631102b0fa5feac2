/*
 * Builds the editor's pages: pedals, amplifier, cabinets with two IR slots, and effects. A page's
 * constructor sets up its controls and then calls constructSection; attachments tie those controls
 * to the parameter tree, while click handlers and refreshFromParameters bring visibility, enabled
 * state and lamps in line with it. Layout methods turn fractions of floatX, floatY, floatWidth and
 * floatHeight into bounds, so the pages scale with the window. A page with sub-panels passes
 * refreshes and MIDI menu pinning down to them. The tube glow and the gain reduction columns
 * advance one step per outside call and keep their last value in between.
 */
#include "products/corvald/editor/PelmarkSections.h"

#include "products/corvald/editor/PelmarkImages.h"
#include "products/corvald/processor/PelmarkParameters.h"

#include <cmath>

namespace pelmark
{
namespace
{
std::unique_ptr<PelmarkKnobStripComponent> makePedalKnob (PelmarkPedalSubSection::KnobKind kind, const juce::String& name)
{
    using Kind = PelmarkPedalSubSection::KnobKind;
    // The toneControl case breaks out to the return after the switch, so the function returns a
    // knob on every path, even for an enum value that has no case of its own.
    switch (kind)
    {
        case Kind::overdrive:   return std::make_unique<PelmarkOverdriveSliderComponent> (name);
        case Kind::toneShaper:  return std::make_unique<PelmarkToneShaperSliderComponent> (name);
        case Kind::toneControl: break;
    }
    return std::make_unique<PelmarkTCSliderComponent> (name);
}

/** A square control of side `size` centred on (cx, cy). */
void placeSquare (NimbralComponent& c, float cx, float cy, float size, float scale)
{
    // The centre becomes a top left corner: centre (100, 80) with a size of 30 gives x 85 and y
    // 65.
    c.setControlBounds (cx - size / 2.0f, cy - size / 2.0f, size, size, scale);
}
}

//==============================================================================
PelmarkPedalSubSection::PelmarkPedalSubSection (juce::AudioProcessorValueTreeState& tree, const juce::String& name,
                                                const juce::String& imageName, const juce::String& switchName,
                                                const juce::String& onID, KnobKind kind, std::vector<Knob> spots,
                                                juce::Point<float> led)
    : PelmarkEditorSection (tree, name, true), footSwitch (switchName), onParameterID (onID),
      knobSpots (std::move (spots)), ledCentre (led)
{
    // The knobs are made in the order of knobSpots, and createAttachments and layoutComponents
    // pair the two lists by index, so neither list may be reordered alone. They are built ahead of
    // constructSection because the set-up methods walk them.
    for (const auto& spot : knobSpots)
        knobs.push_back (makePedalKnob (kind, spot.name));

    constructSection();
    backgroundImage.setName (imageName);
}

PelmarkPedalSubSection::~PelmarkPedalSubSection() = default;

void PelmarkPedalSubSection::createAttachments()
{
    attachButton (switchAttachment, footSwitch, onParameterID);

    // The slots get their final number before the first is filled, so the vector does not grow and
    // move them while the loop passes out references.
    knobAttachments.resize (knobs.size());
    for (size_t i = 0; i < knobs.size(); ++i)
        attachSlider (knobAttachments[i], *knobs[i], knobSpots[i].parameterID);
}

void PelmarkPedalSubSection::setCallbacks()
{
    // JUCE tells a button's listeners about a click before it calls onClick, so a parameter
    // attachment has stored the new state by the time the lamp is read from the parameter.
    footSwitch.button.onClick = [this] { refreshFromParameters(); };
}

void PelmarkPedalSubSection::addComponents()
{
    addAllVisible (*this, { &led, &footSwitch });
    for (auto& knob : knobs)
        addAndMakeVisible (*knob);
}

void PelmarkPedalSubSection::refreshFromParameters()
{
    // The lamp is read from the parameter and not from the foot switch, so a change that came from
    // somewhere other than a click shows correctly too.
    led.lit = isOn (onParameterID);
    led.repaint();
}

void PelmarkPedalSubSection::setMidiMenusPinned (bool pinned)
{
    footSwitch.setMidiMenuPinned (pinned);
    for (auto& knob : knobs)
        knob->setMidiMenuPinned (pinned);
}

void PelmarkPedalSubSection::layoutComponents()
{
    const auto x0 = floatX, y0 = floatY, W = floatWidth, H = floatHeight;
    const auto s = controlScale();

    led.setFloatCentre (x0 + ledCentre.x * W, y0 + ledCentre.y * H, 0.095f * H, 0.095f * H);

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        // Positions are fractions of the width and the height, but the size is a fraction of the
        // height alone, which keeps the control square whatever the panel's proportions. A size of
        // 0.155 on a panel 400 high gives a side of 62.
        const auto& spot = knobSpots[i];
        placeSquare (*knobs[i], x0 + spot.centreX * W, y0 + spot.centreY * H, spot.size * H, s);
    }

    placeSquare (footSwitch, x0 + 0.505f * W, y0 + 0.747f * H, 0.185f * H, s);
}

// A knob entry holds the name, the parameter ID, the centre as fractions of width and height, and
// the side as a fraction of the height. The last pair is the lamp's centre in the same fractions.
Pelmark808SubSection::Pelmark808SubSection (juce::AudioProcessorValueTreeState& tree)
    : PelmarkPedalSubSection (tree, "808", "stomp_808", "OVERDRIVE_ON", ids::overdriveOn, KnobKind::overdrive,
                              { { "OVERDRIVE_LEVEL", ids::overdriveLevel, 0.31f, 0.21f, 0.155f },
                                { "OVERDRIVE_DRIVE", ids::overdriveDrive, 0.695f, 0.21f, 0.155f },
                                { "OVERDRIVE_TONE", ids::overdriveTone, 0.5f, 0.383f, 0.155f } },
                              { 0.5f, 0.115f })
{
}

PelmarkToneShaperSubSection::PelmarkToneShaperSubSection (juce::AudioProcessorValueTreeState& tree)
    : PelmarkPedalSubSection (tree, "TONESHAPER", "stomp_tone_shaper", "TONE_SHAPER_ON", ids::transientShaperOn,
                              KnobKind::toneShaper,
                              { { "TONE_SHAPER_AMOUNT", ids::transientShaperAmount, 0.505f, 0.323f, 0.285f } },
                              { 0.505f, 0.115f })
{
}

PelmarkTCSubSection::PelmarkTCSubSection (juce::AudioProcessorValueTreeState& tree)
    : PelmarkPedalSubSection (tree, "TC", "stomp_tc", "TC_ON", ids::tcOn, KnobKind::toneControl,
                              { { "TC_VOLUME", ids::tcVolume, 0.29f, 0.545f, 0.158f },
                                { "TC_BASS", ids::tcBass, 0.29f, 0.35f, 0.158f },
                                { "TC_TREBLE", ids::tcTreble, 0.29f, 0.158f, 0.158f } },
                              { 0.74f, 0.715f })
{
}

PelmarkStompSection::PelmarkStompSection (juce::AudioProcessorValueTreeState& tree)
    : PelmarkEditorSection (tree, "S T O M P", false), overdrive (tree), toneShaper (tree), toneControl (tree)
{
    constructSection();
}

PelmarkStompSection::~PelmarkStompSection() = default;

void PelmarkStompSection::addComponents()
{
    addAllVisible (*this, { &overdrive, &toneShaper, &toneControl });
}

void PelmarkStompSection::setMidiMenusPinned (bool pinned)
{
    // The three pedals are different classes and a braced list needs one element type, hence the
    // casts to their common base.
    for (auto* pedal : { static_cast<PelmarkPedalSubSection*> (&overdrive), static_cast<PelmarkPedalSubSection*> (&toneShaper),
                         static_cast<PelmarkPedalSubSection*> (&toneControl) })
        pedal->setMidiMenusPinned (pinned);
}

void PelmarkStompSection::refreshFromParameters()
{
    overdrive.refreshFromParameters();
    toneShaper.refreshFromParameters();
    toneControl.refreshFromParameters();
}

void PelmarkStompSection::layoutComponents()
{
    const auto x0 = floatX, y0 = floatY, W = floatWidth, H = floatHeight;
    // The 0.32 is half of the 0.64 height, so the pedals are centred at 0.508 of the section.
    // Their centres lie 0.185 W apart and they are 0.184 W wide: at W = 1000 the first spans 223
    // to 407 and the second starts at 408. A wider pedal would overlap its neighbour.
    const auto width = 0.184f * W, height = 0.64f * H, top = y0 + 0.508f * H - 0.32f * H;

    overdrive.setFloatBounds (x0 + 0.315f * W - width / 2.0f, top, width, height);
    toneShaper.setFloatBounds (x0 + 0.5f * W - width / 2.0f, top, width, height);
    toneControl.setFloatBounds (x0 + 0.685f * W - width / 2.0f, top, width, height);
}

//==============================================================================
TubesImageComponent::TubesImageComponent()
{
    setInterceptsMouseClicks (false, false);
}

void TubesImageComponent::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> area (floatX, floatY, floatWidth, floatHeight);

    if (solidFill)
    {
        g.setColour (juce::Colour (0xFF000000));
        g.fillRect (area);
    }
    else
    {
        // The picture is fetched at the first paint and then kept. If the provider returns an
        // invalid image, nothing is drawn and the next paint asks again.
        if (! image.isValid() && provideImage != nullptr)
            image = provideImage();
        if (image.isValid())
            g.drawImage (image, area, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    }
}

PelmarkAnimatedAmp::PelmarkAnimatedAmp()
{
    // Neither the amplifier picture nor its children take the mouse, so clicks pass through to
    // what lies behind.
    setInterceptsMouseClicks (false, false);

    tubesBackground.solidFill = true;

    // The glow is the strip's last frame: 60 frames stacked top to bottom.
    tubesGlow.provideImage = []
    {
        const auto strip = getImage ("tube_animation_900");
        if (! strip.isValid())
            return juce::Image();
        // The clip is measured up from the bottom edge: a strip 12000 high has frames of 200, and
        // the last one starts at 11800. Changing the number of frames in the picture means
        // changing the 60 as well.
        const auto frameHeight = strip.getHeight() / 60;
        return strip.getClippedImage ({ 0, strip.getHeight() - frameHeight, strip.getWidth(), frameHeight });
    };
    ampPicture.provideImage = [] { return getImage ("amp_empty_1800"); };

    addAllVisible (*this, { &tubesBackground, &tubesGlow, &ampPicture });
    updateTubeAlpha();
}

PelmarkAnimatedAmp::~PelmarkAnimatedAmp() = default;

float PelmarkAnimatedAmp::tubeAlphaFor (float glowAmount, float levelAmount)
{
    auto b = -60.0f;
    // The logarithm of zero is minus infinity, so a level of zero or less skips it and keeps the
    // -60 dB set above.
    if (levelAmount > 0.0f)
    {
        const auto decibels = juce::jmax (-100.0f, 20.0f * std::log10 (levelAmount));
        b = decibels < -60.0f ? -60.0f : juce::jmin (decibels, 0.0f);
    }
    return juce::jmax (0.4f * glowAmount, juce::jmin (1.0f, glowAmount * (b + 60.0f) / 60.0f));
}

void PelmarkAnimatedAmp::updateTubeAlpha()
{
    // glow and level are plain fields that do not touch the picture themselves, so code that
    // changes either one has to call this afterwards.
    tubesGlow.setAlpha (tubeAlphaFor (glow, level));
}

void PelmarkAnimatedAmp::resized()
{
    const auto x0 = floatX, y0 = floatY, W = floatWidth, H = floatHeight;
    // The black fill and the glow share one rectangle, so lowering the glow's opacity darkens the
    // tubes towards black. Move the two together.
    tubesBackground.setFloatBounds (x0 + 0.09f * W, y0 + 0.288f * H, 0.82f * W, 0.315f * H);
    tubesGlow.setFloatBounds (x0 + 0.09f * W, y0 + 0.288f * H, 0.82f * W, 0.315f * H);
    ampPicture.setFloatBounds (x0, y0, W, H);
}

//==============================================================================
PelmarkAmpSection::PelmarkAmpSection (juce::AudioProcessorValueTreeState& tree)
    : PelmarkEditorSection (tree, "A M P", false)
{
    constructSection();
}

PelmarkAmpSection::~PelmarkAmpSection() = default;

std::vector<NimbralComponent*> PelmarkAmpSection::wrappers()
{
    // Both high gain switches are in the list although one of them is hidden, so that the hidden
    // one already has the right menu state when the channel changes.
    return { &power, &diodeTube, &channel, &master, &volume, &lead, &leadBright, &clean, &cleanBright,
             &bass, &mid, &treble, &midSwitch, &leadHighGain, &cleanHighGain };
}

void PelmarkAmpSection::createAttachments()
{
    // The loops below run to the size of the attachment arrays and not of these tables, so a table
    // must have at least as many rows as its array has slots. A control added here needs a larger
    // array too, or it stays unattached.
    const std::pair<NimbralToggleButtonComponent*, const char*> switches[] = {
        { &power, ids::power }, { &diodeTube, ids::diodeTube }, { &channel, ids::channel }, { &leadBright, ids::leadBright },
        { &cleanBright, ids::cleanBright }, { &midSwitch, ids::tonestackMidSwitch }, { &leadHighGain, ids::leadHighGain },
        { &cleanHighGain, ids::cleanHighGain }
    };
    for (size_t i = 0; i < buttonAttachments.size(); ++i)
        attachButton (buttonAttachments[i], *switches[i].first, switches[i].second);

    const std::pair<NimbralSliderComponent*, const char*> knobs[] = {
        { &master, ids::master }, { &volume, ids::volume }, { &lead, ids::leadGain }, { &clean, ids::cleanGain },
        { &bass, ids::tonestackBass }, { &mid, ids::tonestackMid }, { &treble, ids::tonestackTreble }
    };
    for (size_t i = 0; i < sliderAttachments.size(); ++i)
        attachSlider (sliderAttachments[i], *knobs[i].first, knobs[i].second);
}

void PelmarkAmpSection::setCallbacks()
{
    // The channel decides which controls are lit and which high gain switch shows, so a click on
    // it refreshes the whole section.
    channel.button.onClick = [this] { refreshFromParameters(); };
}

void PelmarkAmpSection::addComponents()
{
    addAllVisible (*this, { &animatedAmp, &power, &diodeTube, &channel, &master, &volume, &lead, &leadBright, &clean,
                            &cleanBright, &bass, &mid, &treble, &midSwitch });
}

void PelmarkAmpSection::initialiseState()
{
    // These two switches share one place in the layout. They are both added here, and
    // refreshFromParameters then hides the one that belongs to the other channel.
    addAllVisible (*this, { &leadHighGain, &cleanHighGain });
}

void PelmarkAmpSection::refreshFromParameters()
{
    const auto leadChannel = isOn (ids::channel);
    leadHighGain.setVisible (leadChannel);
    cleanHighGain.setVisible (! leadChannel);

    // The lit flags mark the controls of the active channel. The volume knob goes with the lead
    // channel, while the master and the tone controls are left alone. The flags are plain fields,
    // so the loop below repaints their owners.
    volume.knob.lit = leadChannel;
    lead.knob.lit = leadChannel;
    leadBright.button.lit = leadChannel;
    clean.knob.lit = ! leadChannel;
    cleanBright.button.lit = ! leadChannel;

    for (auto* c : std::initializer_list<juce::Component*> { &volume.knob, &lead.knob, &leadBright.button, &clean.knob, &cleanBright.button })
        c->repaint();
}

void PelmarkAmpSection::setMidiMenusPinned (bool pinned)
{
    for (auto* w : wrappers())
        w->setMidiMenuPinned (pinned);
}

void PelmarkAmpSection::setTubeLevel (float x)
{
    auto& level = animatedAmp.level;
    if (x == level)
        return;

    // A louder level is taken at once, a quieter one divides the held level by eight per call,
    // whatever the new value is. Followed by silence, 0.8 goes to 0.1, 0.0125, 0.0016, 0.0002 and
    // 0.00002, where the 0.0001 limit ends the fall and saves further repaints.
    if (x > level)
        level = x;
    else if (level <= 0.0001f)
        return;
    else
        level *= 0.125f;

    animatedAmp.updateTubeAlpha();
}

// One tick of the tube animation. While powered, the glow climbs by 0.05 per call, so a cold
// amplifier takes about 20 calls to warm up, and takenLevel drives the brightness. While off,
// takenLevel is ignored and both glow and level die away. The speed therefore depends on how often
// the caller ticks.
void PelmarkAmpSection::stepAnimation (bool powered, float takenLevel)
{
    auto& amp = animatedAmp;

    if (powered)
    {
        if (amp.glow < 1.0f)
        {
            amp.glow += 0.05f;
            amp.updateTubeAlpha();
        }
        setTubeLevel (takenLevel);
        return;
    }

    // A glow of 0.0001 or less counts as dark, so a tiny rounding remainder does not trigger
    // another step.
    if (amp.glow > 0.0001f)
    {
        amp.glow -= 0.05f;
        amp.updateTubeAlpha();
    }

    // The held level fades by the same factor of eight as in setTubeLevel, so switching off in the
    // middle of a note does not cut the brightness in one jump. The early returns skip the opacity
    // update once the level has settled.
    if (amp.level == 0.0f)
        return;

    if (amp.level < 0.0f)
        amp.level = 0.0f;
    else if (amp.level <= 0.0001f)
        return;
    else
        amp.level *= 0.125f;

    amp.updateTubeAlpha();
}

void PelmarkAmpSection::layoutComponents()
{
    const auto x0 = floatX, y0 = floatY, W = floatWidth, H = floatHeight;
    const auto s = controlScale();

    animatedAmp.setFloatCentre (x0 + 0.5f * W, y0 + 0.5f * H, 0.946f * W, 0.936f * H);

    const auto d = 0.0575f * H;
    // Despite its name, `top` is the vertical centre of the switch as a fraction of H, because
    // half of d is taken off it. At H = 600, d is 34.5 and the box is 31.05 wide and 34.5 high.
    const auto smallSwitch = [&] (NimbralComponent& c, float centreX, float top)
    {
        c.setControlBounds (x0 + centreX * W - 0.45f * d, y0 + top * H - 0.5f * d, 0.9f * d, d, s);
    };
    smallSwitch (leadBright, 0.668f, 0.714f);
    smallSwitch (cleanBright, 0.729f, 0.714f);
    smallSwitch (midSwitch, 0.559f, 0.714f);
    smallSwitch (channel, 0.36f, 0.668f);
    // Both high gain switches get the same bounds, so the exchange on a channel change looks like
    // one switch.
    smallSwitch (leadHighGain, 0.81f, 0.675f);
    smallSwitch (cleanHighGain, 0.81f, 0.675f);

    const auto k = 0.095f * H;
    // The numbers are left edges as fractions of W, not centres. The knobs share one top and one
    // side, k.
    const std::pair<NimbralComponent*, float> knobs[] = { { &master, 0.4f }, { &treble, 0.461f }, { &mid, 0.51f }, { &bass, 0.559f },
                                                          { &volume, 0.62f }, { &lead, 0.667f }, { &clean, 0.728f } };
    for (const auto& [knob, left] : knobs)
        knob->setControlBounds (x0 + left * W, y0 + 0.613f * H, k, k, s);

    const auto switchWidth = 0.09f * H, switchHeight = 0.1f * H, switchTop = y0 + 0.668f * H - 0.05f * H;
    power.setControlBounds (x0 + 0.153f * W - switchWidth / 2.0f, switchTop, switchWidth, switchHeight, s);
    diodeTube.setControlBounds (x0 + 0.198f * W - switchWidth / 2.0f, switchTop, switchWidth, switchHeight, s);
}

//==============================================================================
PelmarkIRPadIndicator::PelmarkIRPadIndicator (bool second)
    : secondSlot (second)
{
    setInterceptsMouseClicks (false, false);
}

void PelmarkIRPadIndicator::paint (juce::Graphics& g)
{
    // The marker's box is twice its nominal size, so that the ring (up to 1.2 of the nominal
    // size across at the largest distance) is never cut off.
    const auto W = (float) getWidth() / 2.0f;
    const auto centre = getLocalBounds().toFloat().getCentre();

    // isEnabled is false when a parent is disabled as well, so disabling the pad is enough to grey
    // its marker.
    g.setColour (juce::Colour (isEnabled() ? 0xFFD3D3D3 : 0xFF555555));
    const auto dot = 0.225f * W;
    g.fillEllipse (juce::Rectangle<float> (2.0f * dot, 2.0f * dot).withCentre (centre));
    // The ring shows the distance: its radius grows from 0.3 W at z = 0 to 0.6 W at z = 1. Even
    // the smallest ring, with its stroke of 0.05 W, stays clear of the dot's radius of 0.225 W.
    const auto r = 0.3f * W * (1.0f + z);
    g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre), 0.05f * W);
}

PelmarkIRPad::PelmarkIRPad (bool mirror)
    : mirrored (mirror), marker (mirror)
{
    addAndMakeVisible (marker);
}

PelmarkIRPad::~PelmarkIRPad() = default;

// Ties the pad to its two parameters. It keeps plain pointers, so the parameters must outlive the
// pad.
void PelmarkIRPad::attach (juce::RangedAudioParameter& xParam, juce::RangedAudioParameter& zParam)
{
    xParameter = &xParam;
    zParameter = &zParam;
    // The callbacks ignore the value they are given, which is in the parameter's own range;
    // refresh reads the normalised values that the drawing needs.
    xAttachment = std::make_unique<juce::ParameterAttachment> (xParam, [this] (float) { refresh(); });
    zAttachment = std::make_unique<juce::ParameterAttachment> (zParam, [this] (float) { refresh(); });
    // A new ParameterAttachment does not report the present value by itself, so the marker is set
    // once here.
    refresh();
}

void PelmarkIRPad::refresh()
{
    if (xParameter != nullptr)
        x = xParameter->getValue();
    if (zParameter != nullptr)
        z = zParameter->getValue();

    placeMarker();
    marker.z = z;
    marker.repaint();
}

void PelmarkIRPad::placeMarker()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // q is the marker's nominal size. Its centre travels from q/2 to W/2 - q/2, which is one half
    // of the pad, and the mirrored pad uses the other half. With W = H = 200, q is 30: x = 0 puts
    // the centre at 15 and x = 1 at 85, or at 185 and 115 when mirrored. The height stays at the
    // middle because z is shown by the ring.
    const auto q = 0.15f * H;
    const auto e = (0.5f * W - q) * x + q / 2.0f;
    const auto left = mirrored ? W - e - q / 2.0f : e - q / 2.0f;
    const auto centre = juce::Point<float> (left + q / 2.0f, H / 2.0f);
    marker.setBounds (juce::Rectangle<float> (2.0f * q, 2.0f * q).withCentre (centre).getSmallestIntegerContainer());
}

void PelmarkIRPad::resized()
{
    placeMarker();
}

// Turns a pointer position into normalised x and z. x grows from the outer edge to the middle, z
// from the middle down to the bottom edge. On a 200 by 200 pad, (50, 150) gives 0.5 and 0.5, and a
// mirrored pad gives the same for (150, 150). Points in the upper half give z = 0, points past the
// middle give x = 1, and a drag outside the pad is clamped.
juce::Point<float> PelmarkIRPad::valuesAt (juce::Point<float> p, int width, int height, bool mirror)
{
    // The minimum of 1 avoids a division by zero before the pad has a size.
    const auto w = (float) juce::jmax (1, width), h = (float) juce::jmax (1, height);
    const auto px = mirror ? w - p.x : p.x;
    return { juce::jlimit (0.0f, 1.0f, px / (w / 2.0f)), juce::jlimit (0.0f, 1.0f, (p.y - h / 2.0f) / (h / 2.0f)) };
}

void PelmarkIRPad::mouseDown (const juce::MouseEvent&)
{
    // The whole drag is one gesture on both parameters, so the host sees one continuous edit.
    // Pressing alone changes no value; that starts with mouseDrag.
    if (xAttachment != nullptr && zAttachment != nullptr)
    {
        xAttachment->beginGesture();
        zAttachment->beginGesture();
        gestureOpen = true;
    }
}

void PelmarkIRPad::mouseUp (const juce::MouseEvent&)
{
    // gestureOpen makes sure that an end is sent only for a begin that was sent, as hosts expect
    // the two in pairs.
    if (gestureOpen)
    {
        xAttachment->endGesture();
        zAttachment->endGesture();
        gestureOpen = false;
    }
}

void PelmarkIRPad::setParameter (juce::RangedAudioParameter* parameter, float normalised)
{
    // A parameter other than xParameter is taken to be the z one. Before attach has run the
    // pointers are null and the call does nothing.
    auto* attachment = parameter == xParameter ? xAttachment.get() : zAttachment.get();
    if (parameter == nullptr || attachment == nullptr)
        return;

    // ParameterAttachment expects a value in the parameter's own range, so the normalised one is
    // converted first. During a drag it joins the open gesture; a wheel step outside a drag
    // becomes a complete gesture of its own.
    const auto value = parameter->convertFrom0to1 (normalised);
    if (gestureOpen)
        attachment->setValueAsPartOfGesture (value);
    else
        attachment->setValueAsCompleteGesture (value);
}

void PelmarkIRPad::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    const auto values = valuesAt (e.position, getWidth(), getHeight(), mirrored);
    setParameter (xParameter, values.x);
    setParameter (zParameter, values.y);
}

void PelmarkIRPad::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! wheelEnabled || ! isEnabled())
        return;

    // The wheel changes the distance alone. Scrolling up lowers it: from z = 0.5, a deltaY of 0.2
    // gives 0.4.
    setParameter (zParameter, juce::jlimit (0.0f, 1.0f, z - 0.5f * wheel.deltaY));
}

//==============================================================================
InvisibleTextButton::InvisibleTextButton (const juce::String& name)
    : NimbralMinimalButton (name)
{
}

void InvisibleTextButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto x0 = floatX, y0 = floatY, W = floatWidth, H = floatHeight;
    const auto f = 0.09f * H, g10 = 0.1f * W;

    // The box runs from half a line and a margin above the first text line to the same below the
    // last; 0.26 is the distance between their centres, 0.7 - 0.44. With W = 100 and H = 200 it
    // spans 64 to 164. Moving the lines means changing 0.44 and 0.26 as well.
    const juce::Rectangle<float> box (x0, y0 + 0.44f * H - f / 2.0f - 1.5f * g10, W, 0.26f * H + f + 3.0f * g10);
    g.setColour (juce::Colour (0xFF1E1E1E).withAlpha ((juce::uint8) 102));
    g.fillRect (box);
    g.setColour (juce::Colour (0xFF1E1E1E).withAlpha ((juce::uint8) 178));
    g.drawRect (box, 1.0f);

    g.setColour (juce::Colour (0xFFFFFFFF));
    g.setFont ((*ownFonts)[blackKerned04].withHeight (f));
    const std::pair<const char*, float> lines[] = { { "STOCK", 0.44f }, { "CAB", 0.57f }, { "OFF", 0.7f } };
    for (const auto& [text, at] : lines)
        g.drawText (text, juce::Rectangle<int> ((int) (x0 + g10), (int) (y0 + at * H - f / 2.0f), (int) (W - 2.0f * g10), (int) f),
                    juce::Justification::centred, false);
}

//==============================================================================
PelmarkSingleCabSubSection::PelmarkSingleCabSubSection (juce::AudioProcessorValueTreeState& tree, const juce::String& name,
                                                        bool second, int groupBase)
    : PelmarkEditorSection (tree, name, false),
      secondSlot (second), radioGroupBase (groupBase),
      loadButton ("load_ir", second),
      onOffButton ("IR_ON", juce::String ("IR ON"), juce::String ("IR OFF"), second),
      speakers2x12 ("SPEAKER", second, { "CRM65", "OLD30", "SPK3" }, 3),
      speakers4x12 ("SPEAKER", second, { "BIG12L", "RIP55", "OLD30", "SPK3" }, 4),
      mics ("MIC", second, { "Dynamic", "SDC", "Ribbon", "LDC" }, 4),
      customButton ("CUSTOM", second, true, false),
      pad (second)
{
    loadButton.setIcon (createDrawing ("folder_icon"));
    constructSection();
}

PelmarkSingleCabSubSection::~PelmarkSingleCabSubSection() = default;

void PelmarkSingleCabSubSection::createAttachments()
{
    attachButton (customAttachment, customButton, slotID (ids::cab1ExternalIR, ids::cab2ExternalIR));
    attachButton (onOffAttachment, onOffButton, slotID (ids::cab1On, ids::cab2On));
    // The fader and the pad's z axis are attached to the same parameter, so moving one moves the
    // other.
    attachSlider (distanceAttachment, distanceFader, slotID (ids::cab1Z, ids::cab2Z));

    // getParameter returns null for an unknown ID. The pad then stays unattached and its mouse
    // handlers do nothing.
    auto* xParameter = parameters.getParameter (slotID (ids::cab1X, ids::cab2X));
    auto* zParameter = parameters.getParameter (slotID (ids::cab1Z, ids::cab2Z));
    if (xParameter != nullptr && zParameter != nullptr)
        pad.attach (*xParameter, *zParameter);

    // The lists use base + 1, + 2 and + 3. PelmarkCabSection passes 370 and 375 as bases, which
    // gives 371 to 373 and 376 to 378, so no two groups share a number. A new base must keep that
    // distance.
    attachRadioGroup (speaker212Attachment, speakers2x12.itemButtons(), slotID (ids::cab1Speaker212, ids::cab2Speaker212),
                      radioGroupBase + 1);
    attachRadioGroup (speaker412Attachment, speakers4x12.itemButtons(), slotID (ids::cab1Speaker412, ids::cab2Speaker412),
                      radioGroupBase + 2);
    attachRadioGroup (micAttachment, mics.itemButtons(), slotID (ids::cab1Mic, ids::cab2Mic), radioGroupBase + 3);
}

void PelmarkSingleCabSubSection::setCallbacks()
{
    customButton.button.onClick = [this] { setStockControlsEnabled (! customButton.button.getToggleState()); };

    // The box stands for the custom button: a click on it switches the user response off.
    stockOffBox.onClick = [this]
    {
        // sendNotificationSync makes JUCE treat this as a click on the custom button, so its
        // listeners and its onClick run too, and the latter enables the stock controls again.
        auto& button = customButton.button;
        button.setToggleState (! button.getToggleState(), juce::sendNotificationSync);
    };
}

void PelmarkSingleCabSubSection::addComponents()
{
    addAllVisible (*this, { &speakerLabel, &micLabel, &distanceLabel, &customLabel, &pad, &distanceFader, &onOffButton,
                            &customButton, &loadButton, &speakers2x12, &speakers4x12, &mics });
    // Added without being shown, as it appears only while the stock controls are off.
    addChildComponent (stockOffBox);
}

void PelmarkSingleCabSubSection::updateCustomButtonName()
{
    customButton.button.setName (userIRName.isEmpty() ? juce::String ("CUSTOM") : userIRName);
    // Changing a component's name does not redraw it, so the repaint is asked for here.
    customButton.button.repaint();
}

// Reports the user IR of this slot. A name makes the custom button usable and labels it; an empty
// name removes the IR and brings the stock controls back. The fields are set before
// refreshFromParameters because it reads both of them.
void PelmarkSingleCabSubSection::setIRName (const juce::String& name, bool activate)
{
    if (name.isNotEmpty())
    {
        hasUserIR = true;
        userIRName = name;
        refreshFromParameters();
        // The refresh above followed the parameter; activate then shows the custom state
        // regardless of it. This changes the look of the controls and writes no parameter.
        if (activate)
            setStockControlsEnabled (false);
        return;
    }

    userIRName.clear();
    hasUserIR = false;
    refreshFromParameters();
}

void PelmarkSingleCabSubSection::setStockControlsEnabled (bool enabled)
{
    for (auto* c : std::initializer_list<juce::Component*> { &speakers2x12, &speakers4x12, &mics, &distanceFader, &pad })
        c->setEnabled (enabled);
    // The marker's colour depends on the enabled state, so the pad is drawn again with it.
    pad.repaint();

    const juce::Colour bright (0xFFFFFFFF), dim (0xFF969696);
    for (auto* label : { &speakerLabel, &micLabel, &distanceLabel })
        label->setColour (juce::Label::textColourId, enabled ? bright : dim);
    // The custom label is the opposite of the stock labels, so the bright text marks the source in
    // use.
    customLabel.setColour (juce::Label::textColourId, enabled ? dim : bright);

    // The box lies over the stock selectors and has to be in front to receive the click. The false
    // keeps it from taking the keyboard focus.
    stockOffBox.setVisible (! enabled);
    if (! enabled)
        stockOffBox.toFront (false);
}

void PelmarkSingleCabSubSection::refreshFromParameters()
{
    // The two speaker lists occupy the same place, so exactly one of them is visible, chosen by
    // the cabinet size.
    const auto fourSpeakers = isOn (ids::cab412);
    speakers2x12.setVisible (! fourSpeakers);
    speakers4x12.setVisible (fourSpeakers);

    if (hasUserIR)
    {
        updateCustomButtonName();
        customButton.button.setEnabled (true);
        setStockControlsEnabled (! isOn (slotID (ids::cab1ExternalIR, ids::cab2ExternalIR)));
    }
    else
    {
        // Without a user IR the stock controls stay usable even if the parameter asks for the
        // external one, and the custom button is greyed because it would have nothing to select.
        setStockControlsEnabled (true);
        customButton.button.setEnabled (false);
        updateCustomButtonName();
    }

    // The pad sits lower over the larger cabinet.
    layoutComponents();
}

void PelmarkSingleCabSubSection::setMidiMenusPinned (bool pinned)
{
    for (auto* w : std::initializer_list<NimbralComponent*> { &distanceFader, &customButton, &onOffButton })
        w->setMidiMenuPinned (pinned);
}

void PelmarkSingleCabSubSection::closeSelectors()
{
    for (auto* selector : { &speakers2x12, &speakers4x12, &mics })
        if (selector->isOpen)
            selector->close();
}

void PelmarkSingleCabSubSection::mouseUp (const juce::MouseEvent& e)
{
    // A click on the panel's free area closes a list left open, then the base class handles the
    // click as usual.
    closeSelectors();
    PelmarkEditorSection::mouseUp (e);
}

void PelmarkSingleCabSubSection::layoutComponents()
{
    const auto x0 = floatX, y0 = floatY, W = floatWidth, H = floatHeight;
    // refreshFromParameters calls this directly, possibly before the section has a size, so an
    // empty area is left alone.
    if (W <= 0.0f || H <= 0.0f)
        return;

    // b is the centre line of the selector column. The second slot mirrors the first: its column
    // is on the right and its pad on the left, so the two pads face each other around the middle
    // of the page. c is the row height and d the column width, 5.4 rows.
    const auto b = x0 + W * (secondSlot ? 0.792f : 0.207f);
    const auto c = 0.072f * H, d = 5.4f * c;
    const auto s = controlScale();

    speakers2x12.place (b, y0 + 0.205f * H, d, c);
    speakers4x12.place (b, y0 + 0.205f * H, d, c);
    mics.place (b, y0 + 0.358f * H, d, c);

    onOffButton.setControlBounds (b - 2.0f * c, y0 + 0.84f * H - c / 2.0f, 4.0f * c, c, s);

    // The custom button, the gap and the load button fill the column width d exactly. At H = 500,
    // d is 194.4, the gap f is 4.9, the load button g is 35 and 154.5 is left for h.
    const auto f = 0.025f * d, g = 0.18f * d, h = d - f - g;
    const auto m = secondSlot ? W - g - f - h : 0.0f;
    customButton.setControlBounds (m, y0 + 0.65f * H, h, c, s);
    loadButton.setFloatBounds (m + h + f, y0 + 0.65f * H - 0.075f * c, g, c);

    const auto t = 0.067f * H;
    distanceFader.setControlBounds (b - d / 2.0f, 0.45f * H - t / 2.0f, d, t, s);

    const auto v = 0.04f * H;
    const auto font = (*fonts)[mediumKerned01];
    speakerLabel.setFloatCentre (b, y0 + 0.14f * H, 5.0f * v, v, font);
    micLabel.setFloatCentre (b, y0 + 0.3f * H, 5.0f * v, v, font);
    distanceLabel.setFloatCentre (b, y0 + 0.505f * H, 5.0f * v, v, font);
    customLabel.setFloatCentre (b, y0 + 0.615f * H, 5.0f * v, v, font);

    stockOffBox.setFloatBounds (b - 0.525f * d, y0, 1.05f * d, 0.56f * H);

    const auto D = 0.38f * H;
    const auto padX = x0 + W * (secondSlot ? 0.215f : 0.785f);
    // The height depends on the cabinet parameter, so a change of it needs a new layout even when
    // the window keeps its size.
    const auto padY = y0 + H * (isOn (ids::cab412) ? 0.73f : 0.59f);
    pad.setBounds (nimbral::ui::enclosingPixelRectangle (padX - D / 2.0f, padY - D / 2.0f, D, D));
}

//==============================================================================
PelmarkCabSection::PelmarkCabSection (juce::AudioProcessorValueTreeState& tree)
    : PelmarkEditorSection (tree, "C A B", false),
      firstSlotPanel (tree, "IR_1", false, 370),
      secondSlotPanel (tree, "IR_2", true, 375)
{
    cabImage.imageA.setName ("cab_2x12");
    cabImage.imageB.setName ("cab_4x12");
    // Its state is the inverse of "cab-412", set by refreshFromParameters; a click only
    // asks for the change.
    twoByTwelveToggle.button.setClickingTogglesState (false);
    exportEqToggle.setClickingTogglesState (true);
    constructSection();
}

PelmarkCabSection::~PelmarkCabSection() = default;

void PelmarkCabSection::createAttachments()
{
    attachButton (largeCabAttachment, largeCabToggle, ids::cab412);
    attachSlider (mixAttachment, mixFader, ids::cabMix);
    attachSlider (airAttachment, airKnob, ids::cabAir);
}

void PelmarkCabSection::setCallbacks()
{
    twoByTwelveToggle.button.onClick = [this]
    {
        // This toggle has no attachment, so the handler writes the parameter itself inside a
        // gesture, which lets the host record the change. The value is normalised: 0 if the large
        // cabinet is on, 1 if it is off.
        if (auto* parameter = parameters.getParameter (ids::cab412))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (isOn (ids::cab412) ? 0.0f : 1.0f);
            parameter->endChangeGesture();
        }
        // The button did not flip itself on the click, so the refresh gives it its new state.
        refreshFromParameters();
    };

    largeCabToggle.button.onClick = [this] { refreshFromParameters(); };
    // Switching a slot on or off decides whether the mix fader is usable, so these clicks refresh
    // the whole section and not just their panel.
    firstSlotPanel.onOffButton.button.onClick = [this] { refreshFromParameters(); };
    secondSlotPanel.onOffButton.button.onClick = [this] { refreshFromParameters(); };
    firstSlotPanel.loadButton.onClick = [this] { onLoadIR1(); };
    secondSlotPanel.loadButton.onClick = [this] { onLoadIR2(); };
    exportButton.onClick = [this] { onExportIR(); };
}

void PelmarkCabSection::addComponents()
{
    addAllVisible (*this, { &cabImage, &firstSlotPanel, &secondSlotPanel, &twoByTwelveToggle, &largeCabToggle, &mixFader,
                            &exportLabel, &exportButton, &exportEqToggle, &airKnob });
    exportEqToggle.altFont = false;
    exportButton.setEnabled (false);
}

void PelmarkCabSection::refreshFromParameters()
{
    const auto fourSpeakers = isOn (ids::cab412);
    cabImage.showB = fourSpeakers;
    cabImage.repaint();

    firstSlotPanel.refreshFromParameters();
    secondSlotPanel.refreshFromParameters();

    // No notification here: a click message would run onClick, which flips the parameter and calls
    // this method again.
    twoByTwelveToggle.button.setToggleState (! fourSpeakers, juce::dontSendNotification);
    // The fader blends the two slots, so it has a use only while both are on.
    mixFader.setEnabled (isOn (ids::cab1On) && isOn (ids::cab2On));
}

void PelmarkCabSection::setMidiMenusPinned (bool pinned)
{
    firstSlotPanel.setMidiMenusPinned (pinned);
    secondSlotPanel.setMidiMenusPinned (pinned);
    for (auto* w : std::initializer_list<NimbralComponent*> { &twoByTwelveToggle, &largeCabToggle, &mixFader, &airKnob })
        w->setMidiMenuPinned (pinned);
}

void PelmarkCabSection::mouseUp (const juce::MouseEvent& e)
{
    // A click on the page's free area closes the lists of both slots; a click inside one panel
    // closes just that panel's own.
    firstSlotPanel.closeSelectors();
    secondSlotPanel.closeSelectors();
    PelmarkEditorSection::mouseUp (e);
}

void PelmarkCabSection::paintContent (juce::Graphics& g)
{
    // A plate under the "air" knob: its dark ring needs a lighter ground than the editor's.
    const auto r = 0.6f * 0.07f * floatHeight;
    // The centre and size repeat the knob's figures from layoutComponents and have to change with
    // them. The radius of 0.042 H reaches past the knob's half side of 0.035 H. At H = 600 the
    // plate is 50.4 across under a knob of 42, and sits 3.15 higher than the knob's centre.
    const juce::Point<float> centre (floatX + 0.893f * floatWidth, floatY + 0.75f * floatHeight - 0.075f * 0.07f * floatHeight);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF74777C), centre.x, centre.y - r, juce::Colour (0xFF4E5155), centre.x, centre.y + r, false));
    g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre));
}

void PelmarkCabSection::layoutComponents()
{
    const auto x0 = floatX, y0 = floatY, W = floatWidth, H = floatHeight;
    const auto c = x0 + 0.5f * W;
    const auto s = controlScale();

    // The panels meet at the centre line c, one ending and the other starting there, and 0.275 is
    // half of the 0.55 height.
    const auto panelWidth = 0.295f * W, panelHeight = 0.55f * H, panelTop = y0 + 0.5f * H - 0.275f * H;
    firstSlotPanel.setFloatBounds (c - panelWidth, panelTop, panelWidth, panelHeight);
    secondSlotPanel.setFloatBounds (c, panelTop, panelWidth, panelHeight);

    const auto toggleTop = y0 + 0.2f * H - 0.02f * H;
    // The toggles are centred 0.04 W to either side of c and are 0.14 H wide. At W = 1200 and H =
    // 600 they end 6 pixels short of the centre line; below W = 1.75 H they would overlap.
    largeCabToggle.setControlBounds (c - 0.04f * W - 0.07f * H, toggleTop, 0.14f * H, 0.04f * H, s);
    twoByTwelveToggle.setControlBounds (c + 0.04f * W - 0.07f * H, toggleTop, 0.14f * H, 0.04f * H, s);

    mixFader.setControlBounds (c - 0.125f * W, y0 + 0.81f * H - 0.0225f * H, 0.25f * W, 0.045f * H, s);
    cabImage.setFloatCentre (c, y0 + 0.5f * H, 0.64f * H, 0.64f * H);

    const auto x = x0 + 0.893f * W;
    exportLabel.setFloatCentre (x, 0.45f * H, 0.1f * H, 0.02f * H, (*fonts)[mediumKerned01]);
    exportButton.setFloatCentre (x, y0 + 0.5f * H, 0.225f * H, 0.05f * H);
    exportEqToggle.setFloatCentre (x, 0.55f * H, 0.15f * H, 0.03f * H);
    airKnob.setControlBounds (x - 0.035f * H, y0 + 0.75f * H - 0.035f * H, 0.07f * H, 0.07f * H, s);
}

//==============================================================================
PelmarkFXPanel::PelmarkFXPanel (juce::AudioProcessorValueTreeState& tree, const juce::String& name, const juce::String& imageName,
                                const juce::String& switchName, const juce::String& onID)
    : PelmarkEditorSection (tree, name, true), onSwitch (switchName), onParameterID (onID)
{
    // constructSection is left to the derived constructors, because a virtual call made while this
    // base is being built does not reach their overrides, nor do their controls exist yet.
    backgroundImage.setName (imageName);
}

PelmarkFXPanel::~PelmarkFXPanel() = default;

std::vector<NimbralComponent*> PelmarkFXPanel::controls()
{
    // Derived panels override this to list their own controls, and addComponents and
    // setMidiMenusPinned work from that list. An override has to include onSwitch, since it
    // replaces this list.
    return { &onSwitch };
}

void PelmarkFXPanel::setMidiMenusPinned (bool pinned)
{
    for (auto* c : controls())
        if (! c->midiMenuDisabled)
            c->setMidiMenuPinned (pinned);
}

void PelmarkFXPanel::addComponents()
{
    for (auto* c : controls())
        addAndMakeVisible (*c);
}

void PelmarkFXPanel::placeKnobs (std::initializer_list<Spot> spots)
{
    const auto s = controlScale();
    for (const auto& spot : spots)
        placeSquare (*spot.control, floatX + spot.centreX * floatWidth, floatY + spot.centreY * floatHeight, spot.size * floatHeight, s);
}

void PelmarkFXPanel::attachControls (SliderAttachments& slots,
                                     std::initializer_list<std::pair<NimbralSliderComponent*, const char*>> sliders)
{
    attachButton (onAttachment, onSwitch, onParameterID);
    // Clearing first drops attachments from an earlier call, then the slots get their full number
    // before references to them are handed out. They follow the order of the list.
    slots.clear();
    slots.resize (sliders.size());

    size_t i = 0;
    for (const auto& [slider, id] : sliders)
        attachSlider (slots[i++], *slider, id);
}

//==============================================================================
PelmarkEQSubSection::PelmarkEQSubSection (juce::AudioProcessorValueTreeState& tree)
    : PelmarkFXPanel (tree, "EQ", "fx_eq", "EQ_ON", ids::fxEqOn)
{
    const char* names[] = { "EQ_31", "EQ_63", "EQ_125", "EQ_250", "EQ_500", "EQ_1k", "EQ_2k", "EQ_4k", "EQ_8k", "EQ_16k" };
    for (size_t i = 0; i < faders.size(); ++i)
    {
        // Index 5 is the 1 kHz band, which gets the red fader among the white ones.
        if (i == 5)
            faders[i] = std::make_unique<PelmarkEQRedFaderComponent> (names[i]);
        else
            faders[i] = std::make_unique<PelmarkEQWhiteFaderComponent> (names[i]);
        // Faders with an odd index open their menu on the left and the others on the right, so the
        // menus of neighbouring rows stay apart.
        faders[i]->menuOnLeft = (i % 2) == 1;
    }
    // The faders are created first because controls, createAttachments and layoutComponents use
    // their pointers without a check.
    constructSection();
}

PelmarkEQSubSection::~PelmarkEQSubSection() = default;

std::vector<NimbralComponent*> PelmarkEQSubSection::controls()
{
    std::vector<NimbralComponent*> all { &onSwitch, &highPass, &lowPass };
    for (auto& f : faders)
        all.push_back (f.get());
    return all;
}

void PelmarkEQSubSection::createAttachments()
{
    attachControls (sliderAttachments, { { &highPass, ids::fxEqHp }, { &lowPass, ids::fxEqLp } });

    for (size_t i = 0; i < faders.size(); ++i)
    {
        // The bands are appended behind the two filters, so slots 0 and 1 are the filters and 2 to
        // 11 the bands. The parameter IDs must be in the faders' order, lowest frequency first.
        sliderAttachments.emplace_back();
        attachSlider (sliderAttachments.back(), *faders[i], eqBandParameterIDs[i]);
    }
}

void PelmarkEQSubSection::layoutComponents()
{
    const auto x0 = floatX, y0 = floatY, W = floatWidth, H = floatHeight;
    const auto s = controlScale();

    placeKnobs ({ { &onSwitch, 0.5f, 0.825f, 0.091f }, { &highPass, 0.21f, 0.832f, 0.105f }, { &lowPass, 0.795f, 0.832f, 0.105f } });

    // Row 0 is the top one and takes fader 9, so 16 kHz is at the top and 31 Hz at the bottom.
    // Nine gaps share 0.57 H: at H = 600 the rows are 38 apart, with centres from 90.6 to 432.6,
    // and a fader is 33 high.
    for (int i = 0; i < 10; ++i)
        faders[(size_t) (9 - i)]->setControlBounds (x0 + 0.18f * W, y0 + 0.151f * H + (0.57f * H / 9.0f) * (float) i - 0.0275f * H,
                                                    0.64f * W, 0.055f * H, s);
}

//==============================================================================
PelmarkLimiterSubSection::PelmarkLimiterSubSection (juce::AudioProcessorValueTreeState& tree)
    : PelmarkFXPanel (tree, "LIMITER", "fx_limiter", "LIMITER_ON", ids::fxLimiterOn)
{
    constructSection();
}

PelmarkLimiterSubSection::~PelmarkLimiterSubSection() = default;

std::vector<NimbralComponent*> PelmarkLimiterSubSection::controls()
{
    return { &onSwitch, &input, &ceiling, &lowEnd };
}

void PelmarkLimiterSubSection::createAttachments()
{
    attachControls (sliderAttachments,
                    { { &input, ids::fxLimiterInput }, { &ceiling, ids::fxLimiterCeiling }, { &lowEnd, ids::fxLimiterLowEnd } });
}

void PelmarkLimiterSubSection::addComponents()
{
    // The columns are displays without a MIDI menu, so they are added here and stay out of
    // controls.
    PelmarkFXPanel::addComponents();
    addAllVisible (*this, { &shortColumn, &longColumn });
}

void PelmarkLimiterSubSection::showGainReduction (float limiterReduction, float bandReduction)
{
    // A larger reduction shows at once; otherwise the held value drops by a fixed step per call,
    // and from below 1 straight to 0. With no new reduction, 12 falls to 8, 4 and 0 for the
    // limiter and to 6 and 0 for the band, whose step is larger. The pace of the fall follows the
    // caller's rate.
    heldLimiter = limiterReduction > heldLimiter ? limiterReduction : (heldLimiter < 1.0f ? 0.0f : heldLimiter - 4.0f);
    heldBand = bandReduction > heldBand ? bandReduction : (heldBand < 1.0f ? 0.0f : heldBand - 6.0f);

    longColumn.setGainReduction (heldLimiter);
    shortColumn.setGainReduction (heldBand);
}

void PelmarkLimiterSubSection::layoutComponents()
{
    const auto x0 = floatX, y0 = floatY, W = floatWidth, H = floatHeight;

    placeKnobs ({ { &onSwitch, 0.5f, 0.825f, 0.091f }, { &input, 0.305f, 0.287f, 0.165f }, { &ceiling, 0.705f, 0.287f, 0.165f },
                  { &lowEnd, 0.305f, 0.492f, 0.165f } });

    shortColumn.setFloatBounds (x0 + 0.305f * W - 0.094f * W, y0 + 0.616f * H, 0.188f * W, 0.114f * H);
    longColumn.setFloatBounds (x0 + 0.698f * W - 0.094f * W, y0 + 0.389f * H, 0.188f * W, 0.342f * H);
}

//==============================================================================
PelmarkDelaySubSection::PelmarkDelaySubSection (juce::AudioProcessorValueTreeState& tree)
    : PelmarkFXPanel (tree, "DELAY", "fx_delay", "DELAY_ON", ids::fxDelayOn)
{
    syncLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFFFFFFF));
    constructSection();
}

PelmarkDelaySubSection::~PelmarkDelaySubSection() = default;

std::vector<NimbralComponent*> PelmarkDelaySubSection::controls()
{
    return { &onSwitch, &mix, &feedback, &time, &note, &highPass, &lowPass, &type };
}

void PelmarkDelaySubSection::createAttachments()
{
    attachControls (sliderAttachments, { { &mix, ids::fxDelayMix }, { &feedback, ids::fxDelayFeedback }, { &time, ids::fxDelayTime },
                                         { &note, ids::fxDelayNote }, { &highPass, ids::fxDelayHp }, { &lowPass, ids::fxDelayLp } });
    attachButton (typeAttachment, type, ids::fxDelaySync);
}

void PelmarkDelaySubSection::setCallbacks()
{
    type.button.onClick = [this] { refreshFromParameters(); };
}

void PelmarkDelaySubSection::addComponents()
{
    // The base version is not used because it would show every entry of controls, including both
    // time and note, which share one place.
    addAllVisible (*this, { &onSwitch, &mix, &feedback, &highPass, &lowPass, &type });
}

void PelmarkDelaySubSection::initialiseState()
{
    // Added hidden; refreshFromParameters then shows either the time knob or the note knob with
    // its label.
    addChildComponent (time);
    addChildComponent (note);
    addChildComponent (syncLabel);
}

void PelmarkDelaySubSection::refreshFromParameters()
{
    // Sync exchanges the free time knob for the note knob, so the one that has no effect on the
    // panel's mode is out of sight. Both keep their attachments while hidden.
    const auto sync = isOn (ids::fxDelaySync);
    time.setVisible (! sync);
    note.setVisible (sync);
    syncLabel.setVisible (sync);
}

void PelmarkDelaySubSection::layoutComponents()
{
    const auto x0 = floatX, y0 = floatY, W = floatWidth, H = floatHeight;

    placeKnobs ({ { &onSwitch, 0.5f, 0.825f, 0.091f }, { &mix, 0.3f, 0.307f, 0.157f }, { &feedback, 0.7f, 0.307f, 0.157f },
                  { &time, 0.505f, 0.49f, 0.157f }, { &note, 0.505f, 0.49f, 0.157f }, { &highPass, 0.223f, 0.565f, 0.105f },
                  { &lowPass, 0.783f, 0.565f, 0.105f } });

    const auto h = 0.052f * H, w = 1.46f * h;
    type.setControlBounds (x0 + 0.5f * W - w / 2.0f, y0 + 0.665f * H - h / 2.0f, w, h, controlScale());

    syncLabel.setFloatBounds (x0 + 0.407f * W, y0 + 0.585f * H, 0.2f * W, 0.025f * H);
    syncLabel.setFont ((*fonts)[mediumFont].withHeight (0.025f * H));
}

//==============================================================================
PelmarkReverbSubSection::PelmarkReverbSubSection (juce::AudioProcessorValueTreeState& tree)
    : PelmarkFXPanel (tree, "REVERB", "fx_reverb", "REVERB_ON", ids::fxReverbOn)
{
    constructSection();
}

PelmarkReverbSubSection::~PelmarkReverbSubSection() = default;

std::vector<NimbralComponent*> PelmarkReverbSubSection::controls()
{
    return { &onSwitch, &size, &preDelay, &mix, &width, &highPass, &lowPass };
}

void PelmarkReverbSubSection::createAttachments()
{
    attachControls (sliderAttachments, { { &size, ids::fxReverbSize }, { &preDelay, ids::fxReverbPreDelay }, { &mix, ids::fxReverbMix },
                                         { &width, ids::fxReverbWidth }, { &highPass, ids::fxReverbHp }, { &lowPass, ids::fxReverbLp } });
}

void PelmarkReverbSubSection::layoutComponents()
{
    placeKnobs ({ { &onSwitch, 0.5f, 0.825f, 0.091f }, { &size, 0.305f, 0.28f, 0.157f }, { &preDelay, 0.705f, 0.28f, 0.157f },
                  { &mix, 0.305f, 0.5f, 0.157f }, { &width, 0.705f, 0.5f, 0.157f }, { &highPass, 0.35f, 0.687f, 0.105f },
                  { &lowPass, 0.655f, 0.687f, 0.105f } });
}

//==============================================================================
PelmarkFXSection::PelmarkFXSection (juce::AudioProcessorValueTreeState& tree)
    : PelmarkEditorSection (tree, "F X", false), eqPanel (tree), limiterPanel (tree), delayPanel (tree), reverbPanel (tree)
{
    constructSection();
}

PelmarkFXSection::~PelmarkFXSection() = default;

void PelmarkFXSection::addComponents()
{
    addAllVisible (*this, { &eqPanel, &limiterPanel, &delayPanel, &reverbPanel });
}

void PelmarkFXSection::setMidiMenusPinned (bool pinned)
{
    for (auto* panel : std::initializer_list<PelmarkFXPanel*> { &eqPanel, &limiterPanel, &delayPanel, &reverbPanel })
        panel->setMidiMenusPinned (pinned);
}

void PelmarkFXSection::refreshFromParameters()
{
    // The delay is the one effect here whose visible controls depend on a parameter; the other
    // panels need no refresh beyond their attachments.
    delayPanel.refreshFromParameters();
}

void PelmarkFXSection::layoutComponents()
{
    const auto x0 = floatX, y0 = floatY, W = floatWidth, H = floatHeight;
    // The height is taken from the width so that the panels keep their proportions of 1 to 2.1.
    // Their centres lie 0.17 W apart, which is also their width, so they touch: at W = 1000 the
    // edges are at 160, 330, 500, 670 and 840.
    const auto width = 0.17f * W, height = 0.357f * W, top = y0 + 0.5f * H - height / 2.0f;
    const float centres[] = { 0.245f, 0.415f, 0.585f, 0.755f };
    PelmarkFXPanel* panels[] = { &eqPanel, &limiterPanel, &delayPanel, &reverbPanel };

    for (size_t i = 0; i < 4; ++i)
        panels[i]->setFloatBounds (x0 + centres[i] * W - width / 2.0f, top, width, height);
}
}
