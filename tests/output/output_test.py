#!/usr/bin/env python3
"""Where `varnok52 export -o TARGET` puts its bytes, as users meet it: real processes under sh
with `>` and `>>`, links, read-only files, another user, ACLs and extended attributes, sticky
folders, concurrent writers, size limits and closed pipes (targets);
and signals at its write, fsync, link and rename calls, sent by strace's fault injection (kills).
Each case checks the status, the error line, the files' bytes and modes and the whole folder
listing. Needs root: it writes both as root and as nobody.
Usage: output_test.py TOOL targets|kills, or output_test.py --list for the tables.
"""
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

from check import Checks, chosen_case

FORMATS = ("bdf", "pcf", "ttf")
NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
PROTECTED_SYMLINKS = "/proc/sys/fs/protected_symlinks"
TEMPORARY = re.compile(r"\.varnok52-[A-Za-z0-9]{6}$")
checks = Checks()


class Case:
    """`command` runs under sh in a fresh folder after `setup` (as root); `files` maps each name
    the folder must hold afterwards to (bytes or a tuple of the bytes it may hold, mode), `links`
    each symbolic link to its text, and `more` is any further check on the folder. `status` is an
    exit status or a signal. `protected_symlinks` runs it with the kernel's rule on."""

    def __init__(self, name, command, setup="", status=0, err="", files=None, links=None,
                 as_nobody=False, more=None, stdout=None, private_dev=False,
                 protected_symlinks=False):
        self.name, self.command, self.setup = name, command, setup
        self.status, self.err, self.as_nobody, self.more = status, err, as_nobody, more
        self.files, self.links, self.stdout = files or {}, links or {}, stdout
        self.private_dev, self.protected_symlinks = private_dev, protected_symlinks


def status_of(returncode):
    """The exit status, or the signal that ended the program (directly or through a shell)."""
    if returncode < 0:
        return signal.Signals(-returncode)
    if returncode > 128:
        return signal.Signals(returncode - 128)
    return returncode


def check_folder(case, folder):
    names = sorted(os.listdir(folder))
    expected = sorted(list(case.files) + list(case.links))
    if any(TEMPORARY.match(name) for name in expected):
        names = [TEMPORARY.sub(".varnok52-XXXXXX", name) for name in names]
    checks.expect(names == expected, f"{case.name}: folder holds {expected}", f"got {names}")
    for name, (content, mode) in case.files.items():
        names_now = os.listdir(folder)
        real = next((n for n in names_now if TEMPORARY.sub(".varnok52-XXXXXX", n) == name), name)
        path = os.path.join(folder, real)
        if not os.path.lexists(path):
            continue
        info = os.lstat(path)
        if content == "fifo":
            checks.expect(stat.S_ISFIFO(info.st_mode), f"{case.name}: {name} is still a FIFO")
            continue
        with open(path, "rb") as f:
            data = f.read()
        shown = {NEW: "the export", b"first\n" + NEW: "a line and the export",
                 EXPORTS: "one of the exports, whole"}.get(content, repr(content))
        allowed = content if isinstance(content, tuple) else (content,)
        checks.expect(data in allowed, f"{case.name}: {name} holds {shown}",
                      f"got {len(data)} bytes starting {data[:20]!r}")
        checks.expect(stat.S_IMODE(info.st_mode) == mode, f"{case.name}: {name} is {mode:o}",
                      f"got {stat.S_IMODE(info.st_mode):o}")
    for name, text in case.links.items():
        path = os.path.join(folder, name)
        checks.expect(os.path.islink(path) and os.readlink(path) == text,
                      f"{case.name}: {name} is still a link to {text}")
    if case.more:
        ok, what = case.more(folder)
        checks.expect(ok, f"{case.name}: {what}")


