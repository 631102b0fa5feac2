# Helpers that keep every area and product to a few lines of CMake.
#
# Sources are gathered by glob from an area's folder; files under a "tests/" sub-folder
# become that area's test executable, so adding a file never needs a CMake edit.

set(NIMBRAL_ROOT "${CMAKE_SOURCE_DIR}")

# Gather the .cpp/.h files of a folder, leaving out its tests/ and bench/ sub-folders and
# any file given in EXCLUDE.
function(nimbral_collect_sources out dir)
    cmake_parse_arguments(A "" "" "EXCLUDE" ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE "${dir}" "${dir}/*.cpp" "${dir}/*.h")
    list(FILTER found EXCLUDE REGEX "(^|/)(tests|bench)/")
    foreach(ex IN LISTS A_EXCLUDE)
        list(FILTER found EXCLUDE REGEX "(^|/)${ex}$")
    endforeach()
    list(TRANSFORM found PREPEND "${dir}/")
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# nimbral_add_library(<name> [LINK libs...])
# A static library from every source in the calling folder, includes rooted at the repo.
function(nimbral_add_library name)
    cmake_parse_arguments(A "" "" "LINK;EXCLUDE" ${ARGN})
    nimbral_collect_sources(srcs "${CMAKE_CURRENT_SOURCE_DIR}" EXCLUDE ${A_EXCLUDE})
    if(NOT srcs)
        # An area with no code yet still gives a linkable target.
        set(srcs "${NIMBRAL_ROOT}/cmake/empty.cpp")
    endif()
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC "${NIMBRAL_ROOT}")
    target_link_libraries(${name} PUBLIC nimbral_juce ${A_LINK})
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# nimbral_add_test(<name> SOURCES ... | DIR <folder>  [LINK libs...] [DEPENDS targets...]
#                  [DEFINITIONS defs...])
# A GoogleTest executable registered with CTest. The shared test main gives every test a
# temporary HOME and a JUCE message thread.
function(nimbral_add_test name)
    if(NOT NIMBRAL_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(A "" "DIR" "SOURCES;LINK;DEPENDS;DEFINITIONS" ${ARGN})
    set(srcs ${A_SOURCES})
    if(A_DIR)
        file(GLOB_RECURSE dir_srcs CONFIGURE_DEPENDS "${A_DIR}/*.cpp" "${A_DIR}/*.h")
        list(APPEND srcs ${dir_srcs})
    endif()
    if(NOT srcs)
        return()
    endif()
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE nimbral_testsupport ${A_LINK})
    target_compile_definitions(${name} PRIVATE ${A_DEFINITIONS})
    if(A_DEPENDS)
        add_dependencies(${name} ${A_DEPENDS})
    endif()
    if(NIMBRAL_SANITIZE)
        # Under the sanitizers a process costs a second or more to start and to check for
        # leaks at exit, so each executable runs its tests in one process. Its own code is
        # left unoptimised (see NimbralJuce.cmake). Two shards per executable, the
        # executables with the most test files started first, keep both cores of a small
        # machine busy to the end.
        set_target_properties(${name} PROPERTIES NIMBRAL_TEST_EXECUTABLE ON)
        list(LENGTH srcs files)
        foreach(shard 0 1)
            add_test(NAME ${name}_${shard} COMMAND ${name})
            set_tests_properties(${name}_${shard} PROPERTIES TIMEOUT 1800 LABELS ${name} COST ${files}
                ENVIRONMENT "GTEST_TOTAL_SHARDS=2;GTEST_SHARD_INDEX=${shard}")
        endforeach()
    else()
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 60
            PROPERTIES TIMEOUT 600 LABELS ${name})
    endif()
endfunction()

