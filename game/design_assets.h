// The pictures held with the window's design, built into the program.
#pragma once

#include <span>

namespace avt {

std::span<const unsigned char> FacePicture();   // JPEG of the machine's face
std::span<const unsigned char> StartGlyph();    // BMP of the START picture pair
std::span<const unsigned char> ProgramIcon();   // BMP, 32 x 32, with alpha

}  // namespace avt
