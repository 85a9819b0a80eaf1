#pragma once

#include <sys/wait.h>
#include <unistd.h>

// Runs the body in a child process (limits, users and permissions are per
// process) and answers its exit code; -1 when it could not start or did not
// end by itself.
template <class Body>
int ExitCodeOfChild(Body&& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) ::_exit(body());
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
