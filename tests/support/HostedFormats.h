#pragma once

// Hosted tests that run once for each format the product is built in. Include it only in a
// product's test executable: it reads the bundle paths the build gives that executable
// (NIMBRAL_VST3_PATH, the VST3 binary; NIMBRAL_LV2_PATH, the LV2 bundle folder, empty in a
// build without LV2).

#include "tests/support/DisplayServer.h"
#include "tests/support/FormatChecks.h"
#include "tests/support/PluginHost.h"

#include <gtest/gtest.h>

#include <ostream>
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

/** Names the format in GoogleTest's lists and messages ("GetParam() = LV2"). */
inline void PrintTo (PluginFormat format, std::ostream* os)
{
    *os << formatName (format);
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

    /** Where the format's editor needs a display server and none is there (the build runs
        the editor tests again under xvfb-run), the test should skip: true then. */
    bool editorNeedsMissingDisplay() const
    {
        return format() == PluginFormat::lv2 && ! prepareForDesktopWindows();
    }
};

/** EveryFormat with an instance of the format's built bundle for each test, loaded (or the test
    fails) before it runs. */
class EveryFormatHost : public EveryFormat
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (host.isLoaded()) << host.error();
    }

    HostedPlugin host { format(), bundle() };
};
}

/** Runs the TEST_P tests of `suite` (a class derived from EveryFormat) once for each built
    format, named <suite>.<test>/VST3 and <suite>.<test>/LV2. */
#define NIMBRAL_FOR_EVERY_BUILT_FORMAT(suite) \
    INSTANTIATE_TEST_SUITE_P (, suite, ::testing::ValuesIn (::nimbral::test::builtFormats()), ::nimbral::test::formatTestName)

/** Skips an editor test where its format's editor cannot open (see EveryFormat). */
#define NIMBRAL_SKIP_WITHOUT_EDITOR_DISPLAY()                                                      \
    if (editorNeedsMissingDisplay())                                                               \
        GTEST_SKIP() << "JUCE's LV2 host needs a display server for the editor (run under xvfb-run)"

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

/** The checks of FormatChecks.h as the tests of suite `Suite`, for the product's `Processor`:
    the parameters, and the renders with each of `renderedSettings` (a braced list of plain
    settings: the defaults and the product's every-section-on settings). */
#define NIMBRAL_LV2_AGAINST_VST3_TESTS(Suite, Processor, ...)                                                            \
    using Suite = ::nimbral::test::Lv2AgainstVst3<Processor>;                                                           \
    TEST_F (Suite, HasTheVst3BundlesParameters)                                                                         \
    {                                                                                                                   \
        ::nimbral::test::expectLv2ParametersMatchVst3 (NIMBRAL_VST3_PATH, NIMBRAL_LV2_PATH, product);                   \
    }                                                                                                                   \
    TEST_F (Suite, RendersAsTheVst3BundleAtEveryRateAndBlockLength)                                                     \
    {                                                                                                                   \
        ::nimbral::test::expectLv2RendersAsVst3 (NIMBRAL_VST3_PATH, NIMBRAL_LV2_PATH, product, __VA_ARGS__);            \
    }
