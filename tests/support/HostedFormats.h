#pragma once

// Hosted tests that run once for each format the product is built in. Include it only in a
// product's test executable: it reads the bundle paths the build gives that executable
// (NIMBRAL_VST3_PATH, the VST3 binary; NIMBRAL_LV2_PATH, the LV2 bundle folder, empty in a
// build without LV2).

#include "tests/support/FormatChecks.h"
#include "tests/support/PluginHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbral::test
{
inline juce::String builtBundle (PluginFormat format)
{
    return format == PluginFormat::vst3 ? juce::String (NIMBRAL_VST3_PATH) : juce::String (NIMBRAL_LV2_PATH);
}

inline std::vector<PluginFormat> builtFormats()
{
    std::vector<PluginFormat> formats { PluginFormat::vst3 };
    if (builtBundle (PluginFormat::lv2).isNotEmpty())
        formats.push_back (PluginFormat::lv2);
    return formats;
}

inline std::string formatTestName (const ::testing::TestParamInfo<PluginFormat>& info)
{
    return formatName (info.param).toStdString();
}

/** A suite of hosted tests, one instance for each built format. */
class EveryFormat : public ::testing::TestWithParam<PluginFormat>
{
protected:
    PluginFormat format() const { return GetParam(); }
    juce::String bundle() const { return builtBundle (GetParam()); }
};
}

/** Runs the TEST_P tests of `suite` (a class derived from EveryFormat, or EveryFormat itself
    under another name) once for each built format, named <suite>.<test>/VST3 and .../LV2. */
#define NIMBRAL_FOR_EVERY_BUILT_FORMAT(suite) \
    INSTANTIATE_TEST_SUITE_P (, suite, ::testing::ValuesIn (::nimbral::test::builtFormats()), ::nimbral::test::formatTestName)

namespace nimbral::test
{
/** The product's LV2 bundle held to its VST3 bundle (FormatChecks.h), with an instance of the
    product's own processor for its parameters' ranges; skipped in a build without LV2. */
template <typename Processor>
class Lv2AgainstVst3 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (builtBundle (PluginFormat::lv2).isEmpty())
            GTEST_SKIP() << "built without LV2";
    }

    Processor product;
};
}

/** The three checks of FormatChecks.h as the tests of suite `Suite`, for the product's
    `Processor`: the calls with `heavySettings` (plain values: its every-section-on settings),
    the renders with each of `renderedSettings` (a braced list of such settings). */
#define NIMBRAL_LV2_AGAINST_VST3_TESTS(Suite, Processor, heavySettings, ...)                                             \
    using Suite = ::nimbral::test::Lv2AgainstVst3<Processor>;                                                           \
    TEST_F (Suite, HasTheVst3BundlesParameters)                                                                         \
    {                                                                                                                   \
        ::nimbral::test::expectLv2ParametersMatchVst3 (NIMBRAL_VST3_PATH, NIMBRAL_LV2_PATH, product);                   \
    }                                                                                                                   \
    TEST_F (Suite, RendersAsTheVst3BundleAtEveryRateAndBlockLength)                                                     \
    {                                                                                                                   \
        ::nimbral::test::expectLv2RendersAsVst3 (NIMBRAL_VST3_PATH, NIMBRAL_LV2_PATH, product, __VA_ARGS__);            \
    }                                                                                                                   \
    TEST_F (Suite, CallsNothingInItsProcessCallsThatTheVst3BundleDoesNot)                                               \
    {                                                                                                                   \
        ::nimbral::test::expectLv2CallsNoMoreThanVst3 (NIMBRAL_VST3_PATH, NIMBRAL_LV2_PATH, product, heavySettings);    \
    }
