/*
 * Holds the process-wide measurer, null until install sets one; ownership is not taken.
 */
#include "engine/scene/TextMeasurer.h"

namespace engine {

namespace {
TextMeasurer* s_measurer = nullptr;
}

void TextMeasurer::install(TextMeasurer* measurer) { s_measurer = measurer; }
TextMeasurer* TextMeasurer::get() { return s_measurer; }

}  // namespace engine
