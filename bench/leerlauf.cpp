// The CPU the program takes while its window is open and the sweep stopped, every thread, over
// two seconds of its event loop.
#include "messung.h"

#include <QCoreApplication>
#include <QTimer>

namespace bench {

void leerlauf(Kontext &k)
{
    const double cpu0 = prozessCpuSekunden();
    const std::int64_t a = monotonNs();
    QTimer::singleShot(2000, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    const double anteil = (prozessCpuSekunden() - cpu0) / (double(monotonNs() - a) / 1e9);
    std::printf("\nCPU while open and stopped (every thread): %.2f %% of one core\n", anteil * 100);
    k.wert("CPU while open and stopped", anteil * 100, "% of one core");
}

} // namespace bench
