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
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        juce::juce_recommended_config_flags)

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

# Re-export what consumers need to see the module headers with the same configuration.
target_include_directories(nimbral_juce
    INTERFACE $<TARGET_PROPERTY:nimbral_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(nimbral_juce
    INTERFACE $<TARGET_PROPERTY:nimbral_juce,COMPILE_DEFINITIONS>)

# JUCE 7.0.5's LV2 wrapper sizes its audio buffer for each run with the buffer's content kept,
# which reallocates it whenever a host's block is longer than the one before (hosts vary their
# blocks around loops and automation): an allocation on the audio thread. Without the content
# kept the buffer stays within what prepareToPlay allocated; every channel's samples are written
# again in each run before the processor reads them. The LV2 wrappers compile this mended copy
# of JUCE's file instead of its own; a JUCE without that line stops the configure step.
get_target_property(nimbral_plugin_client_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(nimbral_lv2_client_dir "${CMAKE_BINARY_DIR}/nimbral_lv2_client")
file(READ "${nimbral_plugin_client_path}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp" nimbral_lv2_client)
set(nimbral_lv2_resize "audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), true, false, true);")
string(FIND "${nimbral_lv2_client}" "${nimbral_lv2_resize}" nimbral_lv2_resize_at)
if(nimbral_lv2_resize_at EQUAL -1)
    message(FATAL_ERROR "JUCE's LV2 wrapper no longer sizes its buffer as this build mends: check the mend")
endif()
string(REPLACE "${nimbral_lv2_resize}"
    "audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), false, false, true);"
    nimbral_lv2_client "${nimbral_lv2_client}")
# Rewritten only when it changes, so that a configure step recompiles no wrapper.
file(WRITE "${nimbral_lv2_client_dir}/juce_LV2_Client.cpp.new" "${nimbral_lv2_client}")
configure_file("${nimbral_lv2_client_dir}/juce_LV2_Client.cpp.new" "${nimbral_lv2_client_dir}/juce_LV2_Client.cpp" COPYONLY)
file(WRITE "${nimbral_lv2_client_dir}/juce_audio_plugin_client_LV2.cpp.new"
    "#include \"${nimbral_lv2_client_dir}/juce_LV2_Client.cpp\"\n")
configure_file("${nimbral_lv2_client_dir}/juce_audio_plugin_client_LV2.cpp.new"
    "${nimbral_lv2_client_dir}/juce_audio_plugin_client_LV2.cpp" COPYONLY)
get_target_property(nimbral_lv2_wrapper_sources juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
list(TRANSFORM nimbral_lv2_wrapper_sources REPLACE ".*/juce_audio_plugin_client_LV2\\.cpp$"
    "${nimbral_lv2_client_dir}/juce_audio_plugin_client_LV2.cpp")
set_property(TARGET juce_audio_plugin_client_LV2 PROPERTY INTERFACE_SOURCES "${nimbral_lv2_wrapper_sources}")
