/*
 * Turns clicks, drops and folder listings into cabinet choices for four slots, and lays the
 * section out in a main and an expanded form. A user file from the chooser or a drop goes through
 * loadCustomImpulseResponse, which asks the hook first, then updates names, lists and buttons and
 * posts a click that ends in choiceClicked. Pack clicks fan out to that same method, which keeps
 * activeEntries and lights the matching pack. userIrNames and userIrFolders are shared by the
 * chooser, the step buttons, the listings and the toggles, so they are set before the methods that
 * read them.
 */
#include "products/tessaro/editor/TessaroImpulseResponseSection.h"

#include <algorithm>

namespace tessaro
{
namespace
{
/** The stock toggles' names, by slot and pack. */
constexpr const char* stockNames[IRSection::numSlots][4] = {
    { "B E S T I A L_ir1", "B U R I E D_ir2", "B L A Z I N G_ir3", "I N H A L E R_ir4" },
    { "C O L O S S A L_ir1", "C R Y S T A L_ir2", "C U T T I N G_ir3", "C C C P_ir4" },
    { "M O N S T R O U S_ir1", "G L O R I O U S_ir2", "E N G A G I N G_ir3", "F A R T_spc_M E   U P_ir4" },
    { "R O U G H_ir1", "L U C I D_ir2", "W A R M I N G_ir3", "B A L D   A N D_spc_B E A U T I F U L_ir4" },
};

// In entry order, so index 3 is the custom pack and 4 the partner's. The rows of stockNames have
// no custom column: there index 3 is the partner's response.
constexpr const char* packNames[IRSection::numPacks] = { "R H Y T H M_ir_pack", "C L E A N S_ir_pack", "L E A D S_ir_pack",
                                                         "C U S T O M_ir_pack", "B R E N N I C_spc_D I G I T A L_ir_pack" };

/** The key of the browser's listing among the slots' (0-3). */
constexpr int browserListing = IRSection::numSlots;

// Slots run clockwise from the top left, so the left column is 0 and 3, not the even slots.
bool isLeftColumn (int slot)   { return slot == 0 || slot == 3; }
bool isUpperRow (int slot)     { return slot == 0 || slot == 1; }
}

//==============================================================================
int SourceItemListboxContents::getNumRows()
{
    return names.size();
}

void SourceItemListboxContents::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A row past the names, as after the list has shrunk, is left blank instead of being read out
    // of range.
    if (! juce::isPositiveAndBelow (row, names.size()))
        return;

    const auto h = (float) height;
    if (selected)
    {
        // The cast picks the 0-255 overload of withAlpha: 0x80 is about half opaque. A plain
        // number could land on the 0-1 float overload.
        g.setColour (palette->background.withAlpha ((juce::uint8) 0x80));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) width, h, 0.1f * h);
    }

    g.setColour (palette->labelText);
    g.setFont (fontOf (fontSet->lightTypeface, 0.7f * h));
    g.drawText (names[row], 5, 0, width - 5, height, juce::Justification::centredLeft, true);
}

juce::var SourceItemListboxContents::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // An empty var tells the list box not to start a drag. When several rows are passed, the first
    // one alone is described.
    if (rows.isEmpty() || ! juce::isPositiveAndBelow (rows[0], names.size()))
        return {};

    const auto base = fileFromPath (folder);
    if (base == juce::File())
        return {};

    // The rows hold bare file names, so the folder is joined on here; the drop handlers turn the
    // text back into a file and need the full path.
    return base.getChildFile (names[rows[0]]).getFullPathName();
}

//==============================================================================
BrennicLogo::BrennicLogo() = default;

void BrennicLogo::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;

    // The image sits in a square of 0.7 of the height, set in by 0.15: at height 200 that is 140
    // pixels from (30, 30). It is held to the left, shrunk if too large and never enlarged.
    const auto h = (float) getHeight();
    g.drawImage (image, { 0.15f * h, 0.15f * h, 0.7f * h, 0.7f * h },
                 juce::RectanglePlacement::xLeft | juce::RectanglePlacement::onlyReduceInSize);
}

