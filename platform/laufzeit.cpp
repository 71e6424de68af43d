#include "laufzeit.h"

#include <QByteArray>

namespace oszi {

void laufzeitVorbereiten()
{
    // A default only: QT_NO_GLIB set by the user, empty too (which is how Qt is asked for
    // GLib's dispatcher), stays as it is.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

} // namespace oszi
