#!/usr/bin/python3
"""Runs moc for AUTOMOC, or gives back what moc wrote before for the same input.

moc_cache.py <moc> <source dir> <build dir> <moc arguments...>

No compiler cache keeps moc's output, and moc reads every header its input includes (some four
hundred for a widget), so the main build and the sanitizer build each spend minutes on the same
two hundred headers. An answer is kept under a key made of moc itself, its arguments, the input and
the predefined macros, with the source and build folders written as placeholders so that every
build folder shares it. moc's dependency list is kept with the hash of each file on it, and the
answer is given back only when every one of those files still has the same content, the same way a
compiler cache checks a header; otherwise moc runs and its new answer replaces the old one.

KV_MOC_CACHE_DIR moves the cache (default: $XDG_CACHE_HOME/kestrelvault/moc, or ~/.cache/…);
KV_MOC_CACHE=0 runs moc every time. Anything that goes wrong with the cache runs moc instead.
"""

import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile
import time

# Enough answers for a few branches of the whole tree; the least recently used go first.
MAX_ENTRIES = 2000


def _hash_file(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        h.update(f.read())
    return h.hexdigest()


class Folders:
    """Writes the source and build folders as placeholders, and back."""

    def __init__(self, source, build):
        # The longer folder first: a build folder often lies inside the source folder.
        self.pairs = sorted(((os.path.realpath(source), "@SRC@"), (os.path.realpath(build), "@BUILD@")),
                            key=lambda p: -len(p[0]))

    def hide(self, text):
        # Only a whole folder: /work/app must not match inside /work/app2.
        for folder, mark in self.pairs:
            text = re.sub(re.escape(folder) + r"(?=[/\0\s\"]|$)", mark, text)
        return text

    def show(self, text):
        for folder, mark in self.pairs:
            text = text.replace(mark, folder)
        return text


def _parse(args):
    """The output file, the input file, whether a dependency file is asked for, and the --include
    files, from moc's arguments as AUTOMOC writes them; None when they are not all understood."""
    output = None
    inputs = []
    includes = []
    dep_file = False
    i = 0
    while i < len(args):
        a = args[i]
        if a == "-o" and i + 1 < len(args):
            output = args[i + 1]
            i += 2
            continue
        if a == "--include" and i + 1 < len(args):
            includes.append(args[i + 1])
            i += 2
            continue
        if a == "--output-dep-file":
            dep_file = True
        elif a in ("--dep-file-path", "--dep-file-rule-name", "-f", "-b", "--output-json", "-M"):
            return None  # forms AUTOMOC does not use here: not worth keeping
        elif not a.startswith("-"):
            inputs.append(a)
        i += 1
    if output is None or len(inputs) != 1:
        return None
    return output, inputs[0], dep_file, includes


# The compiler's own header folder, which AUTOMOC adds to moc's search path: GCC's in the main build,
# clang's in the sanitizer and fuzz builds. It holds only the compiler's versions of <stddef.h> and the
# like, which never change what moc writes for a class, so it is left out of the key; the headers moc
# did read are still checked one by one before an answer is given back.
_COMPILER_HEADERS = re.compile(r"-I/usr/lib/(gcc/[^/]+/[^/]+|llvm-[^/]+/lib/clang/[^/]+)/include")


def _key(moc, args, output, source, includes, folders):
    h = hashlib.sha256()
    st = os.stat(moc)
    h.update(f"{os.path.realpath(moc)}\0{st.st_size}\0{st.st_mtime_ns}\0".encode())
    kept = [a for a in args if a != output and not _COMPILER_HEADERS.fullmatch(a)]
    h.update(folders.hide("\0".join(kept)).encode())
    # The generated file includes its input by a path relative to itself.
    h.update(b"\0" + os.path.relpath(source, os.path.dirname(os.path.abspath(output))).encode())
    for path in [source] + includes:
        h.update(b"\0" + _hash_file(path).encode())
    return h.hexdigest()


def _dependencies(dep_path):
    """The files a moc dependency file lists, after the rule's target."""
    with open(dep_path, encoding="utf-8") as f:
        text = f.read().replace("\\\n", " ")
    if "\\ " in text:
        raise ValueError("a path with a space: not kept")
    _, _, rest = text.partition(": ")
    return [p for p in rest.split() if p]


def _write_atomically(path, data):
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=folder, prefix=".tmp-")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise


def _replay(entry_path, output, dep_file, folders):
    with open(entry_path, encoding="utf-8") as f:
        entry = json.load(f)
    for path, digest in entry["deps"]:
        real = folders.show(path)
        try:
            if _hash_file(real) != digest:
                return False
        except OSError:
            return False
    if entry["output"] is not None:
        _write_atomically(output, entry["output"].encode("utf-8"))
    if dep_file:
        deps = " \\\n  ".join(folders.show(p).replace(" ", "\\ ") for p, _ in entry["deps"])
        _write_atomically(output + ".d", f"{output}: {deps}\n".encode("utf-8"))
    sys.stderr.write(entry["stderr"])
    os.utime(entry_path)
    return True


def _store(entry_path, output, dep_file, started_ns, stderr, folders):
    if dep_file:
        deps = [(folders.hide(p), _hash_file(p)) for p in _dependencies(output + ".d")]
    else:
        return  # without moc's own list of what it read, an answer cannot be checked later
    text = None
    # moc writes nothing for a file without a class it handles; a file left from before is not its answer.
    if os.path.exists(output) and os.stat(output).st_mtime_ns >= started_ns:
        with open(output, encoding="utf-8") as f:
            text = f.read()
    entry = {"deps": deps, "output": text, "stderr": stderr}
    _write_atomically(entry_path, json.dumps(entry).encode("utf-8"))


def _trim(root):
    entries = []
    for folder, _, files in os.walk(root):
        entries += [os.path.join(folder, f) for f in files if f.endswith(".json")]
    if len(entries) <= MAX_ENTRIES:
        return
    entries.sort(key=lambda p: os.stat(p).st_mtime)
    for path in entries[: len(entries) - MAX_ENTRIES // 2]:
        try:
            os.unlink(path)
        except OSError:
            pass


def _run(moc, args):
    done = subprocess.run([moc] + args, stderr=subprocess.PIPE, text=True)
    sys.stderr.write(done.stderr)
    return done.returncode, done.stderr


def main(argv):
    moc, source_dir, build_dir, args = argv[1], argv[2], argv[3], argv[4:]
    parsed = _parse(args)
    if os.environ.get("KV_MOC_CACHE", "1") == "0" or parsed is None:
        return _run(moc, args)[0]
    output, source, dep_file, includes = parsed
    folders = Folders(source_dir, build_dir)
    root = os.environ.get("KV_MOC_CACHE_DIR") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "kestrelvault", "moc")
    try:
        key = _key(moc, args, output, source, includes, folders)
        entry_path = os.path.join(root, key[:2], key + ".json")
        if os.path.exists(entry_path) and _replay(entry_path, output, dep_file, folders):
            return 0
    except (OSError, ValueError, KeyError, TypeError):
        entry_path = None
    started_ns = time.time_ns() - 1_000_000_000
    code, stderr = _run(moc, args)
    if code == 0 and entry_path is not None:
        try:
            _store(entry_path, output, dep_file, started_ns, stderr, folders)
            _trim(root)
        except (OSError, ValueError):
            pass
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv))
