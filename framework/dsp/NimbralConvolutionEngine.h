#pragma once

// The framework's convolution: a non-uniformly partitioned FFT convolution of one response on
// one or two channels, and the stage around it that swaps responses without blocking the
// audio thread.
//
// Partitions (B0 = the first block size, a power of two from 128 to 1024 that follows the
// host's maximum block; hosts with smaller blocks get 128, because halving B0 doubles the
// multiply-adds per sample of a response held in stage 0, and they cost more than the larger
// transform of each partial block):
//  - stage 0 convolves the response samples up to where stage 1 begins (the whole response
//    when it is no longer than 40 x B0, where the multiply-adds of more partitions cost less
//    than the transforms of larger stages) in blocks of B0 with no delay: every call
//    transforms the partial block; the older partitions are summed over the block before,
//    in shares as its samples come in, but for the one that meets the block just complete,
//    so that no host block among those of a first block does more of that work than another.
//    Where the host's blocks are a quarter of B0 or shorter (four or more pairs of transforms
//    a first block), the first partition is convolved directly instead, its B0 taps a
//    sample, and the older partitions' part of a block is one inverse transform of their sum
//    once the block before is complete, which also transforms that block whole;
//  - stage k (block Bk = 4^k x B0) convolves the samples from Bk on (from Bk plus its lead
//    when it is spread, below) up to where the next begins, the last one to the end, in
//    blocks of Bk. A stage that is not spread begins at Bk: its output is due the moment the
//    block is complete, so it is computed then, in full: a completing block costs its two
//    transforms and one multiply-add, the multiply-adds of the older partitions being spread
//    over the block before, in shares as its samples come in.
//    A stage of 64 B0 and more (with a B0 of 128 those of 8192 and 32768) is spread where the
//    host's blocks cannot afford its transforms whole (see spreadsStage): it begins a lead
//    beyond Bk (Bk-1, the block of the stage before, which holds the part between, plus that
//    stage's own lead where it is spread too), so its output for an input block is due the
//    lead after the block is complete, and all its work for that block (the forward
//    transform, every partition's multiply-add, the inverse transform) runs over those
//    samples, in pieces due as they pass (SplitRealFft's transforms in pieces), about one a
//    host block. Every host block so does its share of the large stage, in proportion to its
//    length, and none does a large transform whole; the stage before holds one partition
//    more.
// With a fixed latency L the output comes B0 = nextPowerOfTwo (max (maximum block, L)) samples
// late instead: the response is convolved as if B0 zeros preceded it, so stage 0 too runs
// once per completed block (the cheapest timing).
// Where each stage's blocks begin follows the engine's WorkPhase (the first stage's too, within
// B0), so that engines of instances a host prepared together complete their blocks in other
// host blocks; the output does not depend on it.
// The engine does not resample: the response must be at the processing rate.
// Transforms are the framework's own (SplitRealFft), with spectra in split form so the
// multiply-adds vectorise. Like the multiply-adds they give the same bits on every processor,
// so a product's sound does not depend on the machine it runs on.

#include "framework/dsp/NimbralBufferHandOver.h"
#include "framework/dsp/NimbralWorkPhase.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

/** One response, ready to convolve. Construction allocates and transforms every partition
    (build it on a background or preparing thread); `process` and `reset` allocate nothing. */
class PartitionedConvolutionEngine
{
public:
    /** Channel c convolves with response channel min (c, channels of response - 1), scaled by
        `gain`. maximumBlockSize sets the first block size; any block length is accepted.
        `phase` says where in their periods the stages' blocks begin and end (see WorkPhase):
        engines of other instances, and the engines of one instance with their staggers, so
        do their stages' completions and the pieces of their spread stages in other host
        blocks (the result is the same); the two channels take halves of the period.
        fixedLatency 0 gives no delay; more gives the fixed-latency timing (see above).
        sampleRate, where known, tells how long a host block lasts, and so which stages are
        spread (see spreadsStage); unknown (0), the large ones are. heardLength, where more
        than 0 and less than the response's length, leaves the samples after it out of the
        partitions: callers pass it where those are exact zeros, which would add nothing to
        the output but their reads in every block. The response's length stays the one given. */
    PartitionedConvolutionEngine (const juce::AudioBuffer<float>& response, int numChannels,
                                  int maximumBlockSize, float gain, WorkPhase phase = {}, int fixedLatency = 0,
                                  double sampleRate = 0.0, int heardLength = 0);
    ~PartitionedConvolutionEngine();

