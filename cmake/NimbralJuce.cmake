# JUCE's modules, compiled exactly once into one static library that every framework
# library, product, test and benchmark links. Every JUCE_* configuration macro lives here,
# PUBLIC, because several of them change class layouts: all consumers must agree.

pkg_check_modules(NIMBRAL_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
pkg_check_modules(NIMBRAL_FFTW REQUIRED IMPORTED_TARGET fftw3f)

add_library(nimbral_juce STATIC)

target_link_libraries(nimbral_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_gui_extra
        juce::juce_opengl
    PUBLIC
        PkgConfig::NIMBRAL_CODECS
        PkgConfig::NIMBRAL_FFTW
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

# JUCE's recommended flags give every consumer -O3, after the consumer's own options. A sanitizer
# tree keeps that level for JUCE, the framework, the products and their bundles (the suite's
# renders run in them), but a test executable (NIMBRAL_TEST_EXECUTABLE, set by nimbral_add_test)
# is compiled at -O0: its own code is mostly GoogleTest's and JUCE's templates, three times as
# slow to compile instrumented at -O3, and the work it calls runs in the optimised libraries,
# but for the inline functions it shares with them, of which the linker keeps the test's copy
# (a render-bound test can take twice as long; the bundles a test loads keep their own).
if(NIMBRAL_SANITIZE)
    target_compile_options(nimbral_juce PUBLIC
        $<IF:$<BOOL:$<TARGET_PROPERTY:NIMBRAL_TEST_EXECUTABLE>>,-O0,-O3>)
else()
    target_link_libraries(nimbral_juce PUBLIC juce::juce_recommended_config_flags)
endif()

target_compile_definitions(nimbral_juce
    PUBLIC
        JUCE_USE_CURL=0
        JUCE_WEB_BROWSER=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_JACK=1
        JUCE_ALSA=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        # Resolved through the ordinary shared library libfftw3f.so.3 that users' systems have.
        JUCE_DSP_USE_STATIC_FFTW=1
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_MODAL_LOOPS_PERMITTED=1)

# The JACK client's name. JUCE's JACK code, compiled here once for every product, would register
# every standalone program as "JUCEJack"; it asks the running application for its name instead
# (the program's name from the standalone shell's table) whenever it opens a client or leaves its
# own client out of the device list. Without an application object (tests) JUCE's default stays;
# plug-ins never open JACK. Only juce_audio_devices.cpp reads the macro and no layout depends on
# it, so it is given to that one file rather than to every consumer.
get_target_property(nimbral_juce_modules juce::juce_audio_devices INTERFACE_JUCE_MODULE_PATH)
set_source_files_properties("${nimbral_juce_modules}/juce_audio_devices/juce_audio_devices.cpp"
    PROPERTIES COMPILE_DEFINITIONS
        "JUCE_JACK_CLIENT_NAME=(juce::JUCEApplicationBase::getInstance() != nullptr ? juce::JUCEApplicationBase::getInstance()->getApplicationName().toRawUTF8() : \"JUCEJack\")")

# JUCE converts a double to int before it checks for NaN when it writes or compares one
# (serialiseDouble: a parameter a host set to NaN reaches it on the way to the state tree). x86
# gives that conversion a defined result, so the sanitizer build lets it pass in JUCE alone.
if(NIMBRAL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(nimbral_juce PRIVATE -fno-sanitize=float-cast-overflow)
endif()

# JUCE's LV2 hosting makes calls through pointers of another function type than the callee's,
# the same call on every ABI we build for, which clang's check of indirect calls reports: serd,
# in the LV2 libraries it compiles, passes sord's callbacks a void* for the Sord* they take, and
# the host calls a bundle's lv2ui_descriptor as returning a pointer to a non-const descriptor.
# The two files that hold them (the module's file includes its format's hosting) go without
# that check; the rest of JUCE and all of this project's code keep it.
if(NIMBRAL_SANITIZE MATCHES "undefined|function" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    get_target_property(nimbral_juce_processors juce::juce_audio_processors INTERFACE_JUCE_MODULE_PATH)
    set_source_files_properties(
        "${nimbral_juce_processors}/juce_audio_processors/juce_audio_processors_lv2_libs.cpp"
        "${nimbral_juce_processors}/juce_audio_processors/juce_audio_processors.cpp"
        PROPERTIES COMPILE_OPTIONS -fno-sanitize=function)
endif()

# Re-export what consumers need to see the module headers with the same configuration.
target_include_directories(nimbral_juce
    INTERFACE $<TARGET_PROPERTY:nimbral_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(nimbral_juce
    INTERFACE $<TARGET_PROPERTY:nimbral_juce,COMPILE_DEFINITIONS>)

# The plug-in wrappers of JUCE 7.0.5 that products compile allocate on the audio thread; the
# products' wrapper targets compile mended copies of JUCE's files instead, written under
# <build>/nimbral_wrappers at configure time. nimbral_mended_juce_copy reads a JUCE file, makes
# each replacement (pairs of exact texts) and stops the configure step when a text is not found
# exactly once, so that another JUCE release gets its mends checked by hand.
set(nimbral_wrappers_dir "${CMAKE_BINARY_DIR}/nimbral_wrappers")

function(nimbral_mended_juce_copy source destination)
    file(READ "${source}" text)
    # Each text by its argument (ARGV<n>): a list of them would split at the code's semicolons.
    math(EXPR last "${ARGC} - 1")
    foreach(i RANGE 2 ${last} 2)
        math(EXPR j "${i} + 1")
        set(old "${ARGV${i}}")
        set(new "${ARGV${j}}")
        string(FIND "${text}" "${old}" first)
        string(FIND "${text}" "${old}" again REVERSE)
        if(first EQUAL -1 OR NOT first EQUAL again)
            message(FATAL_ERROR "${source} no longer holds \"${old}\" once: check the mend of it")
        endif()
        string(REPLACE "${old}" "${new}" text "${text}")
    endforeach()
    # Rewritten only when it changes, so that a configure step recompiles no wrapper.
    file(WRITE "${destination}.new" "${text}")
    configure_file("${destination}.new" "${destination}" COPYONLY)
    file(REMOVE "${destination}.new")
endfunction()

# The wrapper target's source <client> (JUCE's juce_audio_plugin_client_<format>.cpp) becomes one
# of the same name that includes the mended copy `mended`.
function(nimbral_use_mended_wrapper target client mended)
    set(replacement "${nimbral_wrappers_dir}/${client}")
    file(WRITE "${replacement}.new" "#include \"${mended}\"\n")
    configure_file("${replacement}.new" "${replacement}" COPYONLY)
    file(REMOVE "${replacement}.new")
    get_target_property(sources ${target} INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE ".*/${client}$" "${replacement}")
    set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()

get_target_property(nimbral_plugin_client_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
get_target_property(nimbral_processors_path juce::juce_audio_processors INTERFACE_JUCE_MODULE_PATH)

# LV2, JUCE's wrapper (each mend in the order of the pairs below):
# - It sizes its audio buffer for each run with the buffer's content kept, which reallocates it
#   whenever a host's block is longer than the one before (hosts vary their blocks around loops
#   and automation). Without the content kept the buffer stays within what prepareToPlay
#   allocated; every channel's samples are written again in each run before the processor reads
#   them.
# - It prepares its processor when the host makes the instance and never again, so that what a
#   host loads before it activates the instance (the state of a session) reaches a prepared
#   processor, which takes some of it (a user's cabinet response) only through its message
#   thread's timers, later, at a block no host can foresee: activating prepares the processor
#   again, as a VST3 host's activation does.
# - It sets the processor's bypass parameter from the host's "enabled" port before every block,
#   which tells every listener of the parameter again (and takes their list's lock) in every
#   block: only a change is set.
# - Where the host sizes the editor's window, the editor keeps its own shape (its constrainer,
#   which grows the editor past the host's size when the old shape was wider) but the wrapper
#   never tells the host, whose window then crops it or leaves a border: the editor takes the
#   largest size within the host's that its constrainer allows (the answer of JUCE's VST3
#   wrapper), and one that took another size asks the host for it once the host's call has
#   returned (JUCE's host ignores a request made within it). The editor then takes that size as
#   it is, as in the VST3 wrapper: constrained again from its old shape it could grow a pixel.
# - The Turtle it writes gives a stepped parameter's scale points (the names a host lists for its
#   steps) normalised values on a range of plain ones, so that a host names and sets the wrong
#   step of every choice with more than two: each point is given its plain value, the one the
#   wrapper takes from the host.
nimbral_mended_juce_copy(
    "${nimbral_plugin_client_path}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp"
    "${nimbral_wrappers_dir}/juce_LV2_Client.cpp"
    "audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), true, false, true);"
    "audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), false, false, true);"
    [=[
    void activate() {}
]=]
    [=[
    void activate()
    {
        processor->releaseResources();
        prepare (processor->getSampleRate(), processor->getBlockSize());
    }
]=]
    "param->setValueNotifyingHost (isEnabled ? 0.0f : 1.0f);"
    [=[if (const auto bypassed = isEnabled ? 0.0f : 1.0f; param->getValue() != bypassed)
                        param->setValueNotifyingHost (bypassed);]=]
    [=[
    int resize (int width, int height)
    {
        const ScopedValueSetter<bool> scope (hostRequestedResize, true);
        setSize (width, height);
        return 0;
    }
]=]
    [=[
    int resize (int width, int height)
    {
        const auto fitted = sizeWithin (width, height);

        {
            const ScopedValueSetter<bool> scope (hostRequestedResize, true);
            setSize (fitted.getWidth(), fitted.getHeight());
        }

        if (getSizeToContainChild() != Rectangle<int> (width, height))
            MessageManager::callAsync ([self = SafePointer<Component> (static_cast<Component*> (this))]
                                       {
                                           if (auto* component = self.getComponent())
                                               static_cast<LV2UIInstance*> (component)->requestResize();
                                       });
        return 0;
    }

    // The largest size within the host's that the editor's constrainer allows (as JUCE's VST3
    // wrapper answers a host's proposal).
    Rectangle<int> sizeWithin (int width, int height) const
    {
        if (editor == nullptr || ! editor->isResizable())
            return getSizeToContainChild();

        auto* constrainer = editor->getConstrainer();

        if (constrainer == nullptr)
            return { width, height };

        const auto area = editor->getLocalArea (this, Rectangle<int> (width, height).toFloat());
        const auto minW = (float) constrainer->getMinimumWidth(),  maxW = (float) constrainer->getMaximumWidth();
        const auto minH = (float) constrainer->getMinimumHeight(), maxH = (float) constrainer->getMaximumHeight();
        auto w = jlimit (minW, maxW, area.getWidth());
        auto h = jlimit (minH, maxH, area.getHeight());

        if (const auto aspect = (float) constrainer->getFixedAspectRatio(); aspect > 0.0f)
        {
            if (w / h > aspect)
            {
                w = h * aspect;

                if (w > maxW || w < minW)
                {
                    w = jlimit (minW, maxW, w);
                    h = w / aspect;
                }
            }
            else
            {
                h = w / aspect;

                if (h > maxH || h < minH)
                {
                    h = jlimit (minH, maxH, h);
                    w = h * aspect;
                }
            }
        }

        return getLocalArea (editor.get(), Rectangle<float> (w, h)).getSmallestIntegerContainer();
    }
]=]
    "editor->setBoundsConstrained ({ localArea.getWidth(), localArea.getHeight() });"
    "editor->setBounds ({ localArea.getWidth(), localArea.getHeight() });"
    [=[rdf:value " << value]=]
    [=[rdf:value " << (dynamic_cast<const RangedAudioParameter*> (&param) != nullptr ? dynamic_cast<const RangedAudioParameter*> (&param)->convertFrom0to1 (value) : value)]=])
nimbral_use_mended_wrapper(juce_audio_plugin_client_LV2 juce_audio_plugin_client_LV2.cpp
    "${nimbral_wrappers_dir}/juce_LV2_Client.cpp")

# VST3 (each mend in the order of the pairs below):
# - Every process call maps the host's input buses through a copy of each bus's channel mapping,
#   whose vector of channel indices is allocated and freed again; the mended header reads the
#   mapping in place.
# - Every process call reads the flag word of each of the processor's parameters, one bit each,
#   to report to the host those that changed off the message thread (a MIDI map moving one from
#   the audio thread); nearly every block none has. A flag raised after each change lets the
#   call skip the scan until one comes: what the host is told, and in which block, stays the
#   same (a change made while a scan runs is reported in that block or the next, as before).
# The wrapper's copy includes the module's own files by their module path.
nimbral_mended_juce_copy(
    "${nimbral_processors_path}/juce_audio_processors/format_types/juce_VST3Common.h"
    "${nimbral_wrappers_dir}/juce_VST3Common.h"
    "const auto mapping = map[busIndex];"
    "const auto& mapping = map[busIndex];")
nimbral_mended_juce_copy(
    "${nimbral_plugin_client_path}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp"
    "${nimbral_wrappers_dir}/juce_VST3_Wrapper.cpp"
    "#include <juce_audio_processors/format_types/juce_VST3Common.h>"
    "#include \"${nimbral_wrappers_dir}/juce_VST3Common.h\""
    "#include \"../utility/juce_CheckSettingMacros.h\""
    "#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>"
    "#include \"../utility/juce_IncludeSystemHeaders.h\""
    "#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>"
    "#include \"../utility/juce_IncludeModuleHeaders.h\""
    "#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>"
    "#include \"../utility/juce_WindowsHooks.h\""
    "#include <juce_audio_plugin_client/utility/juce_WindowsHooks.h>"
    "#include \"../utility/juce_LinuxMessageThread.h\""
    "#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>"
    [=[
        cachedParamValues.set (paramIndex, value);
    }
]=]
    [=[
        cachedParamValues.set (paramIndex, value);
        anyParameterSet.store (true, std::memory_order_release);
    }
]=]
    [=[
    void forAllChangedParameters (Callback&& callback)
    {
]=]
    [=[
    void forAllChangedParameters (Callback&& callback)
    {
        if (! anyParameterSet.exchange (false, std::memory_order_acquire))
            return;

]=]
    "    CachedParamValues cachedParamValues;\n"
    "    CachedParamValues cachedParamValues;\n    std::atomic<bool> anyParameterSet { false };\n")
nimbral_use_mended_wrapper(juce_audio_plugin_client_VST3 juce_audio_plugin_client_VST3.cpp
    "${nimbral_wrappers_dir}/juce_VST3_Wrapper.cpp")
