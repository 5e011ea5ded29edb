"""Closing the terminal window under a shell: Sternkat started from an interactive bash or
sh in a real pseudo-terminal, whose other side is then closed as a terminal window closes.
The shell passes the hang-up on and the kernel sends its own, so the program sees two
SIGHUPs; the session's list must be saved all the same, with no temporary left behind.
Also SIGTERM while a report comes slowly through a pipe or a named FIFO: the end comes at
once, not when the writer finishes.

Usage: hangup_check.py STERNKAT DATA-DIR
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

BINARY = os.path.abspath(sys.argv[1])
DATA = sys.argv[2]
failures = 0


def check(what, ok):
    global failures
    print(("ok: " if ok else "FAIL: ") + what, file=sys.stdout if ok else sys.stderr)
    if not ok:
        failures += 1


class Terminal:
    """A shell on a pseudo-terminal of 80x25; everything it writes is kept in `seen`."""

    def __init__(self, shell, folder):
        env = {"PATH": os.path.dirname(BINARY) + ":/usr/bin:/bin", "HOME": folder,
               "TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
               "STERNKAT_GRAPHICS": "blocks", "STERNKAT_NO_MOUSE": "1", "PS1": "$ ",
               "ENV": "/dev/null"}
        args = [shell, "--norc", "--noprofile", "-i"] if shell == "bash" else [shell, "-i"]
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            os.chdir(folder)
            os.execvpe(shell, args, env)
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.seen = b""
        self.wait_for(b"$ ")

    def drain(self, seconds):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                return
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            self.seen += chunk

    def wait_for(self, text, seconds=10):
        """Waits until TEXT arrives after what was seen so far; False when it did not."""
        start = len(self.seen)
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if text in self.seen[start:]:
                return True
            self.drain(0.05)
        return False

    def type(self, text):
        os.write(self.master, text)

    def close_window(self):
        """The window goes away: the terminal's side is closed."""
        os.close(self.master)
        self.master = -1

    def finish(self):
        """Ends the shell and whatever it left running in its session (a writer still
        sleeping in the background)."""
        if self.master >= 0:
            os.close(self.master)
        for entry in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/stat" % entry) as f:
                    session = int(f.read().rsplit(")", 1)[1].split()[3])
            except (OSError, IndexError, ValueError):
                continue
            if session == self.pid and int(entry) != self.pid:
                try:
                    os.kill(int(entry), signal.SIGKILL)
                except ProcessLookupError:
                    pass
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)


def parent_of(pid):
    try:
        with open("/proc/%s/stat" % pid) as f:
            stat = f.read()
    except OSError:
        return None, None
    return stat[stat.index("(") + 1:stat.rindex(")")], int(stat[stat.rindex(")") + 2:].split()[1])


def program_pid(shell_pid, seconds=10):
    """The Sternkat the shell started, directly or from a subshell of a pipeline."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        for entry in filter(str.isdigit, os.listdir("/proc")):
            name, ppid = parent_of(entry)
            if name == "sternkat" and shell_pid in (ppid, parent_of(ppid)[1]):
                return int(entry)
        time.sleep(0.05)
    return None


def gone(pid, seconds):
    """True once the process PID has ended (a zombie counts as ended)."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            with open("/proc/%d/stat" % pid) as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                    return True
        except OSError:
            return True
        time.sleep(0.05)
    return False


def expected_catalogue(scratch):
    """Sternkat.dat after importing the sample report and quitting with J."""
    folder = os.path.join(scratch, "expected")
    os.mkdir(folder)
    shutil.copy(os.path.join(DATA, "Sternkat.dat"), folder)
    shutil.copy(os.path.join(DATA, "report.txt"), folder)
    with open(os.path.join(folder, "keys.txt"), "w") as f:
        f.write("Enter\nEsc\nJ\n")
    env = dict(os.environ, STERNKAT_SCRIPT="keys.txt")
    subprocess.run([BINARY, "-a", "report.txt"], cwd=folder, env=env, check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, "Sternkat.dat"), "rb") as f:
        return f.read()


