// The two-slot cabinet: interpolation over the grid, the slot mix and its length, the
// effective mix of the slot switches, the timer's coalescing, the loaded notifications and
// the audio path; and the stock grids: names, the embedded grids and broken grid text.

#include "products/corvald/dsp/PelmarkCab.h"
#include "products/corvald/dsp/PelmarkStockGrids.h"
#include "products/corvald/tests/CorvaldRig.h"

#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

using pelmark::PelmarkCab;
using pelmark::StockGrid;

namespace
{
/** 11 x 16 cells; cell (d, e) holds `value (d, e)` in every sample and is `length (d, e)`
    samples long. */
template <typename Value, typename Length>
StockGrid makeGrid (Value value, Length length)
{
    StockGrid grid;
    for (int d = 0; d < 11; ++d)
    {
        grid.emplace_back();
        for (int e = 0; e < 16; ++e)
        {
            juce::AudioBuffer<float> cell (1, length (d, e));
            for (int i = 0; i < cell.getNumSamples(); ++i)
                cell.setSample (0, i, value (d, e, i));
            grid.back().push_back (std::move (cell));
        }
    }
    return grid;
}

StockGrid constantGrid (float v, int length = 64)
{
    return makeGrid ([v] (int, int, int) { return v; }, [length] (int, int) { return length; });
}

/** A cabinet over two grids of its own, with silent 4096-sample user responses. */
struct CabRig
{
    CabRig (StockGrid g1, StockGrid g2) : grids { std::move (g1), std::move (g2) }
    {
        for (int s = 0; s < 2; ++s)
        {
            cab.setBuffersReady (s, true);
            cab.requestIRUpdate (s);
        }
        cab.onImpulseResponsesLoaded = [this] (bool both) { notifications.push_back (both); };
    }

    std::array<StockGrid, 2> grids;
    std::array<juce::AudioBuffer<float>, 2> user { juce::AudioBuffer<float> (1, 4096), juce::AudioBuffer<float> (1, 4096) };
    PelmarkCab cab { pelmark::CabinetSources { { &grids[0], &grids[1] },
                                               [this] (int slot, juce::AudioBuffer<float>& d)
                                               {
                                                   user[(size_t) slot].clear();
                                                   d.makeCopyOf (user[(size_t) slot]);
                                               } } };
    std::vector<bool> notifications;
};
}

TEST (CorvaldCabinet, InterpolatesBilinearlyOverTheFourNeighbours)
{
    // Cell values rise by 1 per position and by 100 per distance, so the bilinear blend is
    // 1000 z + 15 x exactly; each cell's length is 10 + d + e, so the shortest neighbour is
    // the one at (d, e).
    const auto grid = makeGrid ([] (int d, int e, int) { return (float) (100 * d + e); },
                                [] (int d, int e) { return 10 + d + e; });

    struct Case { float x, z, expected; int length; };
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f, 10 },          // exactly grid[0][0]
        { 1.0f, 0.0f, 14.85f, 24 },        // position 1.0 is used as 0.99: columns 14 and 15, 0.85 on 15
        { 0.5f, 0.5f, 507.5f, 22 },
        { 0.2f, 1.0f, 993.0f, 22 },        // distance 1.0 is used as 0.99: rows 9 and 10
        { -0.3f, 0.05f, 50.0f, 10 },       // below 0 is 0
    };

    for (const auto& c : cases)
    {
        const auto r = PelmarkCab::interpolate (grid, c.x, c.z);
        ASSERT_EQ (r.getNumSamples(), c.length) << c.x << ", " << c.z;
        EXPECT_NEAR (r.getSample (0, 0), c.expected, 1.0e-2f) << c.x << ", " << c.z;
        EXPECT_NEAR (r.getSample (0, c.length - 1), c.expected, 1.0e-2f);
    }

    // A grid missing a neighbour gives nothing rather than reading past it.
    StockGrid partial (grid.begin(), grid.begin() + 3);
    EXPECT_EQ (PelmarkCab::interpolate (partial, 0.5f, 0.5f).getNumSamples(), 0);
    EXPECT_EQ (PelmarkCab::interpolate (partial, 0.5f, 0.1f).getNumSamples(), 18);
}

TEST (CorvaldCabinet, MixKeepsTheLongerSlotWhole)
{
    juce::AudioBuffer<float> shortOne (1, 100), longOne (1, 300);
    for (int i = 0; i < 100; ++i) shortOne.setSample (0, i, 1.0f);
    for (int i = 0; i < 300; ++i) longOne.setSample (0, i, 1.0f);

    for (const bool longSecond : { true, false })
    {
        juce::AudioBuffer<float> mixed;
        PelmarkCab::mixSlots (mixed, longSecond ? shortOne : longOne, longSecond ? longOne : shortOne, 0.25f);

        ASSERT_EQ (mixed.getNumSamples(), 300);
        EXPECT_FLOAT_EQ (mixed.getSample (0, 50), 1.0f);
        // Past the shorter response only the longer one sounds, at its own weight.
        EXPECT_FLOAT_EQ (mixed.getSample (0, 200), longSecond ? 0.25f : 0.75f);
        EXPECT_FLOAT_EQ (mixed.getSample (0, 299), longSecond ? 0.25f : 0.75f);
    }
}

