// A library preloaded into a start (LD_PRELOAD) that ends the process inside Qt's opening of
// the X display, as a broken or crashing library would: at the first connection to an X server
// it writes one line and then does what OSZI_STOERER says: "abort", "absturz" (a segmentation
// fault), "exit" (status 3), or raises the signal of that name ("SIGTERM", "SIGINT",
// "SIGHUP"). Whatever was written before must reach stderr all the same.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

[[noreturn]] void stoeren()
{
    const char zeile[] = "stoerer: ein Absturz beim Verbinden / a crash while connecting\n";
    (void)!write(STDERR_FILENO, zeile, sizeof zeile - 1);
    const char *art = std::getenv("OSZI_STOERER");
    const char *was = art ? art : "abort";
    if (std::strcmp(was, "absturz") == 0)
        std::raise(SIGSEGV);
    else if (std::strcmp(was, "exit") == 0)
        std::exit(3);
    else if (std::strcmp(was, "SIGTERM") == 0)
        std::raise(SIGTERM);
    else if (std::strcmp(was, "SIGINT") == 0)
        std::raise(SIGINT);
    else if (std::strcmp(was, "SIGHUP") == 0)
        std::raise(SIGHUP);
    std::abort();
}

} // namespace

// libxcb's two ways in, the one Xlib takes and the one Qt takes without Xlib.
extern "C" {
__attribute__((visibility("default"))) void *xcb_connect(const char *, int *)
{
    stoeren();
}
__attribute__((visibility("default"))) void *xcb_connect_to_display_with_auth_info(
    const char *, void *, int *)
{
    stoeren();
}
}
