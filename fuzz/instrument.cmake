# Everything the fuzzer reaches is built with coverage feedback and both sanitizers; libFuzzer
# itself is linked only into the fuzz target.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "HAPCHIGI_FUZZ needs clang (CXX=clang++-14)")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