TEST (CorvaldCabinet, SlotSwitchesDecideTheEffectiveMix)
{
    struct Case { bool first, second; float expectedSample; };
    const Case cases[] = { { true, true, 1.27f }, { true, false, 1.0f }, { false, true, 2.0f }, { false, false, 1.27f } };

    for (const auto& c : cases)
    {
        CabRig rig (constantGrid (1.0f), constantGrid (2.0f));
        rig.cab.setMix (0.27f);
        rig.cab.setSlotOn (0, c.first);
        rig.cab.setSlotOn (1, c.second);
        rig.cab.updateNow();

        const auto mixed = rig.cab.getMixedImpulseResponse();
        ASSERT_EQ (mixed.getNumSamples(), 64);
        EXPECT_NEAR (mixed.getSample (0, 10), c.expectedSample, 1.0e-5f) << c.first << c.second;
    }
}

TEST (CorvaldCabinet, SettersOnlyAskAndTheTimerInterpolatesOnceWithTheLastValue)
{
    const auto grid = makeGrid ([] (int d, int e, int) { return (float) (100 * d + e); }, [] (int, int) { return 32; });
    CabRig rig (grid, grid);
    rig.cab.updateNow();
    rig.notifications.clear();

    for (const float x : { 0.1f, 0.5f, 0.9f })
        rig.cab.setPosition (0, x);
    rig.cab.setDistance (0, 0.3f);

    // Nothing is interpolated where the setters run.
    EXPECT_NEAR (rig.cab.getStockImpulseResponse (0).getSample (0, 0), 507.5f, 1.0e-2f);

    rig.cab.updateNow();
    EXPECT_NEAR (rig.cab.getStockImpulseResponse (0).getSample (0, 0), 300.0f + 13.5f, 1.0e-2f);
    EXPECT_TRUE (rig.notifications.empty());
}

TEST (CorvaldCabinet, ReportsEachSlotOnceAndWaitsForReadyGrids)
{
    CabRig rig (constantGrid (1.0f), constantGrid (1.0f));
    rig.cab.setBuffersReady (1, false);

    rig.cab.updateNow();
    EXPECT_EQ (rig.notifications, std::vector<bool> ({ false }));
    EXPECT_FALSE (rig.cab.areBothLoaded());

    rig.cab.setBuffersReady (1, true);
    rig.cab.updateNow();
    EXPECT_EQ (rig.notifications, std::vector<bool> ({ false, true }));
    EXPECT_TRUE (rig.cab.areBothLoaded());

    rig.cab.setMix (0.8f);
    rig.cab.updateNow();
    EXPECT_EQ (rig.notifications.size(), 2u);
}

TEST (CorvaldCabinet, ExternalSlotWithoutAFilePlaysSilence)
{
    CabRig rig (constantGrid (1.0f), constantGrid (1.0f));
    rig.cab.prepareCabinet ({ 44100.0, 64, 2 });
    rig.cab.setExternal (0, true);
    rig.cab.setSlotOn (1, false);
    rig.cab.updateNow();

    const auto mixed = rig.cab.getMixedImpulseResponse();
    EXPECT_EQ (mixed.getNumSamples(), 4096);
    EXPECT_EQ (mixed.getMagnitude (0, mixed.getNumSamples()), 0.0f);

    rig.cab.setExternal (0, false);
    rig.cab.updateNow();
    EXPECT_EQ (rig.cab.getMixedImpulseResponse().getNumSamples(), 64);
}

TEST (CorvaldCabinet, PlaysFromTheFirstBlockAfterPreparePassesAudioUntilLoadedAndWhileBothSlotsAreOff)
{
    // Every cell is an impulse at sample 20: once the cabinet plays, the output is the input
    // 20 samples later.
    const auto impulseGrid = makeGrid ([] (int, int, int i) { return i == 20 ? 1.0f : 0.0f; }, [] (int, int) { return 64; });

    const auto runImpulse = [] (PelmarkCab& cab)
    {
        juce::AudioBuffer<float> b (1, 64);
        b.clear();
        b.setSample (0, 0, 1.0f);
        juce::dsp::AudioBlock<float> block (b);
        cab.process (juce::dsp::ProcessContextReplacing<float> (block));
        return b;
    };
    const auto isDelayed = [] (const juce::AudioBuffer<float>& out)
    {
        return std::abs (out.getSample (0, 0)) < 1.0e-3f && std::abs (out.getSample (0, 20)) > 0.1f;
    };

    // Both grids ready: the prepare builds the cabinet, no message loop needed.
    {
        CabRig rig (impulseGrid, impulseGrid);
        rig.cab.prepareCabinet ({ 44100.0, 64, 1 });
        EXPECT_TRUE (isDelayed (runImpulse (rig.cab)));
        EXPECT_TRUE (rig.cab.areBothLoaded());

        rig.cab.updateNow();
        EXPECT_EQ (rig.notifications, std::vector<bool> ({ false, true }));

        rig.cab.setSlotOn (0, false);
        rig.cab.setSlotOn (1, false);
        const auto off = runImpulse (rig.cab);
        EXPECT_EQ (off.getSample (0, 0), 1.0f);
    }

    // A grid still being filled at prepare: the audio passes until the timer has both.
    CabRig rig (impulseGrid, impulseGrid);
    rig.cab.setBuffersReady (1, false);
    rig.cab.prepareCabinet ({ 44100.0, 64, 1 });

    auto before = runImpulse (rig.cab);
    EXPECT_EQ (before.getSample (0, 0), 1.0f);
    EXPECT_EQ (before.getMagnitude (0, 1, 63), 0.0f);

    rig.cab.setBuffersReady (1, true);
    rig.cab.updateNow();
    EXPECT_TRUE (nimbral::test::pumpMessagesUntil ([&]
    {
        return isDelayed (runImpulse (rig.cab));
    }));
}

