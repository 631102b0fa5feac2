#pragma once

// The real transform under the framework's convolution engine.

#include <memory>
#include <utility>
#include <vector>

/** A real FFT of a power-of-two size N = 2M (16 to 65536) with its M + 1 bins in split form:
    re[k] + i im[k] = sum over n of x[n] e^(-2 pi i k n / N). Both directions are unscaled (the
    inverse of the forward transform is N times the input) and the inverse ignores im[0] and
    im[M], as FFTW's real transforms do.

    The arithmetic is the same on every x86-64 processor: the code picks the widest vector unit
    there is, but every width computes each value with the same additions and multiplications
    in the same order, none of them fused. A chain that amplifies rounding by a lot (a
    high-gain amplifier after a convolution) so sounds to the bit the same on every machine.

    A transform can also run in pieces of about the same work (parts of its passes, or whole
    passes, a number of values each), so that a large one can be spread over many audio
    blocks; the pieces give the bits of the whole transform.

    Construction allocates; the transforms allocate nothing. The whole transforms use the
    object's own work buffers, so they serve one thread at a time; the pieces use the caller's
    Work and leave the object untouched, so one object serves any number of transforms in
    pieces at once. */
class SplitRealFft
{
public:
    /** valuesPerPiece: about the most complex values that one piece of a transform in pieces
        passes over (rounded up to a power of two of at least 1024). */
    explicit SplitRealFft (int size, int valuesPerPiece = 4096);

    int getSize() const noexcept { return size; }

    /** Whether this and `other` read one copy of the twiddle and rotation tables: transforms
        of one size in the process do, so that K instances' transforms bring one copy through
        the cache. */
    bool sharesTablesWith (const SplitRealFft& other) const noexcept { return tables == other.tables; }

    /** The copies of tables alive in the process: one for each size in use. */
    static size_t numSharedTables();

    /** time: N samples; re, im: M + 1 bins each. None of them may overlap. */
    void forward (const float* time, float* re, float* im) noexcept;

    /** re, im: M + 1 bins each; time: N samples. None of them may overlap. */
    void inverse (const float* re, const float* im, float* time) noexcept;

    /** The buffers of one transform in pieces, from its first piece to its last: M complex
        values twice. */
    struct Work
    {
        explicit Work (const SplitRealFft&);
        std::vector<float> aRe, aIm, bRe, bIm;
    };

    /** The pieces of one transform in either direction. Running pieces 0 .. n - 1 in order,
        each once, with one Work, computes the whole transform. */
    int getNumPieces() const noexcept;

    /** The complex values that all passes of one transform together pass over: its work. */
    int getValuesPassedOver() const noexcept { return numSteps() * half; }

    /** Piece `piece` of the forward transform of the N samples made of `older` (the first M)
        and `newer` (the last M). From the first piece to the last the inputs must not change,
        nor re and im be touched other than by these pieces. */
    void forwardPiece (int piece, const float* older, const float* newer, float* re, float* im, Work&) const noexcept;

    /** Piece `piece` of the inverse transform, of which only the second half of the output,
        samples M .. N - 1, is written (to `secondHalf`, M samples). The bins must not change
        from the first piece to the last. */
    void inversePiece (int piece, const float* re, const float* im, float* secondHalf, Work&) const noexcept;

private:
    // A transform in pieces: step 0 reorders (the forward's deinterleave, the inverse's
    // combine of the bins), steps 1 .. numPasses() are the passes of the complex transform of
    // M values, the last step separates the bins (forward) or interleaves the samples
    // (inverse). A piece is a part of one step, each step cut into `slices` parts of equal
    // work, or (small transforms) `stepsPerPiece` whole steps.
    int numPasses() const noexcept { return radix4Passes + (closingRadix2 ? 1 : 0); }
    int numSteps() const noexcept  { return numPasses() + 2; }

    /** The whole complex transform of the M values in the own work's a; returns where the
        result is. */
    std::pair<float*, float*> transformHalf (bool inverse) noexcept;
    /** Part `slice` of pass `index` (from 0) of a transform in pieces. */
    void pass (int index, int slice, bool inverse, Work&) const noexcept;
    void forwardPart (int step, int slice, const float* older, const float* newer, float* re, float* im,
                      Work&) const noexcept;
    void inversePart (int step, int slice, const float* re, const float* im, float* secondHalf, Work&) const noexcept;
    /** Where the passes of a transform in pieces leave their result. */
    std::pair<const float*, const float*> passesResult (const Work&) const noexcept;

    int size, half, slices, stepsPerPiece;
    int radix4Passes = 0;
    bool closingRadix2 = false;
    // The tables of a size, read only once made: one copy for every transform of that size
    // in the process (see SharedCopies).
    struct Tables
    {
        std::vector<float> twiddles, inverseTwiddles;            // per radix-4 pass, see the constructor
        std::vector<float> rotationRe, rotationIm;               // e^(-2 pi i k / N), k <= M / 2
        bool operator== (const Tables&) const noexcept;
    };
    std::shared_ptr<const Tables> tables;
    const float* twiddles = nullptr;
    const float* inverseTwiddles = nullptr;
    const float* rotationRe = nullptr;
    const float* rotationIm = nullptr;
    Work work { *this };                                         // the whole transforms'
};
