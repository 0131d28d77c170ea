#!/usr/bin/python3
"""Fails when the build or the tests use a file from a Debian package that scripts/setup.sh would
not install on a fresh machine.

A package that happens to be on this machine lets configure and the tests pass here and nowhere
else. So every file the configure step loaded (the package configurations behind the cache's
*_DIR entries and the Qt modules they pull in, every file the cache found, every pkg-config
module and those it requires) and every file the tests load at run time (the programs' shared
libraries, Qt plugins, fonts, the end-to-end tools) is traced to the package that owns it
(dpkg -S), and that package must be one setup.sh lists, or one those bring in through their
Depends, or part of every Debian system (Essential or Priority required).

usage: check_packages.py --cache build/CMakeCache.txt --setup scripts/setup.sh [--program FILE]...
"""

import argparse
import glob
import mmap
import os
import re
import struct
import subprocess
import sys
import time

# The run-time files the tests load that no link line names: Qt plugins (relative to Qt's
# plugin folder), the end-to-end tools, Python modules, data files.
QT_PLUGINS = [
    "platforms/libqoffscreen.so",  # widget suites
    "platforms/libqxcb.so",  # end-to-end suite under Xvfb
    "xcbglintegrations/libqxcb-glx-integration.so",
    "imageformats/libqsvg.so",  # bundled icons
    "iconengines/libqsvgicon.so",
    "tls/libqopensslbackend.so",  # https clients against fakes
]
TOOLS = [
    "/usr/bin/Xvfb",
    "/usr/bin/dbus-daemon",
    "/usr/bin/xdotool",
    "/usr/libexec/at-spi-bus-launcher",
    "/usr/libexec/at-spi2-registryd",
    "/usr/share/dbus-1/services/org.a11y.Bus.service",
    "/usr/bin/python3",
    "/usr/bin/npm",
]
PYTHON_MODULES = ["pyatspi", "gi"]
TYPELIBS = ["Atspi-2.0.typelib"]
DATA_FILES = [
    "/usr/share/pocketsphinx/model/en-us/en-us.lm.bin",
    "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict",
]
# Characters the screens show that a font must cover: currency symbols, also those written in
# their countries' scripts (Arabic, Thai, Bengali, Khmer, Devanagari, Sinhala), and the
# onboarding's emoji; the first font in fontconfig's fallback order that has one is the one Qt uses.
FONT_CHARACTERS = {
    "sans-serif": [0x062F, 0x0625, 0x20B9, 0x20A9, 0x20AA, 0x0E3F, 0x20AB, 0x20B4, 0x20BA, 0x20A6, 0x20B1, 0x20BD,
                   0x20B5, 0x0E23, 0x09F3, 0x17DB, 0x0930, 0x0DBB, 0xFDFC],
    "emoji": [0x1F44B],
}

CMAKE_KEYWORDS = {"REQUIRED", "QUIET", "IMPORTED_TARGET", "GLOBAL", "NO_CMAKE_PATH", "NO_CMAKE_ENVIRONMENT_PATH"}


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def listed_packages(setup):
    done = run(["bash", setup, "--list"])
    if done.returncode != 0:
        sys.exit(f"{setup} --list failed: {done.stderr}")
    return {line.strip() for line in done.stdout.splitlines() if line.strip()}


# The installed package database -----------------------------------------------------------

class Packages:
    def __init__(self):
        fields = "${Package}\t${db:Status-Abbrev}\t${Essential}\t${Priority}\t${Provides}\t${Pre-Depends}\t${Depends}\n"
        done = run(["dpkg-query", "-W", "-f", fields])
        self.installed = {}
        self.providers = {}
        self.base = set()
        for line in done.stdout.splitlines():
            name, status, essential, priority, provides, pre_depends, depends = (line.split("\t") + [""] * 7)[:7]
            if not status.startswith("ii"):
                continue
            self.installed[name] = [g for g in (pre_depends + "," + depends).split(",") if g.strip()]
            for virtual in provides.split(","):
                virtual = virtual.strip().split(" ")[0]
                if virtual:
                    self.providers.setdefault(virtual, []).append(name)
            if essential == "yes" or priority == "required":
                self.base.add(name)

    @staticmethod
    def _bare(alternative):
        return alternative.strip().split(" ")[0].split(":")[0]

    def _resolve(self, group):
        # apt takes the first alternative it can install; a virtual name counts through the
        # installed package that provides it.
        for alternative in group.split("|"):
            name = self._bare(alternative)
            if name in self.installed:
                return [name]
            if name in self.providers:
                return self.providers[name]
        return []

    def closure(self, roots):
        seen = set()
        todo = [r for r in roots if r in self.installed]
        while todo:
            name = todo.pop()
            if name in seen:
                continue
            seen.add(name)
            for group in self.installed.get(name, []):
                todo.extend(p for p in self._resolve(group) if p not in seen)
        return seen


