# Turns a file into a C++ source that holds its bytes: cmake -DINPUT=… -DOUTPUT=… -DSYMBOL=…
# -P embed_file.cmake. The renderer's fonts come from Debian's font packages at build time, so
# no font file lives in the repository.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR byteCount "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line keeps the generated file readable (CMake's expressions have no {n}).
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}"
  "// Generated from ${INPUT} by render/embed_file.cmake; not to be edited.\n"
  "#include <cstddef>\n"
  "#include <cstdint>\n"
  "namespace kalvero::render {\n"
  "extern const std::uint8_t ${SYMBOL}[];\n"
  "extern const std::size_t ${SYMBOL}Size;\n"
  "alignas(4) const std::uint8_t ${SYMBOL}[] = {\n${bytes}\n};\n"
  "const std::size_t ${SYMBOL}Size = ${byteCount};\n"
  "}  // namespace kalvero::render\n")