def run_in(folder, case, argv_prefix=()):
    """Runs the case's command in `folder`; returns the completed process."""
    if case.setup:
        subprocess.run(["sh", "-c", case.setup], cwd=folder, check=True)
    argv = [*argv_prefix, "sh", "-c", "umask 022; " + case.command]
    if case.private_dev:
        argv = ["unshare", "--mount", "--propagation", "private", *argv]
    if case.as_nobody:
        argv = [*NOBODY, *argv]
    stdout = subprocess.PIPE
    reader = None
    if case.stdout == "closed pipe":
        reader, stdout = os.pipe()
        os.close(reader)
    env = {**os.environ, "T": TOOL}
    if argv_prefix:
        # LeakSanitizer cannot run under ptrace (sanitizer builds); the other tables check leaks.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    result = subprocess.run(argv, cwd=folder, stdout=stdout, stderr=subprocess.PIPE, env=env,
                            timeout=60)
    if case.stdout == "closed pipe":
        os.close(stdout)
    return result


def check_run(case, result):
    checks.expect(status_of(result.returncode) == case.status, f"{case.name}: ends with "
                  f"{case.status}", f"got {status_of(result.returncode)}")
    err = result.stderr.decode(errors="replace")
    line = f"varnok52: {case.err}\n" if case.err else ""
    checks.expect(err == line, f"{case.name}: stderr is {line!r}", f"got {err!r}")


def owned_by(name, user, group):
    def check(folder):
        info = os.stat(os.path.join(folder, name))
        return ((info.st_uid, info.st_gid) == (user, group), f"{name} keeps owner {user}:{group}")
    return check


def attributes(name, acl, xattrs):
    """`name`'s ACL as getfacl lists it and its extended attributes as getfattr dumps them."""
    def check(folder):
        path = os.path.join(folder, name)
        got_acl = subprocess.run(["getfacl", "-c", "-p", path], capture_output=True, text=True)
        got_xattrs = subprocess.run(["getfattr", "-d", "-m", "-", "--absolute-names", path],
                                    capture_output=True, text=True)
        # The ACL is an attribute too (system.posix_acl_access): getfacl has shown it.
        got = (got_acl.stdout.split(), [line for line in got_xattrs.stdout.splitlines()[1:]
                                        if line and not line.startswith("system.posix_acl")])
        return got == (acl, xattrs), f"{name} keeps ACL {acl} and attributes {xattrs}, got {got}"
    return check


def all_of(*checks_):
    def check(folder):
        results = [c(folder) for c in checks_]
        return all(ok for ok, _ in results), " and ".join(what for _, what in results)
    return check


def one_file(*names):
    def check(folder):
        inodes = {os.stat(os.path.join(folder, n)).st_ino for n in names}
        return len(inodes) == 1, f"{' and '.join(names)} are still one file"
    return check


