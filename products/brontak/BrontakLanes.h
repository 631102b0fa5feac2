#pragma once

// Four floats processed by one instruction (GCC and Clang vector extensions). The arithmetic
// is lane by lane in IEEE single precision, so a lane computes exactly what the same scalar
// expression computes; the stages use it to run several recursive filters side by side.

namespace brontak
{
typedef float FloatLanes __attribute__ ((vector_size (16)));
typedef int MaskLanes __attribute__ ((vector_size (16)));

inline FloatLanes splat (float x) noexcept { return FloatLanes { x, x, x, x }; }
}
