#pragma once

#include <juce_dsp/juce_dsp.h>

/** A DSP stage that binds itself to parameters of the tree by ID. It keeps pointers to the
    parameters' raw atomic values (looked up once, in connectParameters), compares them once
    per block in updateFromParameters and recomputes only what changed, so the audio thread
    never searches parameters by string.

    Owners set a stage up with prepareProcessor, not with ProcessorBase::prepare (empty
    here). Stages that run their own processing on a buffer, or keep no state to clear,
    leave process and reset empty. */
class ParameterConnectedProcessor : public juce::dsp::ProcessorBase
{
public:
    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override {}

    /** Wherever prepareToPlay runs: sizes and designs for the processing set-up (rate, block size, channels). */
    virtual void prepareProcessor (const juce::dsp::ProcessSpec& spec) = 0;
    /** Once, at construction: look up the parameters the stage uses. */
    virtual void connectParameters() = 0;
    /** Re-reads every parameter and applies it (after prepare, after a state load). */
    virtual void initialiseFromParameters() = 0;
    /** Audio thread, once per block: applies the parameters that changed. */
    virtual void updateFromParameters() = 0;
};
