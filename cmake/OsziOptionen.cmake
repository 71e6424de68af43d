# Compile options shared by the program's targets, each set on the target that needs it.
include_guard(GLOBAL)

option(OSZI_WERROR "Treat compiler warnings as errors" OFF)

# The house's warnings on a target's own sources (not passed on to its users).
function(oszi_warnungen ziel)
    if(MSVC)
        target_compile_options(${ziel} PRIVATE /W4 $<$<BOOL:${OSZI_WERROR}>:/WX>)
    else()
        target_compile_options(${ziel} PRIVATE -Wall -Wextra -Wpedantic
                               $<$<BOOL:${OSZI_WERROR}>:-Werror>)
    endif()
endfunction()

# IEEE arithmetic operation by operation: no fused multiply-add, no value-changing
# optimisation. A usage requirement of the simulation, so that the code built with it (the
# tests comparing its results bit for bit) follows the same rules.
function(oszi_exakte_arithmetik ziel)
    if(MSVC)
        # /fp:precise keeps every operation, and contracts none unless /fp:contract is given.
        target_compile_options(${ziel} PUBLIC /fp:precise)
    else()
        target_compile_options(${ziel} PUBLIC -ffp-contract=off -fno-fast-math)
    endif()
endfunction()
