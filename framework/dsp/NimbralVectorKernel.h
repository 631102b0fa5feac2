#pragma once

// The attribute of the framework's vector kernels: one clone for each vector unit (the loader
// picks the widest the processor has), never inlined into unknown callers, and without fused
// multiply-adds, so that every clone computes the same bits. Clang has no per-function
// optimize attribute and never inlines clones: the build gives it -ffp-contract=off instead.
//
// NIMBRAL_SINGLE_VECTOR_KERNELS builds the default clone only (same bits, narrower vectors): for
// a ThreadSanitizer build, whose runtime is not yet running when the loader calls the clones'
// resolvers.
#if defined (NIMBRAL_SINGLE_VECTOR_KERNELS)
 #define NIMBRAL_VECTOR_KERNEL __attribute__ ((noinline))
#elif defined (__clang__)
 #define NIMBRAL_VECTOR_KERNEL __attribute__ ((target_clones ("avx512f", "avx2", "default")))
#else
 #define NIMBRAL_VECTOR_KERNEL __attribute__ ((target_clones ("avx512f", "avx2", "default"), optimize ("fp-contract=off"), noinline))
#endif
