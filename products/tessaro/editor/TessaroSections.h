#pragma once

// Every panel of Tessaro's editor, for the editor and its tests.

#include "products/tessaro/editor/TessaroChannelSections.h"
#include "products/tessaro/editor/TessaroEffectSections.h"
#include "products/tessaro/editor/TessaroEqualiserSection.h"
#include "products/tessaro/editor/TessaroImpulseResponseSection.h"
#include "products/tessaro/editor/TessaroSectionBase.h"
