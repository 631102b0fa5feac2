/*
 * Builds the description a standalone program starts from by matching the product name against a
 * fixed table of versions and shell generations. The generation then selects the settings folder,
 * and folder and name together fix where the settings file lies. Changing a name or a row's
 * generation therefore leaves settings already saved behind.
 */
#include "framework/standalone/NimbralStandaloneProgram.h"

namespace
{
struct ProgramRow
{
    const char* name;
    const char* version;
    NimbralStandaloneGeneration generation;
};

constexpr ProgramRow programTable[] = {
    { "Tessaro",    "1.5.0", NimbralStandaloneGeneration::older },
    { "Mr Corvald", "1.1.2", NimbralStandaloneGeneration::newer },
    { "Brontak",    "1.0.0", NimbralStandaloneGeneration::newer },
    { "Glommet",    "1.5.0", NimbralStandaloneGeneration::older },
};
}

NimbralStandaloneProgram NimbralStandaloneProgram::forProduct (const juce::String& productName,
                                                               const juce::String& buildVersion,
                                                               ProcessorFactory factory)
{
    NimbralStandaloneProgram program;
    program.applicationName = productName;
    program.applicationVersion = buildVersion;
    program.createPluginFilter = std::move (factory);

    for (const auto& row : programTable)
    {
        // The match is exact and case-sensitive: "tessaro" finds no row and keeps the build
        // version and default generation.
        if (productName == row.name)
        {
            // The table's version overrides the build's, so Brontak built as 1.2.0 still reports
            // 1.0.0.
            program.applicationVersion = row.version;
            program.generation = row.generation;
        }
    }

    return program;
}

juce::String NimbralStandaloneProgram::settingsFolderName() const
{
    if (generation == NimbralStandaloneGeneration::older)
        return applicationName;

    // The slash becomes a folder level in settingsOptions(), giving Brontak the file Nimbral
    // DSP/Brontak/Brontak.settings.
    return "Nimbral DSP/" + applicationName;
}

juce::PropertiesFile::Options NimbralStandaloneProgram::settingsOptions() const
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    // JUCE's Linux rule puts a relative folder straight into the home folder; an absolute one
    // is taken as it is.
    options.folderName = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile (settingsFolderName())
                             .getFullPathName();
    options.commonToAllUsers = false;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 3000;
    return options;
}
