# -DTALVENOR_SANITIZERS=address,undefined (or thread) instruments every target.
set (TALVENOR_SANITIZERS "" CACHE STRING "Comma-separated sanitizers for all targets (address, undefined, thread)")

if (TALVENOR_SANITIZERS)
    add_compile_options (-fsanitize=${TALVENOR_SANITIZERS} -fno-omit-frame-pointer)
    add_link_options (-fsanitize=${TALVENOR_SANITIZERS})
endif()
