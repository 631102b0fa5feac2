#pragma once

// Tessaro's parameter tree in a do-nothing processor, for stage tests and benchmarks.

#include "products/tessaro/processor/TessaroParameters.h"
#include "tests/support/ParameterTreeHost.h"

namespace tessaro::test
{
struct TreeOwner final : nimbral::test::ParameterTreeHost
{
    explicit TreeOwner (juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST3)
        : ParameterTreeHost (tessaro::createParameterLayout (wrapper)) {}
};
}