//==============================================================================
TEST (CorvaldStockGrids, NamesFollowTypeMicrophoneAndSpeaker)
{
    using pelmark::stockGridName;
    EXPECT_EQ (stockGridName (true, 1, 0), "412_MIC2_SPK4");
    EXPECT_EQ (stockGridName (false, 1, 0), "212_MIC2_SPK1");
    EXPECT_EQ (stockGridName (true, 3, 3), "412_MIC4_SPK3");
    // Indices past the last entry select the last one.
    EXPECT_EQ (stockGridName (true, 7, 9), "412_MIC4_SPK3");
    EXPECT_EQ (stockGridName (false, 4, 2), "212_MIC4_SPK3");
}

TEST (CorvaldStockGrids, EmbeddedGridsDecodeToElevenRowsOfSixteenResponses)
{
    juce::WavAudioFormat wav;
    for (const auto* name : { "212_MIC1_SPK1", "412_MIC3_SPK5" })
    {
        const auto root = juce::parseXML (pelmark::stockGridText (name));
        ASSERT_NE (root, nullptr) << name;

        StockGrid grid;
        ASSERT_TRUE (pelmark::readStockGrid (*root, grid, wav)) << name;
        ASSERT_EQ (grid.size(), 11u);
        for (const auto& row : grid)
        {
            ASSERT_EQ (row.size(), 16u);
            for (const auto& cell : row)
            {
                EXPECT_EQ (cell.getNumSamples(), 1881);
                EXPECT_GT (cell.getMagnitude (0, cell.getNumSamples()), 0.1f);
            }
        }
    }

    EXPECT_TRUE (pelmark::stockGridText ("999_MIC1_SPK1").isEmpty());
}

TEST (CorvaldStockGrids, BrokenGridTextStopsOrSkipsAsItShould)
{
    juce::WavAudioFormat wav;
    const auto good = juce::parseXML (pelmark::stockGridText ("212_MIC1_SPK1"));
    ASSERT_NE (good, nullptr);

    {
        juce::XmlElement root (*good);
        root.removeChildElement (root.getChildByName ("_5"), true);
        StockGrid grid;
        EXPECT_FALSE (pelmark::readStockGrid (root, grid, wav));
        EXPECT_EQ (grid.size(), 5u);
    }
    {
        juce::XmlElement root (*good);
        root.getChildByName ("_2")->setAttribute ("_7", "not base-64 at all");
        StockGrid grid;
        EXPECT_FALSE (pelmark::readStockGrid (root, grid, wav));
        EXPECT_EQ (grid.size(), 2u);
    }
    {
        // Decodable bytes that are no WAV: the cell is left out of its row.
        juce::XmlElement root (*good);
        const juce::MemoryBlock junk ("RIFFjunkjunkjunk", 16);
        root.getChildByName ("_4")->setAttribute ("_15", junk.toBase64Encoding());
        StockGrid grid;
        EXPECT_TRUE (pelmark::readStockGrid (root, grid, wav));
        EXPECT_EQ (grid[4].size(), 15u);
        EXPECT_EQ (grid[3].size(), 16u);
    }
}

TEST (CorvaldStockGrids, ProcessorKeepsItsGridOnTextThatDoesNotParse)
{
    corvaldtest::CorvaldRig rig (44100.0, 128);
    auto& p = rig.processor;
    ASSERT_EQ (p.stockGrids[0].size(), 11u);
    ASSERT_TRUE (p.cab.isGridReady (0));

    p.loadImpulseResponseGrid ("<buffers><_0", 0);
    EXPECT_EQ (p.stockGrids[0].size(), 11u);
    EXPECT_TRUE (p.cab.isGridReady (0));

    // Text that parses but does not decode leaves the slot not ready until a good load.
    p.loadImpulseResponseGrid ("<buffers><_0 _15=\"x\"/></buffers>", 0);
    EXPECT_FALSE (p.cab.isGridReady (0));
    p.loadStockImpulseResponses (0);
    EXPECT_TRUE (p.cab.isGridReady (0));
    EXPECT_EQ (p.stockGrids[0].size(), 11u);
}
