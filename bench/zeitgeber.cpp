// What a pending timer costs a pump, the reason none is pending in a sweep: 100000 pumps
// alone, without and with one 60 s timer waiting, alternating, 15 times.
#include "form1.h"
#include "messung.h"

#include <QTimer>

namespace bench {

void zeitgeber(Kontext &k)
{
    oszi::Form1 &f = *k.fenster;
    auto nurPumpen = [&] {
        const std::int64_t a = monotonNs();
        for (int i = 0; i < 100000; ++i)
            f.pumpen();
        return double(monotonNs() - a) / 100000;
    };
    Reihe kosten;
    for (int r = 0; r < 15; ++r) {
        const double ohne = nurPumpen();
        QTimer wartend;
        wartend.start(60000);
        kosten.werte.push_back(nurPumpen() - ohne);
    }
    std::printf("\nA pending timer costs each pump %.1f ns (median of 15; min %.1f, max %.1f)\n",
        kosten.median(), kosten.min(), kosten.max());
    k.wert("a pending timer's cost to one pump", kosten.median(), "ns");
}

} // namespace bench