def target_cases():
    nobody = 65534
    old = b"old"
    appended = b"first\n" + NEW
    return [
        Case("new file under umask 027", "umask 027; $T export -o out", files={"out": (NEW, 0o640)}),
        Case("regular 0600", "$T export -o out", "printf old > out; chmod 600 out",
             files={"out": (NEW, 0o600)}),
        Case("0444 as nobody", "$T export -o out", "printf old > out; chmod 444 out; chown nobody out",
             1, "cannot write out: Permission denied", {"out": (old, 0o444)}, as_nobody=True),
        Case("writable file in a folder nobody may not write", "$T export -o out",
             "printf old > out; chown nobody out; chmod 755 .", files={"out": (NEW, 0o644)},
             as_nobody=True, more=owned_by("out", nobody, 0)),
        Case("owner and group kept by root", "$T export -o out",
             "printf old > out; chown nobody:nogroup out; chmod 640 out",
             files={"out": (NEW, 0o640)}, more=owned_by("out", nobody, nobody)),
        Case("hard-linked", "$T export -o out", "printf old > out; chmod 640 out; ln out other",
             files={"out": (NEW, 0o640), "other": (NEW, 0o640)}, more=one_file("out", "other")),
        # setfacl and setfattr as a user would; the references are what they set.
        Case("ACL and extended attribute kept", "$T export -o out", "printf old > out; chmod 600 "
             "out; setfacl -m u:nobody:r out; setfattr -n user.note -v kept out",
             files={"out": (NEW, 0o640)},
             more=attributes("out", ["user::rw-", "user:nobody:r--", "group::---", "mask::r--",
                                     "other::---"], ['user.note="kept"'])),
        # Only root may set a security.* attribute: nobody's new file could not carry it.
        Case("attribute a new file cannot get: in place", "$T export -o out",
             "printf old > out; chmod 666 out; setfattr -n security.note -v kept out",
             files={"out": (NEW, 0o666)}, as_nobody=True,
             more=all_of(owned_by("out", 0, 0), attributes(
                 "out", ["user::rw-", "group::rw-", "other::rw-"], ['security.note="kept"']))),
        Case("three writers in place at once, hard-linked",
             f"for f in {' '.join(FORMATS)}; do $T export --format $f > $f.ref; done; "
             "for round in $(seq 40); do "
             + "".join(f"$T export --format {f} -o out & " for f in FORMATS) + "wait; "
             + "cmp -s out bdf.ref || cmp -s out pcf.ref || cmp -s out ttf.ref || "
             "{ echo \"round $round: out is no export whole\" >&2; exit 1; }; done; rm *.ref",
             "printf old > out; ln out other",
             files={"out": (EXPORTS, 0o644), "other": (EXPORTS, 0o644)},
             more=one_file("out", "other")),
        # The kernel's protected_symlinks rule: in a sticky world-writable folder a link is
        # followed by its owner, or when the folder's owner owns it, and by nobody else. The
        # shell's `>` is held to the same rule in each case.
        Case("someone else's link in a sticky folder", "$T export -o link; s=$?; "
             "(printf x > link) 2>/dev/null && echo \"the shell's > followed it\" >&2; exit $s",
             "chmod 1777 .; printf old > target; " + " ".join(NOBODY) + " ln -s target link",
             1, "cannot write link: Permission denied", {"target": (old, 0o644)},
             {"link": "target"}, protected_symlinks=True),
        Case("own link in a sticky folder", "$T export -o link && printf '\\n' >> link",
             "chmod 1777 .; printf old > target; chown nobody target; "
             + " ".join(NOBODY) + " ln -s target link", files={"target": (NEW + b"\n", 0o644)},
             links={"link": "target"}, as_nobody=True, protected_symlinks=True),
        Case("the folder owner's link in a sticky folder",
             "$T export -o link && printf '\\n' >> link",
             "chmod 1777 .; printf old > target; chmod 666 target; ln -s target link",
             files={"target": (NEW + b"\n", 0o666)}, links={"link": "target"}, as_nobody=True,
             protected_symlinks=True),
        Case("dangling link", "$T export -o link", "ln -s made link", files={"made": (NEW, 0o644)},
             links={"link": "made"}),
        Case("link to a file", "$T export -o link", "printf old > target; chmod 600 target; "
             "ln -s target link", files={"target": (NEW, 0o600)}, links={"link": "target"}),
        Case("link loop", "$T export -o a", "ln -s b a; ln -s a b", 1,
             "cannot write a: Too many levels of symbolic links", links={"a": "b", "b": "a"}),
        Case("/dev/stdout under >", "$T export -o /dev/stdout > log", "printf 'first\\n' > log",
             files={"log": (NEW, 0o644)}),
        Case("/dev/stdout under >>", "$T export -o /dev/stdout >> log", "printf 'first\\n' > log",
             files={"log": (appended, 0o644)}),
        Case("/dev/fd/3 under 3>>", "$T export -o /dev/fd/3 3>> log", "printf 'first\\n' > log",
             files={"log": (appended, 0o644)}),
        Case("/proc/self/fd/1 under >>", "$T export -o /proc/self/fd/1 >> log",
             "printf 'first\\n' > log", files={"log": (appended, 0o644)}),
        Case("link to /dev/stdout under >>", "$T export -o out >> log",
             "printf 'first\\n' > log; ln -s /dev/stdout out", files={"log": (appended, 0o644)},
             links={"out": "/dev/stdout"}),
        # Every spelling of a descriptor of the tool's is that descriptor, as the shell has it.
        *(Case(f"{spelling} under {redirect}", f"d=$PWD; {setup}exec $T export -o {spelling} "
               f"{redirect} \"$d/log\"", "printf 'first\\n' > log; ln -s /proc/self/fd/1 fd1",
               files={"log": (NEW if redirect == ">" else appended, 0o644)},
               links={"fd1": "/proc/self/fd/1"})
          for spelling, setup in (("/dev/fd//1", ""), ("//dev/fd/1", ""), ("/dev/./fd/1", ""),
                                  ("/proc/thread-self/fd/1", ""), ("/proc/$$/fd/1", ""),
                                  ("/proc/self/fd/../fd/1", ""), ("1", "cd /dev/fd; "),
                                  ("fd1", ""))
          for redirect in (">", ">>")),
        Case("deleted file behind /proc/thread-self/fd/3",
             "exec 3>> f; rm f; $T export -o /proc/thread-self/fd/3 && cat /dev/fd/3 > got",
             "printf 'first\\n' > f", files={"got": (appended, 0o644)}),
        # In a /dev of its own: a faulty tool would replace the machine's /dev/stdout.
        Case("/dev/stdout closed, as root", "mount -t tmpfs none /dev; "
             "ln -s /proc/self/fd/1 /dev/stdout; $T export -o /dev/stdout >&-; s=$?; "
             "[ \"$(ls -A /dev)\" = stdout ] && [ -L /dev/stdout ] || echo replaced >&2; exit $s",
             "", 1, "cannot write /dev/stdout: Bad file descriptor", private_dev=True),
        Case("FIFO with a reader", "cat fifo > got & $T export -o fifo; s=$?; wait; exit $s",
             "mkfifo fifo", files={"fifo": ("fifo", 0), "got": (NEW, 0o644)}),
        Case("/dev/full", "$T export -o /dev/full", "", 1,
             "cannot write /dev/full: No space left on device"),
        Case("ulimit -f, new file", "ulimit -f 4; $T export -o out", "", 1,
             "cannot write out: File too large"),
        Case("ulimit -f, replacing", "ulimit -f 4; $T export -o out", "printf old > out", 1,
             "cannot write out: File too large", {"out": (old, 0o644)}),
        Case("ulimit -f, hard-linked", "ulimit -f 4; $T export -o out",
             "printf old > out; ln out other", 1, "cannot write out: File too large",
             {"out": (old, 0o644), "other": (old, 0o644)}),
        # Text art is made while it is written: in place too, the old file stays whole.
        Case("ulimit -f, hard-linked, text art", "ulimit -f 4; $T render --format txt -o out "
             "--scale 4 HELLO WORLD HELLO WORLD", "printf old > out; ln out other", 1,
             "cannot write out: File too large", {"out": (old, 0o644), "other": (old, 0o644)}),
        # A reader that has gone: SIGPIPE ends the tool quietly, as it does any tool; ignored on
        # entry, the write fails with one line.
        Case("closed pipe, -o -", "exec $T export -o -", status=signal.SIGPIPE,
             stdout="closed pipe"),
        Case("closed pipe, /dev/stdout", "exec $T export -o /dev/stdout", status=signal.SIGPIPE,
             stdout="closed pipe"),
        Case("closed pipe, SIGPIPE ignored, -o -", "trap '' PIPE; exec $T export -o -", "", 1,
             "cannot write standard output: Broken pipe", stdout="closed pipe"),
        Case("closed pipe, SIGPIPE ignored, /dev/stdout",
             "trap '' PIPE; exec $T export -o /dev/stdout", "", 1,
             "cannot write /dev/stdout: Broken pipe", stdout="closed pipe"),
    ]


