#include "laufzeit.h"

#include <QByteArray>

namespace oszi {

void laufzeitVorbereiten()
{
    qputenv("QT_NO_GLIB", "1");
}

} // namespace oszi
