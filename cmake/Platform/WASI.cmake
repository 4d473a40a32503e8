# The WASI system (cmake/wasi.cmake) as CMake sees it: programs are .wasm
# modules, and nothing is a shared library.
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS FALSE)