def scratch_folder(base, index):
    folder = os.path.join(base, f"case{index}")
    os.mkdir(folder)
    os.chmod(folder, 0o777)  # nobody's cases write here too
    return folder


class ProtectedSymlinks:
    """The kernel's protected_symlinks rule on while alive, as Debian sets it by default."""

    def __enter__(self):
        with open(PROTECTED_SYMLINKS) as f:
            self.before = f.read()
        try:
            with open(PROTECTED_SYMLINKS, "w") as f:
                f.write("1")
        except OSError as error:
            checks.expect(self.before.strip() == "1", "fs.protected_symlinks is 1 or can be set",
                          str(error))
        return self

    def __exit__(self, *_):
        try:
            with open(PROTECTED_SYMLINKS, "w") as f:
                f.write(self.before)
        except OSError:
            pass


def run_targets(base):
    for index, case in enumerate(target_cases()):
        folder = scratch_folder(base, index)
        if case.protected_symlinks:
            with ProtectedSymlinks():
                check_run(case, run_in(folder, case))
        else:
            check_run(case, run_in(folder, case))
        check_folder(case, folder)


# Kills: strace stops the tool at the chosen call of the write and sends the signal there. The
# ordinal of that call (which write, which openat) is found by a dry run of the same case.
TRACED = "openat,write,fsync,linkat,renameat"
NO_TMPFILE = "no O_TMPFILE"


