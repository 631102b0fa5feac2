#pragma once

// The cabinet's XY pad and the impulse-response drop targets.
//
// IRPadView sets the parameters "irXValue" and "irYValue" (normalised 0..1, y growing
// downwards): the user drags a puck that never leaves the pad's disc, and four arcs near the
// rim glow with how close the puck is to each enabled corner. Corners: 0 top-right (slot 2),
// 1 bottom-right (slot 3), 2 bottom-left (slot 4), 3 top-left (slot 1), as the processor
// weights its slots. The owner attaches the two parameters (attachParameters), writes
// cornerEnabled from the slot switches and calls updateCornerGlows after changing them, the
// theme or the accent set.
//
// TessaroDragAndDropTarget: a cabinet slot's target (WAV files by name, rows dragged from the
// section's file list) or the folder target (an existing folder). ConvIRDragAndDropTarget:
// the convolution reverb's target (WAV files by name). The targets only remember the dropped
// path and call onDrop; whether the file can be read is for the owner's handler to check.
//
// Message thread only; the pad notifies the host from there.

#include "products/tessaro/views/TessaroLook.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

namespace tessaro
{
class IRPadView : public juce::Component
{
public:
    IRPadView();
    ~IRPadView() override;

    /** Points the pad at its two parameters and creates the attachments that re-sync the
        puck when either changes from outside the pad (automation, a preset). */
    void attachParameters (juce::RangedAudioParameter& x, juce::RangedAudioParameter& y);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Moves mousePosition onto the disc (or into the pad square inside it), sets
        puckPosition and the normalised values. */
    void clampToDisc();
    /** Rebuilds the four glow arcs and gradients and the centre mark; nothing for a pad of
        no size. */
    void updateCornerGlows();
    /** The glow intensity (0..1) of a corner, as last computed. */
    float glowIntensity (int corner) const;

    SharedTessaroFontSet fontSet;
    SharedTessaroColourPalette palette;

    juce::RangedAudioParameter* xParameter = nullptr;
    juce::RangedAudioParameter* yParameter = nullptr;

    juce::Rectangle<float> padBounds;
    float padSize = 0.0f, padRadius = 0.0f, minSide = 0.0f, margin = 0.0f;
    float normalisedX = 0.0f, normalisedY = 0.0f;
    juce::Point<float> mousePosition, puckPosition;
    std::array<bool, 4> cornerEnabled { true, true, true, true };
    std::array<juce::Path, 4> glowArcs;
    juce::Path crosshair;
    std::array<juce::Point<float>, 4> cornerPoints;
    std::array<juce::ColourGradient, 4> glowGradients;
    std::function<void (float)> onParametersChanged;

private:
    /** Re-reads both parameters into the puck (the attachments' callback). */
    void syncFromParameters();

    bool buttonHeld = false;
    std::array<float, 4> intensities {};

    // After everything their callback reaches (the puck and its glows), so that they are
    // destroyed first.
    std::unique_ptr<juce::ParameterAttachment> xAttachment, yAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IRPadView)
};

/** What both drop targets share: a file dragged over highlights the target; a drop keeps the
    first path and calls onDrop. By default a file is taken by its name ending in "wav" in
    any case (as the folder listings take them). */
class ImpulseResponseFileTarget : public TessaroComponent, public juce::FileDragAndDropTarget
{
public:
    void paint (juce::Graphics&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    juce::String droppedPath;
    std::function<void()> onDrop;
    bool dragOver = false;

protected:
    void setDragOver (bool isOver);
    void takeDrop (const juce::String& path);
};

class TessaroDragAndDropTarget : public ImpulseResponseFileTarget,
                                 public juce::DragAndDropTarget,
                                 public juce::DragAndDropContainer
{
public:
    /** slotIndex: the cabinet slot (0..3) for the owner; acceptsSlotDrops: a slot target
        (else the folder target, which takes an existing folder); barOnLeft and lowerRow
        place its side bar. */
    TessaroDragAndDropTarget (int slotIndex, bool acceptsSlotDrops, bool barOnLeft, bool lowerRow);

    void paint (juce::Graphics&) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    const int slotIndex;
    const bool acceptsSlotDrops, barOnLeft, lowerRow;
    IRPadView* pad = nullptr;
};

/** The convolution reverb's target: WAV files by name. */
class ConvIRDragAndDropTarget : public ImpulseResponseFileTarget
{
};
}
