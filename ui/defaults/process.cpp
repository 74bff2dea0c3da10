// A program whose system hands it its standard descriptors open, and asks
// it to end through its window, as SDL reports.
#include "ui/sdl/system_seam.h"

namespace ui::os {

void openStandardDescriptors() {}
void catchEndSignals() {}
void endSignalsToLoop() {}
bool endRequested() { return false; }
int endWakeDescriptor() { return -1; }

}  // namespace ui::os