def traced_calls(folder, case, injections):
    """The calls a run makes, as (syscall, arguments, result) in order, and the process."""
    log = os.path.join(os.path.dirname(folder), "strace.log")
    prefix = ["strace", "-o", log, "-e", f"trace={TRACED}", *injections]
    result = run_in(folder, case, prefix)
    calls = []
    with open(log) as f:
        for line in f:
            match = re.match(r"(\w+)\((.*)\)\s+= (-?\d+)", line)
            if match:
                calls.append((match.group(1), match.group(2), int(match.group(3))))
    os.unlink(log)
    return calls, result


def ordinal(calls, syscall, predicate=lambda _arguments: True):
    """1-based position of the first matching call among the calls to `syscall`."""
    seen = 0
    for name, arguments, _result in calls:
        if name == syscall:
            seen += 1
            if predicate(arguments):
                return seen
    return None


def output_fd(calls):
    for name, arguments, result in calls:
        if name == "openat" and result >= 0 and ("O_TMPFILE" in arguments or ".varnok52-" in arguments
                                 or '"out"' in arguments):
            return result
    return None


def kill_cases():
    old = b"old"
    existing = "printf old > out; chmod 640 out"
    left = {"out": (old, 0o640), ".varnok52-XXXXXX": (NEW, 0o640)}
    rows = [
        # (name, setup, how the new file is made, call, signal, files afterwards)
        ("unnamed", existing, "", "write", "KILL", {"out": (old, 0o640)}),
        ("unnamed", existing, "", "fsync", "KILL", {"out": (old, 0o640)}),
        ("unnamed", existing, "", "linkat", "KILL", {"out": (old, 0o640)}),
        ("unnamed", existing, "", "write", "INT", {"out": (old, 0o640)}),
        ("unnamed", existing, "", "fsync", "HUP", {"out": (old, 0o640)}),
        ("unnamed", existing, "", "renameat", "TERM", {"out": (NEW, 0o640)}),
        # The one window O_TMPFILE cannot close: linkat cannot replace a name, so the complete
        # file has its temporary name for the two calls up to the rename.
        ("unnamed", existing, "", "renameat", "KILL", left),
        ("unnamed, new target", "", "", "linkat", "KILL", {}),
        ("named", existing, NO_TMPFILE, "write", "TERM", {"out": (old, 0o640)}),
        ("named", existing, NO_TMPFILE, "fsync", "INT", {"out": (old, 0o640)}),
        ("named", existing, NO_TMPFILE, "fsync", "HUP", {"out": (old, 0o640)}),
        ("named", existing, NO_TMPFILE, "renameat", "TERM", {"out": (NEW, 0o640)}),
        ("named, new target", "", NO_TMPFILE, "write", "INT", {}),
        # Without O_TMPFILE nothing can remove a file after SIGKILL.
        ("named", existing, NO_TMPFILE, "fsync", "KILL",
         {"out": (old, 0o640), ".varnok52-XXXXXX": (NEW, 0o640)}),
        # Ignored on entry (nohup) it stays ignored: the write goes on and succeeds.
        ("named, SIGHUP ignored", existing, NO_TMPFILE, "fsync", "HUP", {"out": (NEW, 0o640)}),
        ("in place, hard-linked", existing + "; ln out other", "", "write", "TERM",
         {"out": (NEW, 0o640), "other": (NEW, 0o640)}),
    ]
    return rows


