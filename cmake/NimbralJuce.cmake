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
