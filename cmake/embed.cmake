# Writes a C++ source holding the bytes of INPUT as an array behind a function
# NAME() in namespace NAMESPACE:
#   cmake -DINPUT=f -DOUTPUT=f.cpp -DNAME=Face -DNAMESPACE=avt [-DBESIDE=f] -P embed.cmake
# With BESIDE, the function reads the file of that name from the working
# folder at its first call instead, and keeps it: nothing (no picture) where
# it is missing, and no more of it than a picture could need.
if(BESIDE)
    file(WRITE "${OUTPUT}.tmp"
"// Made by the build: ${BESIDE} as it lies in the working folder.\n#include <cstdio>\n#include <span>\n#include <vector>\n\nnamespace ${NAMESPACE} {\n\nstd::span<const unsigned char> ${NAME}() {\n    static const std::vector<unsigned char> bytes = [] {\n        std::vector<unsigned char> read;\n        if (std::FILE* f = std::fopen(\"${BESIDE}\", \"rb\")) {\n            unsigned char chunk[1 << 16];\n            std::size_t n = 0;\n            while (read.size() < (16u << 20) && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0)\n                read.insert(read.end(), chunk, chunk + n);\n            std::fclose(f);\n        }\n        return read;\n    }();\n    return bytes;\n}\n\n}  // namespace ${NAMESPACE}\n")
else()
    file(READ "${INPUT}" hex HEX)
    string(LENGTH "${hex}" length)
    math(EXPR size "${length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
    file(WRITE "${OUTPUT}.tmp"
"// Made by the build from ${INPUT}.\n#include <span>\n\nnamespace ${NAMESPACE} {\nnamespace {\nconst unsigned char bytes[${size}] = {\n${bytes}\n};\n}  // namespace\n\nstd::span<const unsigned char> ${NAME}() { return {bytes, sizeof bytes}; }\n\n}  // namespace ${NAMESPACE}\n")
endif()
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
