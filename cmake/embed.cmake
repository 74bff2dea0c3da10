# Writes a C++ source holding the bytes of INPUT as an array behind a function
# NAME() in namespace NAMESPACE:
#   cmake -DINPUT=f -DOUTPUT=f.cpp -DNAME=Face -DNAMESPACE=avt -P embed.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Made by the build from ${INPUT}.\n#include <span>\n\nnamespace ${NAMESPACE} {\nnamespace {\nconst unsigned char bytes[${size}] = {\n${bytes}\n};\n}  // namespace\n\nstd::span<const unsigned char> ${NAME}() { return {bytes, sizeof bytes}; }\n\n}  // namespace ${NAMESPACE}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