# What the configure step loaded -----------------------------------------------------------

def read_cache(path):
    entries = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            match = re.match(r"^([^#/][^:=]*):([A-Z]+)=(.*)$", line.rstrip("\n"))
            if match:
                entries[match.group(1)] = (match.group(2), match.group(3))
    return entries


def package_config(folder):
    name = os.path.basename(folder.rstrip("/"))
    for candidate in (f"{name}Config.cmake", f"{name.lower()}-config.cmake"):
        path = os.path.join(folder, candidate)
        if os.path.isfile(path):
            return path
    found = sorted(glob.glob(os.path.join(folder, "*Config.cmake")) + glob.glob(os.path.join(folder, "*-config.cmake")))
    return found[0] if found else None


def qt_dependencies(config_dir):
    """The Qt packages a Qt module's Dependencies.cmake loads (its targets and its tools)."""
    name = os.path.basename(config_dir.rstrip("/"))
    path = os.path.join(config_dir, f"{name}Dependencies.cmake")
    if not os.path.isfile(path):
        return []
    with open(path, encoding="utf-8") as f:
        text = f.read()
    deps = []
    for match in re.finditer(r'set\(__qt_\w+_(?:target|tool)_deps "([^"]*)"\)', text):
        # "Qt6Core\;6.4.2;Qt6Gui\;6.4.2": entries split at a plain ';', name before the escaped one.
        for item in re.split(r"(?<!\\);", match.group(1)):
            dep = item.split("\\;")[0].strip()
            if dep:
                deps.append(dep)
    return deps


def configure_files(cache, notes):
    files = {}  # path -> why
    qt_dirs = []
    for key, (kind, value) in cache.items():
        if key.endswith("_DIR") and kind == "PATH" and value and "NOTFOUND" not in value and os.path.isdir(value):
            if re.match(r".*/cmake/[^/]+/?$", value) or package_config(value):
                config = package_config(value)
                if config:
                    files[config] = f"package configuration {key}"
                    if os.path.basename(value.rstrip("/")).startswith("Qt6"):
                        qt_dirs.append(value)
        elif kind == "FILEPATH" and value and "NOTFOUND" not in value and os.path.isabs(value) and os.path.exists(value):
            files[value] = f"found by configure as {key}"
    # Each Qt module's dependency chain, followed to the end: every Qt package it loads counts,
    # also one that is not (yet) in the cache.
    seen = set()
    while qt_dirs:
        folder = qt_dirs.pop()
        if folder in seen:
            continue
        seen.add(folder)
        parent = os.path.dirname(folder.rstrip("/"))
        for dep in qt_dependencies(folder):
            dep_dir = os.path.join(parent, dep)
            config = package_config(dep_dir) if os.path.isdir(dep_dir) else None
            if config is None:
                notes.append(f"{os.path.basename(folder)} needs {dep}, whose configuration is not installed")
                continue
            files.setdefault(config, f"Qt dependency of {os.path.basename(folder)}")
            qt_dirs.append(dep_dir)
    # The CMake modules configure read (FindPkgConfig, FindOpenGL, ...) come with cmake itself.
    if "CMAKE_COMMAND" in cache:
        files.setdefault(cache["CMAKE_COMMAND"][1], "cmake")
    if "CMAKE_ROOT" in cache:
        module = os.path.join(cache["CMAKE_ROOT"][1], "Modules", "FindPkgConfig.cmake")
        if os.path.exists(module):
            files.setdefault(module, "CMake's own modules")
    return files