def run_kills(base):
    for index, (kind, setup, making, call, signame, files) in enumerate(kill_cases()):
        ignored = "ignored" in kind
        case = Case(f"{kind}: SIG{signame} at {call}",
                    ("trap '' HUP; " if ignored else "") + "exec $T export -o out", setup,
                    0 if ignored else getattr(signal, "SIG" + signame), files=files)
        dry = scratch_folder(base, f"{index}-dry")
        calls, _ = traced_calls(dry, case, [])
        injections = []
        if making == NO_TMPFILE:
            at = ordinal(calls, "openat", lambda arguments: "O_TMPFILE" in arguments)
            if not checks.expect(at is not None, f"{case.name}: the run opens an O_TMPFILE"):
                continue
            injections = ["-e", f"inject=openat:error=EOPNOTSUPP:when={at}"]
            calls, _ = traced_calls(scratch_folder(base, f"{index}-dry2"), case, injections)
            checks.expect(any(".varnok52-" in a for n, a, _ in calls if n == "openat"),
                          f"{case.name}: makes a named temporary file")
        fd = output_fd(calls)
        at = ordinal(calls, call, lambda arguments: call != "write"
                     or arguments.startswith(f"{fd},"))
        if not checks.expect(at is not None, f"{case.name}: the run calls {call}"):
            continue
        injections += ["-e", f"inject={call}:signal={signame}:when={at}"]
        folder = scratch_folder(base, index)
        _, result = traced_calls(folder, case, injections)
        check_run(case, result)
        check_folder(case, folder)


def tool_nobody_can_run(base):
    """A copy of the tool in the scratch folder: the build's own may lie where only its owner can
    reach it (a clone in root's 0700 home), and nobody's cases must run the same bytes."""
    folder = os.path.join(base, "bin")
    os.mkdir(folder)
    os.chmod(folder, 0o755)
    copy = os.path.join(folder, os.path.basename(TOOL))
    shutil.copyfile(TOOL, copy)
    os.chmod(copy, 0o755)
    run = subprocess.run([*NOBODY, copy, "--version"], capture_output=True)
    checks.expect(run.returncode == 0, f"nobody can run the tool's copy {copy}",
                  f"status {run.returncode}: {run.stderr.decode(errors='replace').strip()}")
    return copy


run_table = chosen_case({"targets": run_targets, "kills": run_kills})
checks.require_tools("sh", "strace", "setpriv", "unshare", "getfacl", "setfacl", "getfattr",
                     "setfattr")
checks.require(os.geteuid() == 0, "runs as root (it writes as root and as nobody)")
TOOL = os.path.abspath(sys.argv[1])
NEW = subprocess.run([TOOL, "export"], capture_output=True, check=True).stdout
EXPORTS = tuple(subprocess.run([TOOL, "export", "--format", f], capture_output=True,
                               check=True).stdout for f in FORMATS)
with tempfile.TemporaryDirectory(prefix="varnok52-output-") as base:
    os.chmod(base, 0o755)
    TOOL = tool_nobody_can_run(base)
    run_table(base)
checks.finish()
