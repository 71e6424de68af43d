// Prints where a user clicks each named control of the front panel, in window pixels, one
// "x y" line per name: the scripts that drive the real window click there.
#include "form1_layout.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (oszi::Form1Rechteck(argv[i]).isNull()) {
            std::fprintf(stderr, "no control named %s\n", argv[i]);
            return 1;
        }
        const QPoint p = oszi::Form1Klickpunkt(argv[i]);
        std::printf("%d %d\n", p.x(), p.y());
    }
    return 0;
}
