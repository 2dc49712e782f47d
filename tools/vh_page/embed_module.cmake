# Writes the page's WebAssembly module as a C++ byte array: cmake
# -DMODULE=file.wasm -DOUTPUT=file.cpp -P embed_module.cmake. Without MODULE
# the array is empty and the page has no movement of its own.
set(bytes "")
if(MODULE)
  file(READ ${MODULE} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(([^,]*,){24})" "\\1\n" bytes "${bytes}")
endif()
file(WRITE ${OUTPUT}.new
     "// Made by the build from the page's WebAssembly module.\n#include <cstdint>\n#include <span>\n\n"
     "namespace vh {\nnamespace {\nconstexpr std::uint8_t kBytes[] = {\n${bytes}0};\n}  // namespace\n"
     "extern const std::span<const std::uint8_t> kPageModule;\n"
     "const std::span<const std::uint8_t> kPageModule(kBytes, sizeof kBytes - 1);\n}  // namespace vh\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