//==============================================================================
IRSection::IRSection()
{
    partnerLogo.image = getAssetImage ("Brennic_Logo.png");

    // Maps entry numbers to buttons. For slot 2, entries 0-2 are stock buttons 8-10, entry 3 is
    // the slot's custom toggle and entry 4 is stock button 11. This must come before
    // createExpandedControls, which follows these pointers to set up each toggle.
    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto& group = slotGroups[(size_t) slot];
        for (int pack = 0; pack < 3; ++pack)
            group[(size_t) pack] = &stockIrButtons[(size_t) (slot * 4 + pack)];
        group[customEntry] = &customIrButtons[(size_t) slot];
        group[partnerPack] = &stockIrButtons[(size_t) (slot * 4 + 3)];
    }

    // A format manager starts with no formats, and loadCustomImpulseResponse passes this one to
    // canOpenAsAudio, so without this step no user file could be accepted.
    formatManager.registerBasicFormats();

    createExpandedControls();
    addExpandedControls();
    addAndMakeVisible (pad);
    createPowerAmpControls();
    createPowerAmpModeButtons();
    // Added after the pad so that they lie in front of it: both layouts place the switches over
    // the pad's corners.
    for (auto& slotSwitch : slotOnButtons)
        addAndMakeVisible (slotSwitch);
    addAndMakeVisible (irOnButton);
    nameButton (irOnButton, "IR ON_secondary_color");
    // Added hidden; packClicked makes it visible when the partner pack is chosen.
    addChildComponent (partnerLogo);
    addBaseControls();

    // Drops reach the section whether or not the editor has connected its hooks yet.
    for (int slot = 0; slot < numSlots; ++slot)
        slotTargets[(size_t) slot].onDrop = [this, slot]
        {
            loadCustomImpulseResponse (slot, fileFromPath (slotTargets[(size_t) slot].droppedPath));
        };
    folderTarget.onDrop = [this] { showFolder (fileFromPath (folderTarget.droppedPath)); };
}

IRSection::~IRSection()
{
    // The fade runs in the desktop's shared animator, which outlives the section, so it is stopped
    // before the logo goes. False means the logo does not jump to its final state first.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&partnerLogo, false);
    fileList.setModel (nullptr);
}

void IRSection::createPowerAmpControls()
{
    const std::array<std::pair<MinimalSlider*, const char*>, 3> knobs { { { &resonanceKnob, "resonance_minimal_secondary_color" },
                                                                          { &presenceKnob, "presence_minimal_secondary_color" },
                                                                          { &hotKnob, "hot_minimal_secondary_color" } } };
    for (const auto& [knob, name] : knobs)
    {
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->setName (name);
        addAndMakeVisible (knob);
    }

    resonanceLabel.setText ("RESO", juce::dontSendNotification);
    presenceLabel.setText ("PRES", juce::dontSendNotification);
    hotLabel.setText ("HOT", juce::dontSendNotification);
    for (auto* label : { &resonanceLabel, &presenceLabel, &hotLabel })
        addAndMakeVisible (label);
}

void IRSection::createPowerAmpModeButtons()
{
    nameButton (powerAmpModeButtons[0], "F L A T_secondary_color");
    nameButton (powerAmpModeButtons[1], "S T U D I O_secondary_color");
    nameButton (powerAmpModeButtons[2], "L I V E_secondary_color");
    for (auto& button : powerAmpModeButtons)
    {
        // Each voicing is bound to a parameter of its own, so it is the radio group that switches
        // the other two buttons off when one goes on.
        button.setRadioGroupId (powerAmpModeRadioGroup);
        addAndMakeVisible (button);
    }
    powerAmpModeButtons[0].setConnectedEdges (juce::Button::ConnectedOnRight);
    powerAmpModeButtons[1].setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    powerAmpModeButtons[2].setConnectedEdges (juce::Button::ConnectedOnLeft);
}

