#!/usr/bin/python3
"""The package check's own parts, on made-up inputs: a fault here would let a missing package pass."""

import importlib.util
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
_spec = importlib.util.spec_from_file_location(
    "check_packages", os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_packages.py"))
check = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check)


def packages(installed, providers=None, base=()):
    db = check.Packages.__new__(check.Packages)
    db.installed = installed
    db.providers = providers or {}
    db.base = set(base)
    return db


class Closure(unittest.TestCase):
    def test_follows_depends_as_apt_would_install_them(self):
        db = packages({
            "qt6-charts-dev": ["libqt6charts6 (= 6.4.2-3)", " qt6-base-dev"],
            "libqt6charts6": ["libqt6opengl6 (>= 6.4.2)"],
            "libqt6opengl6": [],
            "qt6-base-dev": ["libgl-dev"],
            "libgl-dev": [],
            "libqt6opengl6-dev": ["libqt6opengl6"],
            "at-spi2-core": ["dbus-user-session | dbus-x11"],
            "dbus-x11": ["dbus-daemon"],
            "dbus-daemon": [],
            "python3-pyatspi": ["python3:any"],
            "python3": [],
            "gnome-keyring": ["default-dbus-session-bus | dbus-session-bus"],
            "x-provider": [],
        }, providers={"dbus-session-bus": ["x-provider"]})
        cases = [
            # roots, in the closure, not in it
            (["qt6-charts-dev"], {"libqt6charts6", "libqt6opengl6", "qt6-base-dev", "libgl-dev"},
             {"libqt6opengl6-dev"}),
            # The first alternative is not installed here: the next one that is counts.
            (["at-spi2-core"], {"dbus-x11", "dbus-daemon"}, set()),
            (["python3-pyatspi"], {"python3"}, set()),
            # A virtual package through its installed provider.
            (["gnome-keyring"], {"x-provider"}, set()),
            (["not-installed"], set(), {"not-installed"}),
        ]
        for roots, inside, outside in cases:
            with self.subTest(roots=roots):
                closure = db.closure(roots)
                self.assertTrue(inside <= closure, f"{inside - closure} missing from {closure}")
                self.assertFalse(outside & closure, f"{outside & closure} should not be in {closure}")

    def test_first_installed_alternative_only(self):
        db = packages({"a": ["b | c"], "b": [], "c": []})
        self.assertEqual(db.closure(["a"]), {"a", "b"})


class QtDependencies(unittest.TestCase):
    def test_reads_target_and_tool_dependencies(self):
        with tempfile.TemporaryDirectory() as root:
            folder = os.path.join(root, "Qt6Charts")
            os.makedirs(folder)
            with open(os.path.join(folder, "Qt6ChartsDependencies.cmake"), "w") as f:
                f.write('set(__qt_Charts_third_party_deps "WrapOpenGL\\;FALSE\\;\\;\\;")\n'
                        'set(__qt_Charts_tool_deps "Qt6ChartsTools\\;6.4.2")\n'
                        'set(__qt_Charts_target_deps "Qt6Core\\;6.4.2;Qt6Gui\\;6.4.2;Qt6OpenGL\\;6.4.2")\n')
            self.assertEqual(check.qt_dependencies(folder), ["Qt6ChartsTools", "Qt6Core", "Qt6Gui", "Qt6OpenGL"])

    def test_follows_the_chain_beyond_the_cache(self):
        with tempfile.TemporaryDirectory() as root:
            for name, deps in (("Qt6Charts", "Qt6OpenGL\\;6.4.2"), ("Qt6OpenGL", "Qt6Gui\\;6.4.2"), ("Qt6Gui", "")):
                folder = os.path.join(root, name)
                os.makedirs(folder)
                open(os.path.join(folder, f"{name}Config.cmake"), "w").close()
                with open(os.path.join(folder, f"{name}Dependencies.cmake"), "w") as f:
                    f.write(f'set(__qt_X_target_deps "{deps}")\n')
            cache = {"Qt6Charts_DIR": ("PATH", os.path.join(root, "Qt6Charts"))}
            notes = []
            files = check.configure_files(cache, notes)
            names = sorted(os.path.basename(p) for p in files)
            self.assertEqual(names, ["Qt6ChartsConfig.cmake", "Qt6GuiConfig.cmake", "Qt6OpenGLConfig.cmake"])
            self.assertEqual(notes, [])


class Cache(unittest.TestCase):
    def test_reads_typed_entries_and_skips_comments(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("# comment\n//help text\nQt6Core_DIR:PATH=/usr/lib/cmake/Qt6Core\n"
                    "PAM_LIBRARY:FILEPATH=/usr/lib/libpam.so\n"
                    "__pkg_config_arguments_LIBZIP:INTERNAL=REQUIRED;IMPORTED_TARGET;libzip\n"
                    "XKB_LIBRARY:FILEPATH=XKB_LIBRARY-NOTFOUND\n")
        try:
            cache = check.read_cache(f.name)
        finally:
            os.unlink(f.name)
        self.assertEqual(cache["Qt6Core_DIR"], ("PATH", "/usr/lib/cmake/Qt6Core"))
        self.assertEqual(cache["PAM_LIBRARY"], ("FILEPATH", "/usr/lib/libpam.so"))
        self.assertEqual(cache["__pkg_config_arguments_LIBZIP"][1], "REQUIRED;IMPORTED_TARGET;libzip")
        self.assertEqual(len(cache), 4)


class Fonts(unittest.TestCase):
    def test_charset_ranges(self):
        cases = [("20-7e a0-17f", 0x41, True), ("20-7e a0-17f", 0x17F, True), ("20-7e a0-17f", 0x180, False),
                 ("e3f", 0xE3F, True), ("e01-e3a", 0xE3F, False), ("", 0x20, False)]
        for charset, ch, expected in cases:
            with self.subTest(charset=charset, ch=hex(ch)):
                self.assertEqual(check.covers(charset, ch), expected)


class Files(unittest.TestCase):
    def test_merged_usr_variants(self):
        self.assertIn("/lib/x86_64-linux-gnu/libc.so.6", check.variants("/usr/lib/x86_64-linux-gnu/libc.so.6"))
        self.assertIn("/usr/bin/true", check.variants("/bin/true"))

    def test_shared_libraries_of_a_program(self):
        libraries = check.shared_libraries(["/usr/bin/python3"])
        self.assertTrue(any(os.path.basename(p).startswith("libc.so") for p in libraries), libraries)


if __name__ == "__main__":
    unittest.main()
