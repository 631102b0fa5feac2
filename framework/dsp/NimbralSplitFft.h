#pragma once

// The real transform under the framework's convolution engine.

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

    Construction allocates; the transforms allocate nothing and use the object's own work
    buffers, so one object serves one thread at a time. */
class SplitRealFft
{
public:
    explicit SplitRealFft (int size);

    int getSize() const noexcept { return size; }

    /** time: N samples; re, im: M + 1 bins each. None of them may overlap. */
    void forward (const float* time, float* re, float* im) noexcept;

    /** re, im: M + 1 bins each; time: N samples. None of them may overlap. */
    void inverse (const float* re, const float* im, float* time) noexcept;

private:
    /** The complex transform of the M values in (aRe, aIm); returns where the result is. */
    std::pair<float*, float*> transformHalf (bool inverse) noexcept;

    int size, half;
    std::vector<float> twiddles, inverseTwiddles;                // per radix-4 pass, see the constructor
    std::vector<float> rotationRe, rotationIm;                   // e^(-2 pi i k / N), k <= M / 2
    std::vector<float> aRe, aIm, bRe, bIm;                       // work: M values each
};