void IRSection::createExpandedControls()
{
    for (auto& target : slotTargets)
        target.pad = &pad;

    // The hint is added after the list and so covers it. Both are children of the target, which
    // makes their bounds relative to it.
    folderTarget.addAndMakeVisible (fileList);
    folderTarget.addAndMakeVisible (dropHint);
    fileList.setModel (&fileListModel);
    fileList.setMultipleSelectionEnabled (false);

    expandedOnlyControls.add (&packsLabel);
    expandedOnlyControls.add (&powerAmpLabel);
    expandedOnlyControls.add (&folderTarget);
    expandedOnlyControls.add (&exportButton);
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto s = (size_t) slot;
        for (auto* label : { &partnerLabels[s], &makerLabels[s] })
        {
            label->setJustificationType (juce::Justification::centred);
            expandedOnlyControls.add (label);
        }
        expandedOnlyControls.add (&externalButtons[s]);
        expandedOnlyControls.add (&slotTargets[s]);
        expandedOnlyControls.add (&previousButtons[s]);
        expandedOnlyControls.add (&nextButtons[s]);

        for (auto* toggle : slotGroups[s])
        {
            // Each slot has its own group, 1241 to 1244, so a choice in one slot leaves the others
            // alone. JUCE looks for group members among siblings, so the five toggles must also
            // share one parent, here the slot's target.
            toggle->setRadioGroupId (firstSlotRadioGroup + slot);
            slotTargets[s].addAndMakeVisible (toggle);
        }

        partnerLabels[s].setName ("brennicLabel" + juce::String (slot + 1));
        partnerLabels[s].setText ("BRENNIC\nDIGITAL", juce::dontSendNotification);
        makerLabels[s].setName ("nimbralLabel" + juce::String (slot + 1));
        makerLabels[s].setText ("NIMBRAL\nDSP", juce::dontSendNotification);
    }
    for (auto& pack : packButtons)
    {
        pack.setRadioGroupId (packRadioGroup);
        expandedOnlyControls.add (&pack);
    }

    // Stays off until updateCustomButton finds a file name for the slot. A disabled button also
    // ignores triggerClick, so the custom pack passes over slots without a file.
    for (auto& custom : customIrButtons)
        custom.setEnabled (false);
    packButtons[customEntry].setEnabled (false);

    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto s = (size_t) slot;
        for (int pack = 0; pack < 4; ++pack)
            nameButton (stockIrButtons[s * 4 + (size_t) pack], stockNames[slot][pack]);
        nameButton (customIrButtons[s], "C U S T O M_ir_custom");
        nameButton (previousButtons[s], "switch_previous");
        nameButton (nextButtons[s], "switch_next");
        nameButton (externalButtons[s], "external" + juce::String (slot + 1));
        nameButton (slotOnButtons[s], "IR " + juce::String (slot + 1) + "_secondary_color");
    }
    for (int pack = 0; pack < numPacks; ++pack)
        nameButton (packButtons[(size_t) pack], packNames[pack]);
    nameButton (exportButton, "E X P O R T");

    packsLabel.setText ("P  A  C  K  S", juce::dontSendNotification);
    powerAmpLabel.setText ("P O W E R   A M P", juce::dontSendNotification);
    packsLabel.setJustificationType (juce::Justification::centred);
    powerAmpLabel.setJustificationType (juce::Justification::centred);
}

// The entry toggles and packs are not bound here: their choice leaves the section through
// onImpulseResponseChosen. The bindings hold the controls' addresses, so they are valid no longer
// than the section.
ParameterBindings IRSection::parameterBindings()
{
    return { { &standbyButton, "irSectionOn" },          { &irOnButton, "test1" },
             { &slotOnButtons[0], "irOn1" },             { &slotOnButtons[1], "irOn2" },
             { &slotOnButtons[2], "irOn3" },             { &slotOnButtons[3], "irOn4" },
             { &powerAmpModeButtons[0], "powerampFlat" }, { &powerAmpModeButtons[1], "powerampStudio" },
             { &powerAmpModeButtons[2], "powerampLive" }, { &resonanceKnob, "resonance" },
             { &presenceKnob, "presence" },               { &hotKnob, "pwrAmpHot" } };
}

// Until this has run, the entry toggles have no onClick, so the click posted by packClicked or
// loadCustomImpulseResponse would not reach choiceClicked.
void IRSection::connectCallbacks()
{
    for (auto* knob : { &resonanceKnob, &presenceKnob, &hotKnob })
        knob->onValueChange = [this] { callHook (onPowerAmpChanged); };

    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto s = (size_t) slot;
        externalButtons[s].onClick = [this, slot] { chooseCustomImpulseResponse (slot); };
        slotOnButtons[s].onClick = [this] { updatePadSlotSwitches(); };
        previousButtons[s].onClick = [this, slot] { stepCustomImpulseResponse (slot, false); };
        nextButtons[s].onClick = [this, slot] { stepCustomImpulseResponse (slot, true); };
        for (int entry = 0; entry < numEntries; ++entry)
            slotGroups[s][(size_t) entry]->onClick = [this, slot, entry] { choiceClicked (slot, entry); };
    }

    for (int pack = 0; pack < numPacks; ++pack)
        packButtons[(size_t) pack].onClick = [this, pack] { packClicked (pack); };

    exportButton.onClick = [this] { callHook (onExport); };
    // Takes in switch states that were set before the handlers above existed.
    updatePadSlotSwitches();
}

