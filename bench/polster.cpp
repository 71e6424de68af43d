// OSZI_POLSTER bytes of code at the start of the program's code, linked before everything else:
// every function after it, the sweep's among them, lies that many bytes further on. Twins of
// the benchmark built with 16 and 48 bytes check that a figure does not depend on where the
// linker happens to put the code.
#ifndef OSZI_POLSTER
#define OSZI_POLSTER 0
#endif
#define OSZI_TEXT(x) #x
#define OSZI_ALS_TEXT(x) OSZI_TEXT(x)
namespace bench {
extern const int PolsterBytes;
const int PolsterBytes = OSZI_POLSTER;
} // namespace bench

#if OSZI_POLSTER > 0
// %function, not @function: ARM's assembler reads '@' as the start of a comment; every other
// ELF target takes either.
__asm__(".text\n.globl oszi_polster\n.type oszi_polster, "
        "%function\noszi_polster:\n.skip " OSZI_ALS_TEXT(
            OSZI_POLSTER) ", 0x90\n.size oszi_polster, " OSZI_ALS_TEXT(OSZI_POLSTER) "\n");
#endif
