#pragma once

// A process a test starts (an X server, a compositor, the program) dies with the test: were the
// test killed (a timeout, a crash), the child would otherwise live on under init.
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

// Called in the child between fork() and exec(), with the test's process id.
inline void anDenTestBinden(pid_t test)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != test)
        _exit(127); // the test died before the line above
}

// For a child that QProcess starts.
inline void mitDemTestBeenden(QProcess &p)
{
    const pid_t test = getpid();
    p.setChildProcessModifier([test] { anDenTestBinden(test); });
}