//==============================================================================
void IRSection::choiceClicked (int slot, int entry)
{
    // The radio group also reports the toggle it switches off: only the chosen one counts.
    if (! slotGroups[(size_t) slot][(size_t) entry]->getToggleState())
        return;

    // The hook runs before activeEntries is updated, so code called from it still sees the slot's
    // previous entry there.
    callHook (onImpulseResponseChosen, slot, entry);
    activeEntries[(size_t) slot] = entry;

    // The pack buttons follow the slots: entries {2, 2, 2, 2} light LEADS, while {2, 0, 2, 2} is a
    // mix and lights CUSTOM. When every slot is on its own file neither branch runs; slots change
    // one at a time, so a mix came before. No notification is sent, as that would call packClicked
    // and overwrite the slots.
    const auto first = activeEntries[0];
    const bool allEqual = std::all_of (activeEntries.begin(), activeEntries.end(), [first] (int e) { return e == first; });
    if (! allEqual)
        packButtons[customEntry].setToggleState (true, juce::dontSendNotification);
    else if (first != customEntry)
        packButtons[(size_t) first].setToggleState (true, juce::dontSendNotification);
}

void IRSection::packClicked (int pack)
{
    if (! packButtons[(size_t) pack].getToggleState())
        return;

    // triggerClick posts the click, so the slots change after this method has returned. Going from
    // {0, 0, 0, 0} to LEADS, the first click gives {2, 0, 0, 0} and lights CUSTOM for a moment;
    // the fourth gives {2, 2, 2, 2} and lights LEADS again.
    for (auto& group : slotGroups)
        group[(size_t) pack]->triggerClick();

    if (pack == partnerPack)
    {
        partnerLogo.setVisible (true);
        // Each fade ends at alpha 0, so the start value has to be set again every time. The bounds
        // are passed unchanged, so the logo fades without moving, quickly at first and then more
        // slowly.
        partnerLogo.setAlpha (0.5f);
        juce::Desktop::getInstance().getAnimator().animateComponent (&partnerLogo, partnerLogo.getBounds(), 0.0f,
                                                                      partnerFadeMilliseconds, false, 3.0, 0.2);
    }
}

void IRSection::selectSlotEntry (int slot, int entry)
{
    if (! juce::isPositiveAndBelow (slot, numSlots) || ! juce::isPositiveAndBelow (entry, numEntries))
        return;

    // At once, not through a posted click: the caller's refresh is a bulk change, and a click
    // arriving after it would count as the player's edit of the loaded sound.
    slotGroups[(size_t) slot][(size_t) entry]->setToggleState (true, juce::dontSendNotification);
    // Setting the state without notification skips onClick, so the handler is called directly. The
    // toggle is already on, which lets it past the check there, and the hook and pack buttons
    // follow as for a click.
    choiceClicked (slot, entry);
}

void IRSection::updatePadSlotSwitches()
{
    // The pad counts its corners from the top right, one step on from the slots: corner c belongs
    // to slot (c + 1) % 4, so corner 3 is slot 0.
    pad.cornerEnabled = { slotOnButtons[1].getToggleState(), slotOnButtons[2].getToggleState(),
                          slotOnButtons[3].getToggleState(), slotOnButtons[0].getToggleState() };
    // Before the first layout the pad has no size to draw glows in; cornerEnabled is stored all
    // the same.
    if (pad.getWidth() > 0)
    {
        pad.updateCornerGlows();
        pad.repaint();
    }
}

//==============================================================================
void IRSection::loadCustomImpulseResponse (int slot, const juce::File& file)
{
    if (! juce::isPositiveAndBelow (slot, numSlots) || ! canOpenAsAudio (formatManager, file))
        return;
    // The hook is asked before any member changes, so a refusal leaves the old name, folder and
    // lists in place.
    if (onCustomImpulseResponseLoaded != nullptr && ! onCustomImpulseResponseLoaded (slot, file))
        return;

    const auto s = (size_t) slot;
    // Name and folder come first because the calls below read them: collectSiblingFiles lists the
    // folder and looks for the name in it, and updateCustomButton shows the name.
    userIrNames[s] = userFileDisplayName (file);
    userIrFolders[s] = file.getParentDirectory().getFullPathName();
    collectSiblingFiles (slot);
    showFolder (file.getParentDirectory());
    updateCustomButton (slot);
    packButtons[customEntry].setEnabled (true);
    // Must follow updateCustomButton, which enables the toggle; a disabled one would drop the
    // click. The click arrives later as choiceClicked (slot, 3), which tells the hook and, if the
    // slots now differ, lights the CUSTOM pack.
    customIrButtons[s].triggerClick();
}

