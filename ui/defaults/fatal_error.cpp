// The message is on stderr already, and a program's stderr is seen: in the
// terminal, or in the session's log.
#include "ui/sdl/system_seam.h"

namespace ui::os {

void showFatalError(const std::string&, const std::string&) {}

}  // namespace ui::os
