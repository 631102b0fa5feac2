#include "framework/ui/OpenGLSupport.h"

#include <gtest/gtest.h>

namespace
{
struct RendererCase
{
    const char* name;
    std::optional<bool> accelerated;
    bool hardware;
};

// GL_RENDERER strings as Mesa and the vendors' drivers give them.
const RendererCase rendererCases[] = {
    // Mesa's software rasterisers, by name alone and with the driver's own word.
    { "llvmpipe (LLVM 15.0.6, 256 bits)", std::nullopt, false },
    { "llvmpipe (LLVM 15.0.6, 256 bits)", false, false },
    { "softpipe", std::nullopt, false },
    { "Gallium 0.4 on softpipe", std::nullopt, false },
    { "Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)", std::nullopt, false },
    { "swrast", std::nullopt, false },
    { "LLVMPIPE", std::nullopt, false },
    // A layered driver over a software one is as slow as the one below it, whatever it says.
    { "zink (llvmpipe (LLVM 15.0.6, 256 bits))", true, false },
    { "virgl (llvmpipe (LLVM 15.0.6, 256 bits))", std::nullopt, false },
    // Hardware: LLVM in a hardware driver's name is its shader compiler, not llvmpipe.
    { "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-9-amd64)", true, true },
    { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true, true },
    { "NVIDIA GeForce RTX 3060/PCIe/SSE2", std::nullopt, true },
    { "SVGA3D; build: RELEASE;  LLVM;", true, true },
    // The driver's word that it is not accelerated holds whatever the name.
    { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false, false },
    // Nothing known: JUCE's own renderer is the safe side.
    { "", std::nullopt, false },
    { "  ", std::nullopt, false },
    { "", true, true },
};
}

TEST (OpenGLRendererChoice, OnlyHardwareRenderersDrawThroughOpenGL)
{
    for (const auto& c : rendererCases)
        EXPECT_EQ (nimbral::ui::isHardwareRenderer (c.name, c.accelerated), c.hardware)
            << '"' << c.name << "\", accelerated "
            << (c.accelerated.has_value() ? (*c.accelerated ? "yes" : "no") : "unknown");
}