# Where the window is closed: the keys that lead there from the browser, and what the
# program shows once it is there.
PLACES = {
    "browser": ([], b""),
    "map": ([b"\x1bOS"], "\u2580".encode()),
    "field": ([b"X", b"1", b"2"], b"12"),
}


def close_window_test(scratch, shell, place, wanted):
    folder = tempfile.mkdtemp(dir=scratch)
    shutil.copy(os.path.join(DATA, "Sternkat.dat"), folder)
    shutil.copy(os.path.join(DATA, "report.txt"), folder)
    with open(os.path.join(folder, "Sternkat.dat"), "rb") as f:
        before = f.read()
    terminal = Terminal(shell, folder)
    name = "%s, %s" % (shell, place)
    try:
        terminal.type(b"sternkat -a report.txt\r")
        pid = program_pid(terminal.pid)
        check(name + ": the program runs", pid is not None)
        if pid is None:
            return
        check(name + ": the import is shown", terminal.wait_for(b"Stern"))
        keys, sign = PLACES[place]
        terminal.type(b"\r")
        terminal.wait_for(b"Entfernung")
        for key in keys:
            terminal.drain(0.2)
            terminal.type(key)
        check(name + ": there", not sign or terminal.wait_for(sign))
        terminal.drain(0.3)
        terminal.close_window()
        check(name + ": the program ends", gone(pid, 15))
        with open(os.path.join(folder, "Sternkat.dat"), "rb") as f:
            after = f.read()
        check(name + ": the import was saved", after == wanted and after != before)
        check(name + ": no temporary left", not os.path.exists(
            os.path.join(folder, "Sternkat.dat.neu")))
    finally:
        terminal.finish()


# A report that comes slowly: through a pipe to standard input, or through a named FIFO
# whose writer has not even opened it yet.
SLOW_REPORTS = {
    "slow pipe": b"(sleep 8; cat report.txt) | { sternkat -a; echo $? > rc.txt; }\r",
    "slow FIFO": b"mkfifo r.fifo; (sleep 8; cat report.txt > r.fifo) & sternkat -a r.fifo;"
                 b" echo $? > rc.txt\r",
}


def slow_report_test(scratch, name):
    folder = tempfile.mkdtemp(dir=scratch)
    shutil.copy(os.path.join(DATA, "Sternkat.dat"), folder)
    shutil.copy(os.path.join(DATA, "report.txt"), folder)
    with open(os.path.join(folder, "Sternkat.dat"), "rb") as f:
        before = f.read()
    terminal = Terminal("sh", folder)
    try:
        terminal.type(SLOW_REPORTS[name])
        pid = program_pid(terminal.pid)
        check(name + ": the program runs", pid is not None)
        if pid is None:
            return
        terminal.drain(0.5)
        started = time.monotonic()
        os.kill(pid, signal.SIGTERM)
        ended = gone(pid, 15)
        took = time.monotonic() - started
        check(name + ": SIGTERM ends the program before the writer is done (%.1f s)" % took,
              ended and took < 5)
        rc_file = os.path.join(folder, "rc.txt")
        for _ in range(100):
            if os.path.exists(rc_file) and os.path.getsize(rc_file):
                break
            time.sleep(0.05)
        rc = open(rc_file).read().strip() if os.path.exists(rc_file) else "none"
        check(name + ": exit code 143 (%s)" % rc, rc == "143")
        with open(os.path.join(folder, "Sternkat.dat"), "rb") as f:
            check(name + ": the catalogue as it was", f.read() == before)
    finally:
        terminal.finish()


def main():
    scratch = tempfile.mkdtemp(prefix="sternkat-hangup.")
    try:
        wanted = expected_catalogue(scratch)
        for shell in ("bash", "sh"):
            for place in PLACES:
                close_window_test(scratch, shell, place, wanted)
        for name in SLOW_REPORTS:
            slow_report_test(scratch, name)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % failures, file=sys.stderr)
        sys.exit(1)
    print("all checks passed")


main()