juce::File IRSection::chooserStartFolder (int slot) const
{
    if (juce::isPositiveAndBelow (slot, numSlots))
        if (const auto own = fileFromPath (userIrFolders[(size_t) slot]); own != juce::File())
            return own;

    // Counts down, so the highest slot wins: if slot 1 has no folder but 0 and 3 do, the chooser
    // opens in slot 3's.
    for (int other = numSlots - 1; other >= 0; --other)
        if (other != slot)
            if (const auto folder = fileFromPath (userIrFolders[(size_t) other]); folder != juce::File())
                return folder;

    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

void IRSection::chooseCustomImpulseResponse (int slot)
{
    // Kept in a member because launchAsync returns at once and the chooser must live until the
    // user has answered.
    fileChooser = std::make_unique<juce::FileChooser> ("Choose a file to open...", chooserStartFolder (slot), "*.wav", true, false, this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::Component::SafePointer<IRSection> (this), slot] (const juce::FileChooser& chooser)
                              {
                                  // The section may be deleted while the dialog is open; the safe
                                  // pointer is then null and the answer is dropped.
                                  if (safe != nullptr)
                                      safe->takeChosenFile (slot, chooser.getResult());
                              });
}

void IRSection::takeChosenFile (int slot, const juce::File& file)
{
    // Cancelling the dialog gives an empty File, which leaves the slot as it is.
    if (file != juce::File())
        loadCustomImpulseResponse (slot, file);
}

void IRSection::collectSiblingFiles (int slot)
{
    if (! juce::isPositiveAndBelow (slot, numSlots))
        return;

    const auto s = (size_t) slot;
    const bool showSteps = expanded && userIrFolders[s].isNotEmpty();
    previousButtons[s].setVisible (showSteps);
    nextButtons[s].setVisible (showSteps);
    // The old list goes at once, so the step buttons do nothing until the new listing arrives,
    // instead of stepping through files of the former folder.
    slotFileLists[s].clear();
    slotFilePositions[s] = 0;

    // The slot number is the listing's key; the browser uses 4, which keeps it apart from the
    // slots' 0-3.
    scanner.list (slot, fileFromPath (userIrFolders[s]), WavFolderScanner::Length::underOneSecond,
                  [this, s] (const juce::StringArray& names)
                  {
                      auto& list = slotFileLists[s];
                      list = names;
                      // Sorted before the search, because the position found is an index into the
                      // sorted list. The name is read when the result arrives, not when the scan
                      // starts. Without a match the position stays 0.
                      sortFileNames (list);
                      slotFilePositions[s] = 0;
                      for (int i = 0; i < list.size(); ++i)
                          if (nameBeforeWavExtension (list[i]) == userIrNames[s])
                              slotFilePositions[s] = i;
                  });
}

void IRSection::stepCustomImpulseResponse (int slot, bool forward)
{
    if (! juce::isPositiveAndBelow (slot, numSlots))
        return;

    const auto s = (size_t) slot;
    const auto& list = slotFileLists[s];
    if (list.isEmpty())
        return;

    const auto count = list.size();
    // Wraps at both ends. With 3 files, back from 0 gives -1 % 3 = -1, then (-1 + 3) % 3 = 2;
    // forward from 2 gives 3 % 3 = 0. The second % is needed because C++ keeps the sign of a
    // negative remainder. The empty list was turned away above, so count is not zero.
    const auto position = ((slotFilePositions[s] + (forward ? 1 : -1)) % count + count) % count;
    const auto file = fileFromPath (userIrFolders[s]).getChildFile (list[position]);
    if (onCustomImpulseResponseLoaded != nullptr && ! onCustomImpulseResponseLoaded (slot, file))
        return;

    // Moved only once the hook has taken the file, so a refused one leaves the position where it
    // was. The slot's chosen entry is not touched here.
    slotFilePositions[s] = position;
    userIrNames[s] = list[position];
    updateCustomButton (slot);
}

