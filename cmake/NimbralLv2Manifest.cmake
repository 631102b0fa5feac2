# Completes the manifest JUCE's helper wrote into an LV2 bundle:
#   cmake -DMANIFEST=<manifest.ttl> -DURI=<plug-in URI> [-DCLASS=<class of the LV2 core vocabulary>]
#         -P NimbralLv2Manifest.cmake
# JUCE calls every effect a plain lv2:Plugin, which hosts list under no category, and describes
# its maintainer and release without saying that the plug-in is the project they belong to. The
# helper writes the manifest anew on every link, so the statement is added once after each.
set(types "<http://usefulinc.com/ns/doap#Project>")
if(CLASS)
    string(APPEND types " , <http://lv2plug.in/ns/lv2core#${CLASS}>")
endif()
file(READ "${MANIFEST}" text)
set(statement "<${URI}> a ${types} .")
string(FIND "${text}" "${statement}" found)
if(found EQUAL -1)
    file(APPEND "${MANIFEST}" "\n${statement}\n")
endif()
