/*
 * Builds the form that configures the framework's processor base: product name, parameter layout
 * and IDs, store type and MIDI map root, the last set separately after the form is made.
 */
#include "products/corvald/processor/NimbralProcessorBase.h"

namespace pelmark
{
NimbralProcessorBase::NimbralProcessorBase() : NimbralLegacyUpdatedProcessor (createForm())
{
}

NimbralProcessorBase::~NimbralProcessorBase() = default;

NimbralProcessorBase::Form NimbralProcessorBase::createForm()
{
    auto form = Form::newerProduct (productName, &PelmarkParameters::createParameterLayout,
                                    &PelmarkParameters::getAllParameterIDs,
                                    Form::store<PelmarkStateAndPresetManager>());
    form.midiMapRootName = midiMapRootName;
    return form;
}
}