void IRSection::showFolder (const juce::File& folder)
{
    // Names are cleared together with the change of folder: a drag joins the two, and an old name
    // under the new folder would give a wrong path. The hint shows until the listing brings names.
    fileListModel.names.clear();
    fileListModel.folder = folder.getFullPathName();
    dropHint.setVisible (true);
    fileList.updateContent();

    scanner.list (browserListing, folder, WavFolderScanner::Length::underOneSecond, [this] (const juce::StringArray& names)
    {
        fileListModel.names = names;
        dropHint.setVisible (names.isEmpty());
        fileList.updateContent();
        // The new listing may have as many rows as the old one, so the rows are redrawn whatever
        // their number.
        fileList.repaint();
    });
}

void IRSection::updateCustomButton (int slot)
{
    if (! juce::isPositiveAndBelow (slot, numSlots))
        return;

    const auto s = (size_t) slot;
    const auto& name = userIrNames[s];
    nameButton (customIrButtons[s], (name.isEmpty() ? juce::String ("C U S T O M") : name) + "_ir_button");
    customIrButtons[s].repaint();
    // The toggle is usable exactly when the slot has a name; with none it shows the placeholder
    // caption.
    customIrButtons[s].setEnabled (name.isNotEmpty());

    // One slot with a file is enough to make the custom pack available.
    const bool anyFile = std::any_of (userIrNames.begin(), userIrNames.end(), [] (const juce::String& n) { return n.isNotEmpty(); });
    packButtons[customEntry].setEnabled (anyFile);
}

void IRSection::showUserFiles (const std::array<juce::String, numSlots>& names, const std::array<juce::String, numSlots>& folders)
{
    userIrNames = names;
    userIrFolders = folders;

    // Every slot, also one without a file: a stale name from before must not stay on show.
    for (int slot = 0; slot < numSlots; ++slot)
        updateCustomButton (slot);

    for (int slot = 0; slot < numSlots; ++slot)
        if (folders[(size_t) slot].isNotEmpty())
            collectSiblingFiles (slot);

    // There is one browser for four slots, so it takes the first folder found and the loop stops
    // there.
    for (const auto& folder : folders)
        if (folder.isNotEmpty())
        {
            showFolder (fileFromPath (folder));
            break;
        }
}

//==============================================================================
void IRSection::layoutMainControls()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // At height 400, k is 100 and yk is 70. Resonance and presence are placed evenly about 0.22 of
    // the width, and the hot knob is centred below them at y 190, 20 pixels under their lower edge
    // at 170.
    const auto k = 0.25f * h, yk = 0.3f * k + 0.1f * h;

    presenceKnob.setBounds (truncatedBounds (0.44f * w - 0.02f * w - k, yk, k, k));
    resonanceKnob.setBounds (truncatedBounds (0.02f * w, yk, k, k));
    hotKnob.setBounds (truncatedBounds (0.22f * w - 0.5f * k, 1.5f * k + 0.1f * h, k, k));

    const auto y = h - 0.117f * h;
    // FLAT is held to the left, LIVE ends 0.054 h before 0.65 w, and STUDIO is centred at 0.325 w.
    // They touch when the width is about 1.205 times the height: at 482 by 400, FLAT ends and
    // STUDIO starts near 102.6. A wider section leaves gaps.
    powerAmpModeButtons[0].setBounds (truncatedBounds (0.054f * h, y, 0.2025f * h, 0.09f * h));
    powerAmpModeButtons[1].setBounds (truncatedBounds (0.325f * w - 0.135f * h, y, 0.27f * h, 0.09f * h));
    powerAmpModeButtons[2].setBounds (truncatedBounds (0.65f * w - 0.054f * h - 0.2025f * h, y, 0.2025f * h, 0.09f * h));

    const auto cx = w - 0.4f * h - 0.0096f * h;
    pad.setBounds (truncatedBounds (cx - 0.34f * h, 0.52f * h - 0.34f * h, 0.68f * h, 0.68f * h));

    // The switches stand 0.04 h inside a square of 0.8 h that shares the pad's centre. At height
    // 400 the pad covers y 72 to 344 and the switches 64 to 108 and 308 to 352, so each reaches
    // slightly past the pad's edge.
    const auto leftX = cx - 0.4f * h + 0.04f * h, rightX = cx - 0.4f * h - 0.04f * h + 0.8f * h - 0.22f * h;
    const auto topY = 0.52f * h - 0.4f * h + 0.04f * h, bottomY = 0.52f * h - 0.4f * h + 0.8f * h - 0.11f * h - 0.04f * h;
    for (int slot = 0; slot < numSlots; ++slot)
        slotOnButtons[(size_t) slot].setBounds (truncatedBounds (isLeftColumn (slot) ? leftX : rightX,
                                                                 isUpperRow (slot) ? topY : bottomY, 0.22f * h, 0.11f * h));

    irOnButton.setBounds (truncatedBounds (w - 0.189f * h - 0.054f * h, y, 0.189f * h, 0.09f * h));

    const auto labelSize = (int) (0.24f * k);
    placeCaption (resonanceLabel, resonanceKnob, 11, labelSize);
    placeCaption (presenceLabel, presenceKnob, 11, labelSize);
    placeCaption (hotLabel, hotKnob, 11, labelSize);
}

