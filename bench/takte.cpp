// The frames of a running sweep as the display sees them, not as the program counts them. The
// sweep runs in a child process of its own (this program, --kind-sweep); on X11 a connection
// of this process watches the child's window with the DAMAGE extension and notes every area
// the server sees drawn, on Wayland the child's requests and the compositor's events are read
// from the client library's log (WAYLAND_DEBUG=client): commits, damage and frame callbacks.
// Given as frames per refresh period, the spread of the intervals, and what a frame costs the
// display (commits or drawing requests, damaged pixels).
#include "anwendung.h"
#include "form1.h"
#include "messung.h"
#include "prozess.h"
#include "waylandlog.h"
#include "zugang.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <atomic>
#include <iostream>
#include <string>
#include <thread>

#ifdef OSZI_DAMAGE
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#endif

namespace bench {

namespace {

constexpr double StrahllaufSekunden = 3;

// The frames' times (ns) and what each cost the display, summed up and printed.
void ausgeben(Kontext &k, const char *wie, const std::vector<std::int64_t> &zeiten,
    const std::vector<double> &jeTakt, const char *jeTaktName, const std::vector<double> &pixel,
    double hz, double sekunden)
{
    Reihe abweichung;
    const double periodeMs = 1000.0 / hz;
    for (size_t i = 1; i < zeiten.size(); ++i)
        abweichung.werte.push_back(std::abs(double(zeiten[i] - zeiten[i - 1]) / 1e6 - periodeMs));
    long nahe = 0;
    for (double a : abweichung.werte)
        nahe += a <= 1.0;
    Reihe kosten { jeTakt }, flaeche { pixel };
    const double proSekunde = double(zeiten.size()) / sekunden;
    std::printf("\nFrames during a %.0f s sweep (sine, time base 1000) as the display sees them, "
                "%s, the screen at %.2f Hz:\n",
        sekunden, wie, hz);
    std::printf("  %.1f frames per second (%zu frames), %.3f per refresh period\n", proSekunde,
        zeiten.size(), proSekunde / hz);
    std::printf("  |interval - refresh period|: median %.3f ms, 95th percentile %.3f ms; %.1f %% "
                "within 1 ms\n",
        abweichung.median(), abweichung.quantil(0.95),
        abweichung.leer() ? 0.0 : 100.0 * double(nahe) / double(abweichung.werte.size()));
    std::printf("  per frame: %s median %.1f (max %.0f), damaged pixels median %.0f (max %.0f)\n",
        jeTaktName, kosten.median(), kosten.max(), flaeche.median(), flaeche.max());
    k.wert("frames per second during a sweep", proSekunde, "1/s");
    k.wert("frames per refresh period", proSekunde / hz, "");
    k.wert("|frame interval - refresh period|, median", abweichung.median(), "ms");
    k.wert("|frame interval - refresh period|, 95th percentile", abweichung.quantil(0.95), "ms");
    const QString name = QString::fromUtf8(jeTaktName) + QStringLiteral(" per frame, median");
    k.wert(name, kosten.median(), "");
    k.wert("damaged pixels per frame, median", flaeche.median(), "");
}

// The child: reports its window and the screen's rate, waits for "los" on its input, runs the
// sweep, and ends.
struct Kind
{
    QProcess p;
    QString fenster;
    double hz = 0;
    ~Kind() { pruefstand::beenden(p); }
    bool starten(const char *selbst, const QProcessEnvironment &u)
    {
        p.setProcessEnvironment(u);
        pruefstand::binden(p);
        p.start(QString::fromLocal8Bit(selbst), { "--kind-strahllauf" });
        QByteArray aus;
        const std::int64_t bis = monotonNs() + 20'000'000'000;
        while (!aus.contains('\n') && p.state() != QProcess::NotRunning && monotonNs() < bis) {
            p.waitForReadyRead(100);
            aus += p.readAllStandardOutput();
        }
        const QList<QByteArray> teile = aus.trimmed().split(' ');
        if (teile.size() != 4 || teile[0] != "fenster")
            return false;
        fenster = QString::fromLatin1(teile[1]);
        hz = teile[3].toDouble();
        return true;
    }
    bool laufen()
    {
        p.write("los\n");
        p.closeWriteChannel();
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }
};

#ifdef OSZI_DAMAGE
void x11(Kontext &k)
{
    int nachricht = 0;
    xcb_connection_t *c = damageVerbindung(k, nachricht);
    if (!c) {
        std::printf("\nFrames: no DAMAGE extension on this display\n");
        return;
    }
    Kind kind;
    if (!kind.starten(k.selbst, k.kindUmgebung())) {
        k.fehlerMelden("the sweep's child did not report its window");
        xcb_disconnect(c);
        return;
    }
    const xcb_damage_damage_t schaden = xcb_generate_id(c);
    xcb_damage_create(
        c, schaden, kind.fenster.toUInt(nullptr, 0), XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    // Every drawn area, with the moment this process saw it.
    struct Flaeche
    {
        std::int64_t zeit;
        double pixel;
    };
    std::vector<Flaeche> flaechen;
    flaechen.reserve(200000);
    std::atomic<bool> ende { false };
    std::thread lauscher([&] {
        pollfd p { xcb_get_file_descriptor(c), POLLIN, 0 };
        while (!ende) {
            if (poll(&p, 1, 50) <= 0)
                continue;
            while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
                if ((e->response_type & 0x7f) == nachricht) {
                    const auto *n = reinterpret_cast<xcb_damage_notify_event_t *>(e);
                    flaechen.push_back({ monotonNs(), double(n->area.width) * n->area.height });
                }
                std::free(e);
            }
        }
    });
    const bool gut = kind.laufen();
    ende = true;
    lauscher.join();
    xcb_disconnect(c);
    if (!gut) {
        k.fehlerMelden("the sweep's child failed");
        return;
    }
    // A frame is a burst of drawing: areas less than 3 ms apart belong to one.
    std::vector<std::int64_t> zeiten;
    std::vector<double> rechtecke, pixel;
    for (size_t i = 0; i < flaechen.size(); ++i) {
        if (i == 0 || flaechen[i].zeit - flaechen[i - 1].zeit > 3'000'000) {
            zeiten.push_back(flaechen[i].zeit);
            rechtecke.push_back(0);
            pixel.push_back(0);
        }
        rechtecke.back() += 1;
        pixel.back() += flaechen[i].pixel;
    }
    // The first burst is the window's first paint before the sweep began.
    if (!zeiten.empty()) {
        zeiten.erase(zeiten.begin());
        rechtecke.erase(rechtecke.begin());
        pixel.erase(pixel.begin());
    }
    const double hz = kind.hz > 0 ? kind.hz : 60;
    const double spanne = zeiten.size() > 1 ? double(zeiten.back() - zeiten.front()) / 1e9 : 1;
    ausgeben(k,
        kind.hz > 0 ? "X11 (DAMAGE events on the window, from another connection)"
                    : "X11 (DAMAGE events; the server reports no refresh rate, the program "
                      "paces to 60 Hz)",
        zeiten, rechtecke, "drawn rectangles", pixel, hz, spanne);
}
#endif

void wayland(Kontext &k)
{
    QProcessEnvironment u = k.kindUmgebung();
    u.insert("WAYLAND_DEBUG", "client");
    Kind kind;
    if (!kind.starten(k.selbst, u) || !kind.laufen()) {
        k.fehlerMelden("the sweep's child failed");
        return;
    }
    // The commits, the damage and the frame callbacks (waylandlog.h); only what came during
    // the sweep.
    const QString log = QString::fromLocal8Bit(kind.p.readAllStandardError());
    const qsizetype von = log.indexOf("# sweep"), bis = log.indexOf("# ende");
    std::vector<std::int64_t> zeiten;
    std::vector<double> commits, pixel;
    double offeneCommits = 0, offenePixel = 0;
    for (const pruefstand::WaylandZeile &z : pruefstand::waylandLog(log.mid(von, bis - von))) {
        if (z.ist("wl_surface", "commit")) {
            ++offeneCommits;
        } else if (z.ist("wl_surface", "damage") || z.ist("wl_surface", "damage_buffer")) {
            const QList<int> a = z.zahlen();
            offenePixel += double(a.value(2)) * a.value(3);
        } else if (z.ist("wl_callback", "done")) {
            zeiten.push_back(std::int64_t(z.ms * 1e6));
            commits.push_back(offeneCommits);
            pixel.push_back(offenePixel);
            offeneCommits = offenePixel = 0;
        }
    }
    // What a frame callback's frame cost: the commits and damage that followed the previous one.
    if (!commits.empty()) {
        commits.erase(commits.begin());
        pixel.erase(pixel.begin());
    }
    const double sekunden = zeiten.size() > 1 ? double(zeiten.back() - zeiten.front()) / 1e9 : 1;
    ausgeben(k, "Wayland (the client library's log: frame callbacks, commits, damage)", zeiten,
        commits, "commits", pixel, kind.hz > 0 ? kind.hz : 60, sekunden);
}

} // namespace

#ifdef OSZI_DAMAGE
xcb_connection_t *damageVerbindung(const Kontext &k, int &nachricht)
{
    xcb_connection_t *c = xcb_connect(k.anzeige.constData(), nullptr);
    const xcb_query_extension_reply_t *d = xcb_get_extension_data(c, &xcb_damage_id);
    if (xcb_connection_has_error(c) || !d || !d->present) {
        xcb_disconnect(c);
        return nullptr;
    }
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    nachricht = d->first_event + XCB_DAMAGE_NOTIFY;
    return c;
}
#endif

void takte(Kontext &k)
{
#ifdef OSZI_DAMAGE
    if (k.x11)
        x11(k);
#endif
    if (k.wayland)
        wayland(k);
}

int kindStrahllauf(int argc, char **argv)
{
    using namespace oszi;
    anwendungVorbereiten();
    QApplication app(argc, argv);
    zugangEinrichten();
    Form1 f;
    f.starten();
    if (!QTest::qWaitForWindowExposed(&f, 10000))
        return 2;
    bench::sinusEinstellen(f);
    std::printf("fenster 0x%llx hz %.3f\n", static_cast<unsigned long long>(f.winId()),
        f.screen()->refreshRate());
    std::fflush(stdout);
    std::string los;
    std::getline(std::cin, los);
    if (los != "los")
        return 3;
    auto *knopf = f.element<QPushButton>("cmdStartStop");
    const std::int64_t ende = monotonNs() + std::int64_t(StrahllaufSekunden * 1e9);
    f.setzeTreiber([&] {
        if (monotonNs() > ende && !f.strahl().Angehalten)
            knopf->click();
    });
    std::fprintf(stderr, "# sweep\n");
    knopf->click();
    std::fprintf(stderr, "# ende\n");
    return 0;
}

} // namespace bench
