// The X11 desktop's own settings.
#pragma once

#include <string_view>

namespace ui::os {

// The desktop's scale from its X resources: Xft.dpi over the 96 of scale 1;
// 1 when it is not set or is no positive number.
double scaleForXftDpi(std::string_view resources);

// The screen an X display name ("host:0.1") names; 0 when it names none.
int screenNamed(std::string_view display);

}  // namespace ui::os