    /** The first block size for a host's maximum block: nextPowerOfTwo, limited to 128..1024. */
    static int firstBlockSizeFor (int maximumBlockSize) noexcept;
    /** The latency of the fixed-latency timing: nextPowerOfTwo (max (maximum block, L)),
        limited to 64..16384; 0 when L is 0. */
    static int latencyFor (int maximumBlockSize, int fixedLatency) noexcept;
    /** Whether a stage of this block size is spread for a host of this maximum block at
        this rate: when it holds 64 first blocks or more and its two transforms, whole in
        the host block where its block completes, would cost that block more than a
        sixteenth of its time (on a core of today's desktops: the rule is fixed, so that the
        layout, and with it the output's roundings, is the same on every machine). An
        unknown rate (0) spreads the stages of 128 first blocks and more. */
    static bool spreadsStage (int stageBlockSize, int maximumBlockSize, double sampleRate) noexcept;
    /** The stages grow until their block is this long or longer (16384, or 32768 when B0 is
        an odd power of two); the longest fixed latency. */
    static constexpr int largestBlockSize = 16384;

    /** Replaces the first min (block channels, numChannels) channels by their convolution.
        Channels are independent: one left out of a block simply does not advance. */
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** Clears all input history: the next output holds no trace of earlier input. */
    void reset() noexcept;

    /** Whether all it holds comes from exact zeros: its input has been exact zeros since a
        reset, or for as long as its history reaches back. */
    bool holdsSilence() const noexcept   { return silentInputSamples >= historyLength; }

    /** Where it holds silence (see holdsSilence), moves every stage on as that many samples
        of exact zeros would (their positions in their blocks; the work of the blocks under
        way is the silence it holds), in O(1), with the same output from then on;
        otherwise does nothing: a history that is not silent plays on as it is. The samples
        its instance slept through are skipped so at its next process (see WorkPhase). */
    void skipSilence (std::int64_t numSamples) noexcept;

    /** Clears what the history holds, as reset does, but every stage stays where it stands
        in its block: the phase goes on. Done in its next process after each quiet tail of
        its instance (see WorkPhase): after each call in the block that completes the tail,
        so that the history is silence while the instance sleeps, before the first call
        otherwise. */
    void clearHistory() noexcept;

    /** A stage's partitions (see the engine's source). */
    struct Partitions;

    /** The owner's mark for the response this engine was made from (0 unless set). */
    juce::uint64 responseTag = 0;

    int getNumChannels() const noexcept         { return numChannels; }
    int getResponseLength() const noexcept      { return responseLength; }
    int getHeardLength() const noexcept         { return heardLength; }
    int getFirstBlockSize() const noexcept      { return firstBlockSize; }
    /** Samples by which the output follows the input (0 or the first block size). */
    int getLatency() const noexcept             { return latency; }
    /** Block sizes of the stages, first to last. */
    std::vector<int> getStageBlockSizes() const;
    /** Where each stage of a channel stands in its block after a reset (0 .. block size - 1):
        a stage completes its first block, and does the work of a completed block, that many
        samples short of its block size into the input. */
    std::vector<int> getStageStartPositions (int channel) const;
    /** Where each stage of a channel stands in its block now (as getStageStartPositions). */
    std::vector<int> getStagePositions (int channel) const;
    /** Block sizes of the stages that are spread (the last ones), first to last. */
    std::vector<int> getSpreadStageBlockSizes() const;
    /** How many pieces the work of a block of each spread stage runs in, first to last. */
    std::vector<int> getSpreadStagePieces() const;
    /** Whether an engine made now from the same response for this host would be this one:
        the same stages, spread the same way and in the same pieces, their blocks starting
        where this one's do, so that it can stand in for a new one. Allocates. */
    bool hasLayoutFor (int maximumBlockSize, double sampleRate) const;
    /** Whether every stage of every channel reads the same partitions as the other engine's:
        engines made from the same response (samples, gain and stages) share them, in the
        process, as long as one of them lives. */
    bool sharesPartitionsWith (const PartitionedConvolutionEngine& other) const noexcept;
    /** How many stages' partitions the engines alive in the process hold. Locks. */
    static size_t numSharedPartitions();
    const WorkPhase& getWorkPhase() const noexcept   { return phase; }
    /** The rate the engine was made for (0: unknown). */
    double getSampleRate() const noexcept            { return sampleRate; }

private:
    struct Transform;
    struct Stage;
    struct Channel;