# nimbral_add_display_tests(<name> TARGET <test executable> FILTER <gtest filter>
#                           [SCREEN <width>x<height>x<depth>] [WITHOUT_GLX] [LABELS <label>])
# Tests that open windows skip without a display server; this runs them once more on a
# private virtual display through xvfb-run, when it is installed (xvfb-run's own screen
# unless SCREEN is given). The virtual display offers OpenGL through GLX, drawn by Mesa's
# software rasteriser; WITHOUT_GLX switches the extension off, as on a server that has none.
# The server number starts at a per-process offset so that parallel runs do not race for one.
function(nimbral_add_display_tests name)
    cmake_parse_arguments(A "WITHOUT_GLX" "TARGET;FILTER;SCREEN;LABELS" "" ${ARGN})
    find_program(NIMBRAL_XVFB_RUN xvfb-run)
    if(NOT NIMBRAL_XVFB_RUN OR NOT TARGET ${A_TARGET})
        return()
    endif()
    set(server_arguments "")
    if(A_SCREEN)
        string(APPEND server_arguments " -screen 0 ${A_SCREEN}")
    endif()
    if(A_WITHOUT_GLX)
        string(APPEND server_arguments " -extension GLX")
    endif()
    set(server_option "")
    if(server_arguments)
        string(STRIP "${server_arguments}" server_arguments)
        set(server_option " -s \"${server_arguments}\"")
    endif()
    add_test(NAME ${name}
        COMMAND sh -c "exec \"$1\" -a -n $((100 + $$ % 20000))${server_option} \"$0\" --gtest_filter=${A_FILTER}"
                $<TARGET_FILE:${A_TARGET}> ${NIMBRAL_XVFB_RUN})
    set_tests_properties(${name} PROPERTIES TIMEOUT 120)
    if(NIMBRAL_SANITIZE)
        # X11, Mesa and JUCE's OpenGL attachment keep allocations until the process ends (JUCE
        # never frees the visual info it asks X for), and the leak scan at exit is not reliable
        # beside Mesa's render threads: windows are checked for every error but leaks.
        set_tests_properties(${name} PROPERTIES TIMEOUT 600
            ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
    endif()
    if(A_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS ${A_LABELS})
    endif()
endfunction()

# Tests of a framework area: <area>/tests/*.cpp -> <library>_tests.
function(nimbral_add_area_tests library)
    cmake_parse_arguments(A "" "" "LINK" ${ARGN})
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tests")
        nimbral_add_test(${library}_tests DIR "${CMAKE_CURRENT_SOURCE_DIR}/tests"
            LINK ${library} ${A_LINK})
    endif()
endfunction()

# nimbral_add_product(<Target>
#     PRODUCT_NAME "<name shown to hosts>"  PLUGIN_CODE <4 chars>
#     FORMATS VST3 [Standalone]
#     [LV2_CLASS <class of the LV2 core vocabulary, e.g. AmplifierPlugin>]
#     [LINK libs...] [ENTRY <file>] [CUSTOM_STANDALONE (see nimbral_use_framework_standalone)]
#     [IS_MIDI_EFFECT] [NEEDS_MIDI_INPUT])
#
# Builds <Target>_code (every source of the product folder except the entry file and tests),
# the JUCE plug-in targets, and <Target>_tests from the tests/ sub-folder. Every VST3 product is
# an LV2 plug-in too (where NIMBRAL_BUILD_LV2 is on), under the URI nimbral_lv2_uri gives it. The
# tests get NIMBRAL_VST3_PATH, the path to the built VST3 bundle's binary, and NIMBRAL_LV2_PATH,
# the LV2 bundle's folder (empty without LV2), and build after the bundles.
function(nimbral_add_product target)
    cmake_parse_arguments(A "CUSTOM_STANDALONE;NEEDS_MIDI_INPUT"
        "PRODUCT_NAME;PLUGIN_CODE;ENTRY;VERSION;LV2_CLASS" "FORMATS;LINK" ${ARGN})
    if(NOT A_ENTRY)
        set(A_ENTRY PluginEntry.cpp)
    endif()
    if(NOT A_VERSION)
        set(A_VERSION ${PROJECT_VERSION})
    endif()
    if(NOT NIMBRAL_BUILD_STANDALONE)
        list(REMOVE_ITEM A_FORMATS Standalone)
    endif()
    if(NIMBRAL_BUILD_LV2 AND "VST3" IN_LIST A_FORMATS)
        list(APPEND A_FORMATS LV2)
    endif()
    nimbral_lv2_uri(lv2_uri ${target})

    # juce_add_plugin reads the flag as a plain value: a generator expression here would be a
    # non-empty string, which it takes as true.
    if(A_NEEDS_MIDI_INPUT)
        set(needs_midi_input TRUE)
    else()
        set(needs_midi_input FALSE)
    endif()

    nimbral_add_library(${target}_code LINK nimbral_processor nimbral_ui nimbral_dsp ${A_LINK}
        EXCLUDE ${A_ENTRY})

    juce_add_plugin(${target}
        PRODUCT_NAME "${A_PRODUCT_NAME}"
        COMPANY_NAME "Nimbral DSP"
        COMPANY_WEBSITE ""
        BUNDLE_ID "com.nimbral.${target}"
        MANUFACTURER_CODE Nmbr
        PLUGIN_CODE ${A_PLUGIN_CODE}
        VERSION ${A_VERSION}
        FORMATS ${A_FORMATS}
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT ${needs_midi_input}
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS TRUE
        COPY_PLUGIN_AFTER_BUILD FALSE
        VST3_CATEGORIES Fx
        LV2URI "${lv2_uri}")

    if(TARGET ${target}_LV2)
        # Debian's JUCE defines the URI as the bare product name before it reads the one given
        # above, which lilv then resolves to a file:// path: the definition must come first.
        target_compile_definitions(${target} PUBLIC JucePlugin_LV2URI="${lv2_uri}")
        add_custom_command(TARGET ${target}_LV2 POST_BUILD
            COMMAND ${CMAKE_COMMAND} -DMANIFEST=$<TARGET_FILE_DIR:${target}_LV2>/manifest.ttl
                    -DURI=${lv2_uri} -DCLASS=${A_LV2_CLASS}
                    -P "${NIMBRAL_ROOT}/cmake/NimbralLv2Manifest.cmake"
            VERBATIM)
    endif()

    # The sanitizer's runtime lives in the host program (for LV2 also in JUCE's helper, which
    # loads the bundle to write its Turtle): JUCE's --no-undefined must give way.
    foreach(format VST3 LV2)
        if(NIMBRAL_THREAD_SANITIZER AND TARGET ${target}_${format})
            target_link_options(${target}_${format} PRIVATE "LINKER:-z,undefs")
        endif()
    endforeach()

    target_sources(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/${A_ENTRY}")
    target_link_libraries(${target} PRIVATE ${target}_code)
    target_compile_definitions(${target} PUBLIC
        JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=$<BOOL:${A_CUSTOM_STANDALONE}>)

    if(A_CUSTOM_STANDALONE AND NIMBRAL_BUILD_STANDALONE)
        nimbral_use_framework_standalone(${target})
    endif()

    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tests" AND TARGET ${target}_VST3)
        set(bundles ${target}_VST3)
        set(lv2_path "")
        if(TARGET ${target}_LV2)
            list(APPEND bundles ${target}_LV2)
            set(lv2_path "$<TARGET_FILE_DIR:${target}_LV2>")
        endif()
        nimbral_add_test(${target}_tests DIR "${CMAKE_CURRENT_SOURCE_DIR}/tests"
            LINK ${target}_code
            DEPENDS ${bundles}
            DEFINITIONS NIMBRAL_VST3_PATH="$<TARGET_FILE:${target}_VST3>" NIMBRAL_LV2_PATH="${lv2_path}")
        # The tests open the product's standalone window in the framework's shell.
        if(A_CUSTOM_STANDALONE AND TARGET ${target}_tests)
            target_link_libraries(${target}_tests PRIVATE nimbral_standalone)
        endif()
        if(TARGET ${target}_tests)
            # The products' test executables, built and run together by scripts/sanitize.sh.
            if(NOT TARGET nimbral_product_tests)
                add_custom_target(nimbral_product_tests)
            endif()
            add_dependencies(nimbral_product_tests ${target}_tests)
            if(NIMBRAL_SANITIZE)
                set_property(TEST ${target}_tests_0 ${target}_tests_1 APPEND PROPERTY LABELS product_tests)
            endif()
        endif()
    endif()

    set_property(GLOBAL APPEND PROPERTY NIMBRAL_PRODUCT_LIBS ${target}_code)
    if(TARGET ${target}_VST3)
        # The products with plug-in bundles, for the benchmark's rows of hosted bundles.
        set_property(GLOBAL APPEND PROPERTY NIMBRAL_BUNDLED_PRODUCTS ${target})
    endif()
    if(TARGET ${target}_LV2 AND A_LV2_CLASS)
        # The products' LV2 bundles, for the checks of the bundles as a whole (tests/lv2).
        set_property(GLOBAL APPEND PROPERTY NIMBRAL_LV2_PRODUCTS ${target})
    endif()
endfunction()

# The LV2 URI of a product: the maker's address, then the target's name in lower case. Hosts
# store it in every project and preset that uses the plug-in, so it never changes.
function(nimbral_lv2_uri out target)
    string(TOLOWER "${target}" slug)
    set(${out} "https://www.nimbral-dsp.example/plugins/${slug}" PARENT_SCOPE)
endfunction()

# CUSTOM_STANDALONE: the product's standalone program runs in the framework's shell
# (framework/standalone) instead of JUCE's stock one. The framework's entry file provides the
# juce_CreateApplication that JUCE then asks for; the program's name picks its row of the
# shell's program table. Each such program gets a smoke test that starts it on a virtual
# display and asks it to quit, and a test that it registers with a JACK server of its own under
# its product name (skipped where jackd is not installed).
function(nimbral_use_framework_standalone target)
    if(NOT TARGET ${target}_Standalone)
        message(FATAL_ERROR "${target}: CUSTOM_STANDALONE needs Standalone in FORMATS")
    endif()
    target_sources(${target}_Standalone PRIVATE
        "${NIMBRAL_ROOT}/framework/standalone/entry/NimbralStandaloneEntry.cpp")
    target_link_libraries(${target}_Standalone PRIVATE nimbral_standalone)

    if(TARGET nimbral_standalone_tests)
        add_test(NAME ${target}_standalone_smoke
            COMMAND nimbral_standalone_tests --gtest_filter=StandaloneProgramSmoke.*)
        add_test(NAME ${target}_standalone_jack
            COMMAND nimbral_standalone_tests --gtest_filter=StandaloneProgramOnJack.*)
        set_tests_properties(${target}_standalone_smoke ${target}_standalone_jack PROPERTIES
            ENVIRONMENT "NIMBRAL_STANDALONE_PROGRAM=$<TARGET_FILE:${target}_Standalone>"
            TIMEOUT 120
            LABELS ${target}_tests)
        # Two JACK servers of one user started side by side (they share JACK's registry in
        # shared memory) now and then leave a program off its own server: one JACK test runs
        # at a time.
        set_tests_properties(${target}_standalone_jack PROPERTIES RESOURCE_LOCK nimbral_jack_server)
    endif()
endfunction()

# Embed files produced by a generator tool at build time.
# nimbral_generated_binary_data(<target> NAMESPACE <ns> TOOL <exe-target> OUTPUTS <names...>
#                               [ARGS ...] [HEADER <name.h>] [EXTRA_SOURCES <files...>])
# The tool is run as `<tool> <output-dir> [ARGS...]` and must write every named output. The
# outputs do not exist when CMake configures, so this does what juce_add_binary_data does
# (which insists on existing files) with the generated files as dependencies: a changed
# generator regenerates and re-embeds them.
function(nimbral_generated_binary_data target)
    cmake_parse_arguments(A "" "NAMESPACE;TOOL;HEADER" "OUTPUTS;ARGS;EXTRA_SOURCES" ${ARGN})
    set(outdir "${CMAKE_CURRENT_BINARY_DIR}/${target}_generated")
    if(NIMBRAL_RESOURCES_FROM)
        # The files another build tree of this source generated.
        file(RELATIVE_PATH rel "${CMAKE_BINARY_DIR}" "${CMAKE_CURRENT_BINARY_DIR}")
        set(outdir "${NIMBRAL_RESOURCES_FROM}/${rel}/${target}_generated")
    endif()
    set(files)
    foreach(o IN LISTS A_OUTPUTS)
        list(APPEND files "${outdir}/${o}")
    endforeach()
    if(NIMBRAL_RESOURCES_FROM)
        foreach(f IN LISTS files)
            if(NOT EXISTS "${f}")
                message(FATAL_ERROR "${f} is missing: build ${NIMBRAL_RESOURCES_FROM} first")
            endif()
        endforeach()
    else()
        add_custom_command(OUTPUT ${files}
            COMMAND ${CMAKE_COMMAND} -E make_directory "${outdir}"
            COMMAND $<TARGET_FILE:${A_TOOL}> "${outdir}" ${A_ARGS}
            DEPENDS ${A_TOOL}
            COMMENT "Generating ${target} resources"
            VERBATIM)
    endif()
    if(NOT A_HEADER)
        set(A_HEADER "${A_NAMESPACE}.h")
    endif()

    set(inputs ${files})
    foreach(extra IN LISTS A_EXTRA_SOURCES)
        get_filename_component(extra "${extra}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(APPEND inputs "${extra}")
    endforeach()

    set(code_dir "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode")
    file(MAKE_DIRECTORY "${code_dir}")
    list(LENGTH inputs count)
    set(code)
    foreach(index RANGE 1 ${count})
        list(APPEND code "${code_dir}/BinaryData${index}.cpp")
    endforeach()
    list(APPEND code "${code_dir}/${A_HEADER}")

    set(input_list "${code_dir}/input_file_list")
    string(JOIN "\n" input_text ${inputs})
    # Replaced only when it changes: a reconfigure must not re-embed every resource.
    file(WRITE "${input_list}.new" "${input_text}\n")
    configure_file("${input_list}.new" "${input_list}" COPYONLY)

    # juceaide writes each resource as a list of numbers; the second pass turns the lists into
    # string literals of the same bytes, which compile in a small fraction of the time.
    set(sources ${code})
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    add_custom_command(OUTPUT ${code}
        COMMAND juce::juceaide binarydata "${A_NAMESPACE}" "${A_HEADER}" "${code_dir}" "${input_list}"
        COMMAND nimbral_binarydata_literals ${sources}
        DEPENDS ${inputs} "${input_list}" nimbral_binarydata_literals
        COMMENT "Embedding ${target} resources"
        VERBATIM)

    add_library(${target} STATIC ${code})
    target_include_directories(${target} INTERFACE "${code_dir}")
    target_compile_features(${target} PRIVATE cxx_std_17)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# No target but nimbral_juce may link a juce::juce_* module directly: doing so builds and runs
# but silently compiles that module a second time. The plug-in client wrappers are the
# exception JUCE itself adds.
function(nimbral_check_juce_linkage)
    nimbral_juce_consumers(targets)
    foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(libs ${t} LINK_LIBRARIES)
        if(NOT libs)
            continue()
        endif()
        foreach(l IN LISTS libs)
            if(l MATCHES "^juce::juce_(audio|core|data|dsp|events|graphics|gui|opengl|osc|cryptography|analytics|box2d|video|product)"
               AND NOT l MATCHES "^juce::juce_audio_plugin_client")
                message(FATAL_ERROR "${t} links ${l} directly; link nimbral_juce instead")
            endif()
        endforeach()
    endforeach()
endfunction()

# Every target made in this project, in every folder, but the JUCE library itself.
function(nimbral_juce_consumers out)
    get_property(dirs DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY SUBDIRECTORIES)
    set(all_dirs "${CMAKE_SOURCE_DIR}")
    while(dirs)
        list(POP_FRONT dirs d)
        list(APPEND all_dirs "${d}")
        get_property(sub DIRECTORY "${d}" PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${sub})
    endwhile()
    set(all)
    foreach(d IN LISTS all_dirs)
        get_property(targets DIRECTORY "${d}" PROPERTY BUILDSYSTEM_TARGETS)
        list(APPEND all ${targets})
    endforeach()
    list(REMOVE_ITEM all nimbral_juce)
    set(${out} ${all} PARENT_SCOPE)
endfunction()

# nimbral_add_generator(<name> SOURCES ...): a resource generator executable for the build
# machine, with the impulse-response generator library (tools/irgen) and JUCE linked.
function(nimbral_add_generator name)
    cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_include_directories(${name} PRIVATE "${NIMBRAL_ROOT}")
    target_link_libraries(${name} PRIVATE nimbral_irgen ${A_LINK})
endfunction()

# Embedded resources are data only, the same bytes in every build tree of this source. A tree
# given NIMBRAL_RESOURCES_FROM (the sanitizer builds) compiles none of them: each resource library
# links the one the plain tree built, and its header comes from there too.
function(nimbral_resources_from_plain_build)
    nimbral_juce_consumers(targets)
    foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(NOT type STREQUAL "STATIC_LIBRARY")
            continue()
        endif()
        get_target_property(srcs ${t} SOURCES)
        set(data TRUE)
        foreach(s IN LISTS srcs)
            if(NOT s MATCHES "/juce_binarydata_")
                set(data FALSE)
            endif()
        endforeach()
        if(NOT data OR NOT srcs)
            continue()
        endif()

        get_target_property(dir ${t} BINARY_DIR)
        file(RELATIVE_PATH rel "${CMAKE_BINARY_DIR}" "${dir}")
        set(plain_library "${NIMBRAL_RESOURCES_FROM}/${rel}/lib${t}.a")
        if(NOT EXISTS "${plain_library}")
            message(FATAL_ERROR "${plain_library} is missing: build ${NIMBRAL_RESOURCES_FROM} first")
        endif()
        get_target_property(includes ${t} INTERFACE_INCLUDE_DIRECTORIES)
        list(TRANSFORM includes REPLACE "^${CMAKE_BINARY_DIR}/" "${NIMBRAL_RESOURCES_FROM}/")
        set_target_properties(${t} PROPERTIES
            SOURCES "${NIMBRAL_ROOT}/cmake/empty.cpp"
            INTERFACE_INCLUDE_DIRECTORIES "${includes}")
        target_link_libraries(${t} INTERFACE "${plain_library}")
    endforeach()
endfunction()
