"""What the program answers on its command line before anything starts.

Usage: command_line.py <quarvel>

Each case runs the program without a display and checks its exit status and
the start of what it prints: the usage text, the version, and a refusal of
an option it does not know.
"""

import os
import re
import subprocess
import sys

CASES = [
    # arguments, exit status, output stream, what it begins with (a regular expression)
    (["--help"], 0, "stdout", r"Usage: quarvel \[OPTION\]\.\.\. \[FILE\]\n"),
    (["-h", "model.fea"], 0, "stdout", r"Usage: quarvel "),
    (["--version"], 0, "stdout", r"Quarvel Version 6\.001\nBuild date: \w{3} [ \d]\d \d{4}\n$"),
    (["-V"], 0, "stdout", r"Quarvel Version 6\.001\n"),
    (["--colour"], 2, "stderr", r"quarvel: unknown option --colour \(quarvel --help lists them\)\n$"),
    (["--close-after"], 2, "stderr", r"quarvel: --close-after needs milliseconds, not \"\"\n$"),
]


def main():
    quarvel = sys.argv[1]
    env = dict(os.environ)
    for variable in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(variable, None)
    env["ASAN_OPTIONS"] = "detect_leaks=0"
    failed = 0
    for args, status, stream, start in CASES:
        ran = subprocess.run([quarvel] + args, env=env, capture_output=True, text=True, timeout=60)
        said = ran.stdout if stream == "stdout" else ran.stderr
        problems = []
        if ran.returncode != status:
            problems.append("exit status %d, not %d" % (ran.returncode, status))
        if not re.match(start, said):
            problems.append("%s was %r" % (stream, said[:300]))
        if problems:
            failed += 1
            print("quarvel %s: %s" % (" ".join(args), "; ".join(problems)))
    if failed:
        return 1
    print("the command line is answered as it should be")
    return 0


if __name__ == "__main__":
    sys.exit(main())
