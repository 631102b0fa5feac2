#include "framework/ui/BaseLookAndFeel.h"

namespace nimbral::ui
{
BaseLookAndFeel::BaseLookAndFeel() = default;
BaseLookAndFeel::~BaseLookAndFeel() = default;
}
