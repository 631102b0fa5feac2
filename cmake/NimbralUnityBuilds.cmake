# Unity builds: the sources of every target that links nimbral_juce are compiled in batches, each
# batch one translation unit that includes several of the target's .cpp files in turn.
#
# Parsing the JUCE module headers is most of the cost of one of our files, and a batch parses
# them once. (Precompiled JUCE headers were measured on these machines and lost: the header is
# some 300 MB, and mapping it into each compiler costs nearly what parsing the headers does.)
#
# What this asks of the code: the files of one target share a translation unit, so two of them
# must not define the same name at file scope, in an anonymous namespace or not (a "redefinition"
# or "ambiguous" error names both). Give such names a prefix, move a helper that two files copy
# into a shared header, or, where neither fits, keep the file out of the batches with
#     set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# in the folder's CMakeLists.txt.
#
# -DNIMBRAL_UNITY_BUILD=OFF compiles every file on its own again: quicker to rebuild one edited
# file, and it shows a file that compiles only because an earlier one in its batch included
# something for it.
#
# JUCE's plug-in targets (the shared-code target of juce_add_plugin and its format wrappers) are
# left as JUCE makes them: they compile one or two of JUCE's own files each.

option(NIMBRAL_UNITY_BUILD "Compile the sources of each target in batches" ON)
set(NIMBRAL_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")

# Whether <target> links <wanted>, directly or through the targets it links. Results are kept in
# global properties: the walk visits every target once.
function(_nimbral_links out target wanted)
    get_property(known GLOBAL PROPERTY _NIMBRAL_LINKS_${wanted}_${target} SET)
    if(known)
        get_property(result GLOBAL PROPERTY _NIMBRAL_LINKS_${wanted}_${target})
        set(${out} ${result} PARENT_SCOPE)
        return()
    endif()
    set_property(GLOBAL PROPERTY _NIMBRAL_LINKS_${wanted}_${target} FALSE)
    set(result FALSE)
    set(libs)
    foreach(p IN ITEMS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(l ${target} ${p})
        if(l)
            list(APPEND libs ${l})
        endif()
    endforeach()
    foreach(l IN LISTS libs)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
        if(l STREQUAL wanted)
            set(result TRUE)
            break()
        endif()
        if(TARGET ${l})
            _nimbral_links(sub ${l} ${wanted})
            if(sub)
                set(result TRUE)
                break()
            endif()
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY _NIMBRAL_LINKS_${wanted}_${target} ${result})
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# Turns unity builds on for every C++ target that links nimbral_juce, unless the target set
# UNITY_BUILD itself. Called once all targets exist, so that targets made without the helpers
# get it too.
function(nimbral_use_unity_builds)
    if(NOT NIMBRAL_UNITY_BUILD)
        return()
    endif()
    nimbral_juce_consumers(targets)
    foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(plugin ${t} JUCE_IS_PLUGIN)
        get_target_property(kind ${t} JUCE_TARGET_KIND_STRING)
        get_property(chosen TARGET ${t} PROPERTY UNITY_BUILD SET)
        if(plugin OR kind OR chosen)
            continue()
        endif()
        _nimbral_links(uses_juce ${t} nimbral_juce)
        if(NOT uses_juce)
            continue()
        endif()
        set_target_properties(${t} PROPERTIES
            UNITY_BUILD ON
            UNITY_BUILD_BATCH_SIZE ${NIMBRAL_UNITY_BATCH_SIZE})
        # GCC takes a type of an anonymous namespace in an included file for one shared through
        # a header; in a batch it is neither. __FILE__ (in test failure messages) names files
        # relative to the repository root, so that a batch's compiler-cache entry serves every
        # checkout.
        target_compile_options(${t} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage> "-fmacro-prefix-map=${NIMBRAL_ROOT}/=")
    endforeach()
endfunction()
