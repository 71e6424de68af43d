// Start-up and memory against the floor: the program itself (the built oszilloskop) and a
// standalone window with one label (oszi_etikett, built with the same flags), each started the
// same way as a child process and measured from outside: the time from the start to its first
// frame as the window system sees it (X11: the first DAMAGE event on a window the child
// created; Wayland: the first commit of a surface with a buffer attached, from the client
// library's log), and the peak resident memory at that moment (VmHWM). Alternating, so that the
// machine's drift cancels.
#include "messung.h"
#include "prozess.h"
#include "waylandlog.h"

#include <QProcess>

#include <fstream>
#include <string>

#ifdef OSZI_DAMAGE
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#endif

namespace bench {

namespace {

// VmHWM of a process, -1 if it cannot be read.
long spitzenSpeicherKb(long pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string zeile;
    while (std::getline(status, zeile))
        if (zeile.rfind("VmHWM:", 0) == 0)
            return std::stol(zeile.substr(6));
    return -1;
}

struct Start
{
    double ms = -1;
    double kb = -1;
};

#ifdef OSZI_DAMAGE
Start x11Messen(const Kontext &k, const QString &programm)
{
    Start s;
    int nachricht = 0;
    xcb_connection_t *c = damageVerbindung(k, nachricht);
    if (!c)
        return s;
    const xcb_window_t wurzel = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t maske = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, wurzel, XCB_CW_EVENT_MASK, &maske);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    QProcess p;
    p.setProcessEnvironment(k.kindUmgebung());
    pruefstand::binden(p);
    const std::int64_t anfang = monotonNs();
    p.start(programm, {});
    const std::int64_t bis = anfang + 20'000'000'000;
    pollfd fd { xcb_get_file_descriptor(c), POLLIN, 0 };
    while (s.ms < 0 && monotonNs() < bis && p.state() != QProcess::NotRunning) {
        if (poll(&fd, 1, 100) <= 0) {
            p.waitForStarted(0);
            continue;
        }
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            const int art = e->response_type & 0x7f;
            if (art == XCB_CREATE_NOTIFY) {
                // Every window the child makes is watched; the first drawn into is its frame.
                const auto *n = reinterpret_cast<xcb_create_notify_event_t *>(e);
                xcb_damage_create(
                    c, xcb_generate_id(c), n->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(c);
            } else if (art == nachricht && s.ms < 0) {
                s.ms = double(monotonNs() - anfang) / 1e6;
                s.kb = double(spitzenSpeicherKb(long(p.processId())));
            }
            std::free(e);
        }
    }
    pruefstand::beenden(p, 5000);
    xcb_disconnect(c);
    return s;
}
#endif

Start waylandMessen(const Kontext &k, const QString &programm)
{
    Start s;
    QProcess p;
    QProcessEnvironment u = k.kindUmgebung();
    u.insert("WAYLAND_DEBUG", "client");
    p.setProcessEnvironment(u);
    pruefstand::binden(p);
    const std::int64_t anfang = monotonNs();
    p.start(programm, {});
    const std::int64_t bis = anfang + 20'000'000'000;
    QString log;
    unsigned flaeche = 0; // the surface with a buffer attached
    while (s.ms < 0 && monotonNs() < bis && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(5);
        log += QString::fromLocal8Bit(p.readAllStandardError());
        qsizetype zeilenEnde;
        while ((zeilenEnde = log.indexOf('\n')) >= 0) {
            const pruefstand::WaylandZeile z = pruefstand::waylandZeile(log.left(zeilenEnde));
            log.remove(0, zeilenEnde + 1);
            if (z.vomClient && z.ist("wl_surface", "attach"))
                flaeche = z.id;
            else if (flaeche && z.vomClient && z.ist("wl_surface", "commit") && z.id == flaeche) {
                s.ms = double(monotonNs() - anfang) / 1e6;
                s.kb = double(spitzenSpeicherKb(long(p.processId())));
                break;
            }
        }
    }
    pruefstand::beenden(p, 5000);
    return s;
}

} // namespace

void start(Kontext &k)
{
    const QString programme[2] = { QStringLiteral(OSZILLOSKOP), QStringLiteral(OSZI_ETIKETT) };
    const char *namen[2] = { "Oszilloskop", "standalone window with one label" };
    Reihe zeit[2], speicher[2];
    for (int r = 0; r < std::max(9, k.durchgaenge); ++r)
        for (int j = 0; j < 2; ++j) {
            Start s;
#ifdef OSZI_DAMAGE
            if (k.x11)
                s = x11Messen(k, programme[j]);
#endif
            if (k.wayland)
                s = waylandMessen(k, programme[j]);
            if (s.ms < 0) {
                if (k.x11 || k.wayland)
                    k.fehlerMelden(QString::fromUtf8(namen[j]) + " showed no frame");
                return;
            }
            zeit[j].werte.push_back(s.ms);
            speicher[j].werte.push_back(s.kb);
        }
    std::printf("\nProcess start to its first frame as the window system sees it, and peak "
                "resident memory then (medians over %zu starts each, alternating):\n",
        zeit[0].werte.size());
    for (int j = 0; j < 2; ++j)
        std::printf("  %-34s %7.1f ms (min %.1f, max %.1f)   %7.0f kB\n", namen[j],
            zeit[j].median(), zeit[j].min(), zeit[j].max(), speicher[j].median());
    std::printf("  ratios to the label window: first frame %.3f, peak memory %.3f\n",
        zeit[0].median() / zeit[1].median(), speicher[0].median() / speicher[1].median());
    k.wert("start to first frame, Oszilloskop", zeit[0].median(), "ms");
    k.wert("start to first frame, label window", zeit[1].median(), "ms");
    k.wert("peak memory then, Oszilloskop", speicher[0].median() / 1024, "MB");
    k.wert("peak memory then, label window", speicher[1].median() / 1024, "MB");
}

} // namespace bench
