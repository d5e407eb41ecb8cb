# Strict warnings for the project's own sources only: JUCE's module sources are
# compiled into the same targets and keep their own settings.
function (talvenor_set_warnings_on_sources)
    set_property (SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
        -Wcast-align -Wunused -Wdouble-promotion
        $<$<BOOL:${TALVENOR_WERROR}>:-Werror>)
endfunction()
