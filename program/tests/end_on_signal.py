"""The program on a display of its own ends cleanly when a signal asks it to.

Usage: end_on_signal.py <with-display> <quarvel>

Each case starts the program through the display script in a process group of
its own, as a terminal's job is, with its own scratch folders. Once the new
drawing's snapshot is written, or the dialog of the case is up on the
invisible display, one signal is sent; the program must exit with status 0
and leave no snapshot, and the display server must go with it.
"""

import glob
import os
import signal
import subprocess
import sys
import tempfile
import time

# What the program shows when the signal comes: its main window with the new
# drawing, the Getting Started screen of a first start, or the message box
# about a file on its command line that is not there.
MAIN_WINDOW, WELCOME, MESSAGE_BOX = "main window", "Getting Started screen", "message box"

CASES = [
    # name, whom the signal reaches, the signal, what is up
    ("Ctrl+C at the terminal", "group", signal.SIGINT, MAIN_WINDOW),
    ("kill of the program", "process", signal.SIGTERM, MAIN_WINDOW),
    ("hang-up of the terminal", "group", signal.SIGHUP, MAIN_WINDOW),
    ("Ctrl+C with the Getting Started screen up", "group", signal.SIGINT, WELCOME),
    ("kill with a message box up", "process", signal.SIGTERM, MESSAGE_BOX),
]


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


def skip_getting_started(config_home):
    """The user has switched the Getting Started screen off: the program starts
    straight into its main window."""
    key = os.path.join(config_home, "Orvexa", "registry", "HKEY_CURRENT_USER", "Software", "Orvexa",
                       "Quarvel 6.0", "Model", "Preferences")
    os.makedirs(key)
    with open(os.path.join(key, ".values"), "w") as values:
        values.write("QuarvelRegistryKey 1\n3\tGettingStartedScreen\t01000000\nend\n")


def window_names(pid):
    """The top-level windows on the program's display, as xwininfo lists
    them; empty before the display script has handed over to the program."""
    try:
        with open("/proc/%d/environ" % pid, "rb") as f:
            variables = dict(v.split(b"=", 1) for v in f.read().split(b"\0") if b"=" in v)
    except OSError:
        return ""
    if b"DISPLAY" not in variables:
        return ""
    env = {"DISPLAY": variables[b"DISPLAY"].decode(), "XAUTHORITY": variables.get(b"XAUTHORITY", b"").decode()}
    listed = subprocess.run(["xwininfo", "-root", "-children"], env=env, capture_output=True, text=True)
    return listed.stdout


def shows(pid, shown):
    names = window_names(pid)
    if shown == WELCOME:
        return '"Welcome to Quarvel 6.0"' in names
    # The box has no title of its own; the main window has one.
    return '(has no name): ("quarvel" "Quarvel")' in names


def run_case(with_display, quarvel, name, whom, sig, shown):
    problems = []
    with tempfile.TemporaryDirectory(prefix="end-on-signal-") as scratch:
        env = dict(os.environ)
        for variable in ("XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"):
            env[variable] = os.path.join(scratch, variable)
            os.makedirs(env[variable], mode=0o700)
        if shown != WELCOME:
            skip_getting_started(env["XDG_CONFIG_HOME"])
        env["TMPDIR"] = scratch
        env["ASAN_OPTIONS"] = "detect_leaks=0"
        env.pop("DISPLAY", None)
        snapshots = os.path.join(env["XDG_STATE_HOME"], "**", "*.fea")
        servers = os.path.join(scratch, "quarvel-xvfb-*")
        args = [with_display, quarvel]
        if shown == MESSAGE_BOX:
            args.append(os.path.join(scratch, "not there.fea"))
        if shown == MAIN_WINDOW:
            ready = lambda: glob.glob(snapshots, recursive=True)
        else:
            ready = lambda: shows(program.pid, shown)
        program = subprocess.Popen(args, env=env, start_new_session=True,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            if not wait_for(lambda: ready() or program.poll() is not None, 120):
                problems.append("no snapshot of the new drawing was written" if shown == MAIN_WINDOW
                                else "the %s did not show" % shown)
            elif program.poll() is not None:
                problems.append("the program ended before the signal, status %s" % program.returncode)
            else:
                if whom == "group":
                    os.killpg(program.pid, sig)
                else:
                    os.kill(program.pid, sig)
                try:
                    program.wait(timeout=60)
                except subprocess.TimeoutExpired:
                    problems.append("the program did not end")
        finally:
            if program.poll() is None:
                os.killpg(program.pid, signal.SIGKILL)
                program.wait()
            errors = program.stderr.read().decode(errors="replace")
            program.stderr.close()
        if not problems:
            if program.returncode != 0:
                problems.append("exit status %d" % program.returncode)
            left = glob.glob(snapshots, recursive=True)
            if left:
                problems.append("snapshots left: %s" % ", ".join(os.path.basename(p) for p in left))
            if not wait_for(lambda: not glob.glob(servers), 20):
                problems.append("the display server's folder is left")
    for problem in problems:
        print("%s: %s" % (name, problem))
    if problems and errors.strip():
        print("%s: the program said:\n%s" % (name, errors))
    return not problems


def main():
    with_display, quarvel = sys.argv[1:3]
    failed = [case[0] for case in CASES if not run_case(with_display, quarvel, *case)]
    if failed:
        print("failed: %s" % "; ".join(failed))
        return 1
    print("every signal ended the program cleanly")
    return 0


if __name__ == "__main__":
    sys.exit(main())
