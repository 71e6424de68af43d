// The heap allocations of a sweep step with the window hidden: no frame is drawn, and what is
// left is the step's own (the sine, a wrap every 500 steps). Where allocations are not counted
// (the sanitizer build) it measures nothing.
#include "form1.h"
#include "messung.h"
#include "scheibe.h"

#include <QTest>

namespace bench {

void versteckt(Kontext &k)
{
    if (!allokationenGezaehlt())
        return;
    oszi::Form1 &f = *k.fenster;
    const long schritte = schritteProScheibe();
    Reihe allok;
    {
        Scheibentreiber treiber(f);
        sinusEinstellen(f);
        f.hide();
        for (int r = 0; r < 5; ++r)
            allok.werte.push_back(treiber.scheibe(schritte).allokationenProSchritt);
        f.show();
    }
    if (!QTest::qWaitForWindowExposed(&f, 5000))
        k.fehlerMelden("the window was not shown again");
    std::printf("\nHeap allocations per step, sine, the window hidden (no frames): %.4f (median "
                "of 5)\n",
        allok.median());
    k.wert("heap allocations per step, sine, window hidden", allok.median(), "");
}

} // namespace bench
