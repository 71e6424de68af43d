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
# optimisation, and on x86-32 SSE2 in place of the x87 unit, whose 80-bit registers round
# an intermediate result only when it is stored (Debian's i386 compilers use the x87 unit,
# and neither -ffp-contract=off nor -fno-fast-math changes that). A usage requirement of the
# simulation, so that the code built with it (the panel, the tests comparing its results bit
# for bit) follows the same rules; a processor without SSE2 is refused at the start
# (simulation/prozessor.h).
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([[
#if !defined(__i386__) && !defined(_M_IX86)
#error not x86-32
#endif
int main() { return 0; }]] OSZI_X86_32)
function(oszi_exakte_arithmetik ziel)
    if(MSVC)
        # /fp:precise keeps every operation, and contracts none unless /fp:contract is given.
        target_compile_options(${ziel} PUBLIC /fp:precise)
        if(OSZI_X86_32)
            target_compile_options(${ziel} PUBLIC /arch:SSE2)
        endif()
    else()
        target_compile_options(${ziel} PUBLIC -ffp-contract=off -fno-fast-math)
        if(OSZI_X86_32)
            target_compile_options(${ziel} PUBLIC -msse2 -mfpmath=sse)
        endif()
    endif()
endfunction()