    struct Layout
    {
        int offset, blockSize, numPartitions;

        /** A spread stage (computed over the start of the block after each input block, see
            the top of this file) begins this far beyond its block in the response: the block
            of the stage before, and that stage's lead where it is spread too, so that the
            stage before holds whole partitions. Its work for an input block is done within
            as many samples after it. 0 for the stages that are not spread. */
        int lead;

        bool spread() const noexcept { return lead > 0; }
        bool operator== (const Layout& o) const noexcept
        {
            return offset == o.offset && blockSize == o.blockSize && numPartitions == o.numPartitions && lead == o.lead;
        }
    };

    /** Everything an engine chooses from its response's length, its channels, its host and
        its phase: its stages, the values each piece of a spread stage's transforms passes
        over (0 for the others), and where each channel's stages start. */
    struct Placement
    {
        int latency = 0, firstBlockSize = 0;
        bool directFirstPartition = false;   // stage 0 on time convolves its first partition directly
        std::vector<Layout> layouts;
        std::vector<int> pieceValues;
        std::vector<std::vector<int>> startPositions;

        bool operator== (const Placement& o) const noexcept
        {
            return latency == o.latency && firstBlockSize == o.firstBlockSize
                && directFirstPartition == o.directFirstPartition && layouts == o.layouts
                && pieceValues == o.pieceValues && startPositions == o.startPositions;
        }
    };

    static Placement placementFor (int responseLength, int numChannels, int maximumBlockSize, WorkPhase phase,
                                   int fixedLatency, double sampleRate);

    void processChunk (Channel&, float* samples, int count, bool completesBlock) noexcept;
    void addLateStages (Channel&, float* samples, int count) noexcept;
    void finishStep (Channel&) noexcept;
    void beginFirstStageBlock (Channel&) noexcept;
    void computeOlderFirstStageOutput (Channel&) noexcept;
    void finishLateStages (Channel&) noexcept;
    void finishStepOfBoth() noexcept;
    void sumAhead (Channel&) noexcept;
    void sumAheadOfBoth() noexcept;
    void advanceUnspreadStages (Channel&, int count) noexcept;
    void wrapUnspreadStages (Channel&) noexcept;
    void advanceSpreadStages (Channel&, int count) noexcept;
    void runPiece (Stage&, const Transform&, int piece) noexcept;
    void countInput (const juce::dsp::AudioBlock<float>& block, int channels) noexcept;
    void convolve (const juce::dsp::AudioBlock<float>& block, int channels) noexcept;

    const int numChannels, responseLength;
    const int heardLength;   // what the partitions cover: responseLength, or fewer (see the constructor)
    const int fixedLatency;
    const double sampleRate;
    const WorkPhase phase;
    const Placement placement;
    const int latency, firstBlockSize;
    const bool firstStageDelayed;   // with a fixed latency stage 0 plays each block one block late
    const bool directFirstPartition;   // see Placement
    const std::int64_t historyLength;   // input samples that can still reach the output or the state
    std::int64_t silentInputSamples;    // exact zeros in, since the last other sample or a reset
    std::int64_t sleptSeen;             // the phase's slept samples when the engine last ran
    std::uint32_t quietTailsSeen;       // and its quiet tails
    size_t firstSpreadStage = 0;   // the stages from here on are spread
    std::vector<std::unique_ptr<Transform>> transforms;   // one per stage, shared by the channels
    std::vector<Channel> channels;
    bool sharedResponse = false;   // two channels convolved with one response channel