def pkg_config_files(cache):
    files = {}
    tool = cache.get("PKG_CONFIG_EXECUTABLE", ("", "pkg-config"))[1] or "pkg-config"
    modules = []
    for key, (_, value) in cache.items():
        if key.startswith("__pkg_config_arguments_"):
            for word in value.split(";"):
                if word and word not in CMAKE_KEYWORDS:
                    modules.append(re.split(r"[<>=]", word)[0].strip())
    seen = set()
    while modules:
        module = modules.pop()
        if not module or module in seen:
            continue
        seen.add(module)
        path = run([tool, "--path", module]).stdout.strip()
        if path:
            files[path] = f"pkg-config module {module}"
        for option in ("--print-requires", "--print-requires-private"):
            for line in run([tool, option, module]).stdout.splitlines():
                modules.append(re.split(r"[\s<>=]", line.strip())[0])
    return files


# What the tests load at run time -----------------------------------------------------------

def elf_dynamic(path):
    """DT_NEEDED names and run paths of a 64-bit little-endian ELF file (what ldd would follow,
    read without loading anything: ldd on a busy machine takes seconds)."""
    with open(path, "rb") as f:
        # Mapped, not read: a program with debug information is hundreds of megabytes.
        data = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        return [], []
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum = struct.unpack_from("<HH", data, 0x3A)
    sections = [struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize) for i in range(shnum)]
    needed, paths = [], []
    for _, kind, _, _, offset, size, link, _, _, entsize in sections:
        if kind != 6:  # SHT_DYNAMIC
            continue
        strtab = sections[link][4]

        def string(at):
            return data[strtab + at:data.find(b"\0", strtab + at)].decode()

        for i in range(size // (entsize or 16)):
            tag, value = struct.unpack_from("<qQ", data, offset + i * 16)
            if tag == 0:
                break
            if tag == 1:
                needed.append(string(value))
            elif tag in (15, 29):  # DT_RPATH, DT_RUNPATH
                folder = os.path.dirname(os.path.abspath(path))
                paths += [p.replace("$ORIGIN", folder) for p in string(value).split(":") if p]
    return needed, paths


def shared_libraries(binaries):
    """Every shared library the binaries load, followed through the libraries' own needs."""
    cache = {}
    for line in run(["/sbin/ldconfig", "-p"]).stdout.splitlines():
        match = re.match(r"\s*(\S+) \(([^)]*)\) => (\S+)", line)
        if match and "x86-64" in match.group(2) and match.group(1) not in cache:
            cache[match.group(1)] = match.group(3)
    files = {}
    todo = [(b, None) for b in binaries if os.path.exists(b)]
    seen = set()
    while todo:
        path, user = todo.pop()
        if path in seen:
            continue
        seen.add(path)
        if user is not None:
            files.setdefault(path, f"shared library of {user}")
        try:
            needed, run_paths = elf_dynamic(path)
        except (OSError, struct.error, ValueError, IndexError):
            continue
        for name in needed:
            found = next((os.path.join(d, name) for d in run_paths if os.path.exists(os.path.join(d, name))),
                         cache.get(name))
            if found:
                todo.append((found, user or os.path.basename(path)))
    return files


def qt_plugin_folder(cache):
    core = cache.get("Qt6Core_DIR", ("", ""))[1]
    if not core:
        return None
    # <libdir>/cmake/Qt6Core -> <libdir>/qt6/plugins
    folder = os.path.join(os.path.dirname(os.path.dirname(core.rstrip("/"))), "qt6", "plugins")
    return folder if os.path.isdir(folder) else None


def runtime_files(cache, programs, missing):
    files = {}
    plugins = qt_plugin_folder(cache)
    plugin_paths = []
    for plugin in QT_PLUGINS:
        path = os.path.join(plugins or "/nonexistent", plugin)
        if os.path.exists(path):
            files[path] = "Qt plugin the tests load"
            plugin_paths.append(path)
        else:
            missing.append(f"Qt plugin {plugin}")
    for path in TOOLS + DATA_FILES:
        if os.path.exists(path):
            files[path] = "tool or data the tests use"
        else:
            missing.append(path)
    python = "/usr/bin/python3"
    if os.path.exists(python):
        code = "import importlib.util as u, sys\nfor m in sys.argv[1:]:\n    s = u.find_spec(m)\n    print(s.origin if s else '')"
        origins = run([python, "-c", code, *PYTHON_MODULES]).stdout.splitlines()
        for module, origin in zip(PYTHON_MODULES, origins + [""] * len(PYTHON_MODULES)):
            if origin:
                files[origin] = f"Python module {module} (end-to-end tests)"
            else:
                missing.append(f"Python module {module} for {python}")
    for typelib in TYPELIBS:
        found = glob.glob(f"/usr/lib/*/girepository-1.0/{typelib}") + glob.glob(f"/usr/lib/girepository-1.0/{typelib}")
        if found:
            files[found[0]] = "GObject typelib the accessibility client loads"
        else:
            missing.append(typelib)
    files.update(shared_libraries(programs + plugin_paths))
    for pattern, characters in FONT_CHARACTERS.items():
        # fontconfig's fallback order for the family, as Qt walks it for a character its font lacks.
        done = run(["fc-match", "-s", "-f", "%{file}\\t%{charset}\\n", pattern])
        fonts = [line.partition("\t") for line in done.stdout.splitlines()]
        for ch in characters:
            chosen = next((path for path, _, charset in fonts if covers(charset, ch)), None)
            if chosen:
                files.setdefault(chosen, f"font for U+{ch:04X}")
            else:
                missing.append(f"a font covering U+{ch:04X} ({chr(ch)})")
    return files


def covers(charset, ch):
    # fontconfig prints a charset as ranges of hexadecimal code points: "20-7e a0-17f ...".
    for item in charset.split():
        low, _, high = item.partition("-")
        try:
            if int(low, 16) <= ch <= int(high or low, 16):
                return True
        except ValueError:
            continue
    return False


# Owners ----------------------------------------------------------------------------------

def variants(path):
    # dpkg records a file under the path its package ships it at; with merged /usr that may
    # differ from the path found or from the link's target.
    out = [path]
    real = os.path.realpath(path)
    for p in (path, real):
        for q in (p, p[4:] if p.startswith("/usr/") else "/usr" + p):
            if q not in out:
                out.append(q)
    return out


def owners(paths):
    queries = sorted({v for p in paths for v in variants(p)})
    done = run(["dpkg-query", "-S", *queries])
    by_path = {}
    for line in done.stdout.splitlines():
        if line.startswith("diversion by") or ": " not in line:
            continue
        packages, _, path = line.rpartition(": ")
        by_path[path] = [p.strip().split(":")[0] for p in packages.split(",")]
    result = {}
    for path in paths:
        for v in variants(path):
            if v in by_path:
                result[path] = by_path[v]
                break
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cache", required=True)
    parser.add_argument("--setup", required=True)
    parser.add_argument("--program", action="append", default=[])
    args = parser.parse_args()
    started = time.monotonic()

    listed = listed_packages(args.setup)
    db = Packages()
    unknown = sorted(p for p in listed if p not in db.installed)
    covered = db.closure(listed) | db.closure(db.base)

    cache = read_cache(args.cache)
    notes, missing = [], []
    files = {}
    files.update(configure_files(cache, notes))
    files.update(pkg_config_files(cache))
    files.update(runtime_files(cache, args.program, missing))
    owned = owners(list(files))

    unlisted = {}
    unowned = []
    for path, why in sorted(files.items()):
        packages = owned.get(path)
        if not packages:
            unowned.append(f"{path} ({why})")
            continue
        if not any(p in covered for p in packages):
            for p in packages:
                unlisted.setdefault(p, []).append(f"{path} ({why})")

    for note in notes:
        print(f"note: {note}")
    for path in unowned:
        # Not from a Debian package (a tool installed by hand): nothing setup.sh could list.
        print(f"note: no Debian package owns {path}")
    failed = False
    if unknown:
        # Node may come from elsewhere; anything else means set-up has not run here.
        print("note: listed but not installed here: " + ", ".join(unknown))
    if missing:
        failed = True
        print("FAIL: run-time files the tests need are missing (setup.sh must install their packages):")
        for m in missing:
            print(f"  {m}")
    if unlisted:
        failed = True
        print("FAIL: these packages are used but scripts/setup.sh does not install them "
              "(neither listed nor pulled in by a listed package):")
        for package in sorted(unlisted):
            print(f"  {package}")
            for reason in unlisted[package][:5]:
                print(f"      {reason}")
            if len(unlisted[package]) > 5:
                print(f"      … and {len(unlisted[package]) - 5} more files")
    print(f"checked {len(files)} files from {len({p for ps in owned.values() for p in ps})} packages "
          f"against {len(listed)} listed ({len(covered)} with their dependencies) "
          f"in {time.monotonic() - started:.1f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