void IRSection::layoutExpandedControls()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // At height 1000: margin 50, toggle 40, gap 4, row pitch 44, column width 148. The pad below
    // is the smaller of 0.6 h and 0.35 w; at width 1600 that gives 560, with its corner at (815,
    // 160).
    const auto m = 0.05f * h, toggleHeight = 0.04f * h, r = 0.004f * h, pitch = toggleHeight + r, L = 3.7f * toggleHeight;
    const auto P = juce::jmin (0.6f * h, 0.35f * w);
    const auto px = 0.4f * w + (0.6f * w - P - m) / 2.0f, py = (h - 0.12f * h - P) / 2.0f;

    folderTarget.setBounds (truncatedBounds (m, 0.12f * h, 0.35f * w, 0.45f * h));
    // Relative to folderTarget, hence the zero origin and the same size as the target.
    fileList.setBounds (truncatedBounds (0.0f, 0.0f, 0.35f * w, 0.45f * h));
    dropHint.setBounds (fileList.getBounds());
    dropHint.setVisible (fileListModel.getNumRows() == 0);

    const auto u = 0.2f * w, knobY = h - 4.0f * m - 0.15f * h;
    // The order differs from the main layout: presence is on the left here, resonance in the
    // middle and hot on the right.
    presenceKnob.setBounds (truncatedBounds (u - 0.225f * h - m, knobY, 0.15f * h, 0.15f * h));
    resonanceKnob.setBounds (truncatedBounds (u - 0.075f * h, knobY, 0.15f * h, 0.15f * h));
    hotKnob.setBounds (truncatedBounds (u + 0.075f * h + m, knobY, 0.15f * h, 0.15f * h));
    const auto labelSize = (int) (0.036f * h);
    placeCaption (resonanceLabel, resonanceKnob, 3, labelSize);
    placeCaption (presenceLabel, presenceKnob, 3, labelSize);
    placeCaption (hotLabel, hotKnob, 3, labelSize);

    powerAmpModeButtons[0].setBounds (truncatedBounds (u - 0.075f * h - m - 0.1125f * h, 0.84f * h, 0.1125f * h, 0.06f * h));
    powerAmpModeButtons[1].setBounds (truncatedBounds (u - 0.075f * h, 0.84f * h, 0.15f * h, 0.06f * h));
    powerAmpModeButtons[2].setBounds (truncatedBounds (u + 0.075f * h + m, 0.84f * h, 0.1125f * h, 0.06f * h));
    powerAmpLabel.setFont (fontOf (fontSet->lightTypeface, 0.03f * h));
    powerAmpLabel.setBounds (truncatedBounds (u - 0.17f * h, 0.92f * h, 0.34f * h, 0.03f * h));

    pad.setBounds (truncatedBounds (px, py, P, P));
    partnerLogo.setBounds (pad.getBounds());

    irOnButton.setBounds (truncatedBounds (px + (0.35f * w - 2.0f * m) / 2.0f, 0.035f * h, 2.0f * m, m));
    exportButton.setBounds (truncatedBounds (px + 0.35f * w - 3.0f * m, 0.035f * h, 3.0f * m, m));

    const auto labelWidth = 0.096f * h;
    // The lower limit keeps the font height above zero while the section has no size yet.
    const auto labelFont = fontOf (fontSet->lightTypeface, juce::jlimit (0.1f, 10000.0f, 0.32f * toggleHeight));
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto s = (size_t) slot;
        const bool left = isLeftColumn (slot), upper = isUpperRow (slot);
        const auto columnX = left ? px - L - m : px + P + m;
        // The lower slots' partner toggle is half a toggle taller, as their names there are the
        // longest. At height 1000 the columns are 212 and 232 high, and X (0 or 20) moves the
        // custom toggle down by the same amount.
        const auto columnHeight = upper ? 5.0f * toggleHeight + 3.0f * r : 5.5f * toggleHeight + 3.0f * r;
        const auto columnY = upper ? py - r : py + P + r - (5.5f * toggleHeight + 3.0f * r) - 0.03f * h;
        const auto X = upper ? 0.0f : 0.5f * toggleHeight;

        slotTargets[s].setBounds (truncatedBounds (columnX, columnY, 1.05f * L, columnHeight));
        auto& group = slotGroups[s];
        for (int entry = 0; entry < 3; ++entry)
            group[(size_t) entry]->setBounds (truncatedBounds (0.025f * L, (float) entry * pitch, L, toggleHeight));
        group[partnerPack]->setBounds (truncatedBounds (0.025f * L, 3.0f * pitch, L, toggleHeight + X));
        group[customEntry]->setBounds (truncatedBounds (0.025f * L, 4.0f * pitch + X, L, toggleHeight));

        const auto labelX = left ? columnX + 1.05f * L - 0.15f * labelWidth : columnX - 0.85f * labelWidth;
        const auto partnerY = columnY + columnHeight - toggleHeight - r - (X + toggleHeight) / 2.0f - 0.016f * h;
        // Centres the label on the second toggle: at height 1000 that row runs from 44 to 84 and
        // the label's middle is at 64.
        const auto makerY = columnY + toggleHeight + r + 0.5f * toggleHeight - 0.016f * h;
        for (auto* label : { &partnerLabels[s], &makerLabels[s] })
        {
            label->setColour (juce::Label::textColourId, palette->mutedText);
            label->setFont (labelFont);
        }
        partnerLabels[s].setBounds (truncatedBounds (labelX, partnerY, labelWidth, 0.032f * h));
        makerLabels[s].setBounds (truncatedBounds (labelX, makerY, labelWidth, 0.032f * h));

        externalButtons[s].setBounds (truncatedBounds (columnX + 0.525f * L - 0.03f * h, columnY + columnHeight + 0.0024f * h,
                                                       0.06f * h, 0.06f * h));
        slotOnButtons[s].setBounds (truncatedBounds (left ? px : px + P - 0.11f * h, upper ? py : py + P - 0.055f * h,
                                                     0.11f * h, 0.055f * h));

        // Level with the custom toggle, the fifth row, since the two step buttons change that
        // slot's user file.
        const auto stepY = columnY + 4.0f * pitch + X + 0.004f * h;
        previousButtons[s].setBounds (truncatedBounds (columnX - pitch, stepY, 0.032f * h, 0.032f * h));
        nextButtons[s].setBounds (truncatedBounds (columnX + L + r, stepY, 0.032f * h, 0.032f * h));
        previousButtons[s].setVisible (userIrFolders[s].isNotEmpty());
        nextButtons[s].setVisible (userIrFolders[s].isNotEmpty());
    }

    // Left to right: RHYTHM, CLEANS, LEADS, the partner pack (taller, centred on the row), CUSTOM.
    const auto packWidth = 0.204f * h, packPitch = packWidth + 0.01f * h;
    // Five packs of 0.204 h and four gaps of 0.01 h make 1.06 h, centred under the pad. With the
    // pad at x 815 and 560 wide, at height 1000, the row starts at 815 + 280 - 530 = 565.
    const auto rowLeft = px + P / 2.0f - (5.0f * packWidth + 4.0f * 0.01f * h) / 2.0f;
    for (int pack = 0; pack < numPacks; ++pack)
    {
        // Swaps the last two places on screen: index 3, CUSTOM, goes to position 4 and index 4,
        // the partner pack, to position 3. The button indexes stay equal to the entries.
        const auto position = pack == customEntry ? 4 : (pack == partnerPack ? 3 : pack);
        const auto x = rowLeft + (float) position * packPitch;
        if (pack == partnerPack)
            packButtons[(size_t) pack].setBounds (truncatedBounds (x, 0.84f * h - 0.015f * h, packWidth, 0.09f * h));
        else
            packButtons[(size_t) pack].setBounds (truncatedBounds (x, 0.84f * h, packWidth, 0.06f * h));
    }

    packsLabel.setFont (fontOf (fontSet->lightTypeface, 0.033f * h));
    packsLabel.setBounds (truncatedBounds (px + P / 2.0f - 0.102f * h, 0.95f * h - 0.033f * h, 0.204f * h, 0.033f * h));
}
}