    JUCE_DECLARE_NON_COPYABLE (PartitionedConvolutionEngine)
};

//==============================================================================
/** One of the reverb's convolutions. The engine in use, the one it replaces (faded out over
    50 ms, as JUCE's convolution does), and the lock-free road by which a background thread
    hands new engines in and takes old ones back to free them.

    Responses are normalised like JUCE's convolution (to 0.125 over the square root of the
    largest channel energy) and, away from 44100 Hz, corrected by the framework's rate
    compensation (ConvolutionStage::rateCompensationFor), with the response taken to be at
    the processing rate already: nothing is resampled here.

    Threads: `prepare` and `install` on the preparing thread while no block runs; `makeEngine`
    there or on the one background thread that also calls `submit` and `freeRetiredEngines`;
    `process` and `reset` on the audio thread. */
class CrossfadingConvolution
{
public:
    using Engine = PartitionedConvolutionEngine;

    CrossfadingConvolution();
    ~CrossfadingConvolution();

    /** Stores rate, block size and channels for the engines to come, sizes the crossfade
        buffers and drops every engine in flight. The engine in use stays until `install`
        replaces it. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** A normalised, rate-compensated engine for a response at the processing rate, marked
        with the tag. */
    std::unique_ptr<Engine> makeEngine (const juce::AudioBuffer<float>& response, juce::uint64 responseTag = 0) const;

    /** Preparing thread: the engine is used from the next block on, without a crossfade. */
    void install (std::unique_ptr<Engine> engine);

    /** Preparing thread, after prepare: when the engine in use was made for this rate and
        channel count from the response with this tag, and an engine made now would be the
        same (see PartitionedConvolutionEngine::hasLayoutFor: its stages, pieces and start
        positions for this block size, and its phase), it is cleared (as a new one would be)
        and kept; true then. Saves rebuilding a long response at every prepare. */
    bool reuseCurrentEngine (juce::uint64 responseTag);

    /** Background thread: queues the engine for the audio thread, which crossfades to it at its
        next block (after any crossfade in progress). False when the queue is full: the engine
        stays with the caller. */
    bool submit (std::unique_ptr<Engine>& engine) noexcept;

    /** Background or preparing thread: frees the engines the audio thread has finished with. */
    void freeRetiredEngines();

    /** Audio thread: convolves the block in place (silence until an engine is installed). */
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** Audio thread: clears the engine in use and ends a crossfade at once. */
    void reset() noexcept;

    /** The phase of the engines this stage makes (see PartitionedConvolutionEngine). */
    WorkPhase phase;

    /** The engine in use (for tests and the preparing thread). */
    const Engine* getCurrentEngine() const noexcept   { return current.get(); }
    bool isCrossfading() const noexcept               { return crossfade.isSmoothing(); }

    static constexpr double crossfadeSeconds = 0.05;

private:
    void takeSubmittedEngine() noexcept;
    void retirePrevious() noexcept;
    void processWithCrossfade (const juce::dsp::AudioBlock<float>& block) noexcept;

    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    std::unique_ptr<Engine> current, previous;
    juce::LinearSmoothedValue<float> crossfade;
    juce::AudioBuffer<float> previousOutput, crossfadeGains;

    HandOverQueue<std::unique_ptr<Engine>> submitted { 1 }, retired { 4 };

    JUCE_DECLARE_NON_COPYABLE (CrossfadingConvolution)
};

//==============================================================================
/** How the framework's convolutions prepare a response, as JUCE's convolution does:
    `resampleResponse` runs JUCE's interpolating resampler over the whole buffer (a copy when
    the rates match or one is not positive); `normaliseResponse` scales to 0.125 over the
    square root of the largest channel energy (summed in single precision in sample order),
    leaving next-to-silent responses alone. Both allocate: loader or preparing threads only. */
juce::AudioBuffer<float> resampleResponse (const juce::AudioBuffer<float>& buffer, double sourceRate, double destinationRate);
void normaliseResponse (juce::AudioBuffer<float>& buffer);
