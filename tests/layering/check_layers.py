#!/usr/bin/env python3
"""Checks every #include under src/ against the layers.

- src/core sees no widget or chart header and nothing of gui/ or platform/; a core folder sees only
  the folders src/core/CMakeLists.txt adds before it.
- In core/store only AppStore's own files include AppStore.h: the services the store owns reach the
  document through DocumentHost, and what reads the whole store sits in a folder above it.
- src/platform sees nothing of gui/.
- src/gui/widgets sees no page folder and not gui/shell; gui/shell sees no page folder (pages plug
  themselves in through the page registry); a page folder (any other folder of src/gui) sees no
  other page folder.
- src/gui/pages plugs every page folder in and may see them all; no other folder of src/gui sees it
  (only the program's entry point does).
- src/mcp sees nothing of the application.
- No file under src/ runs work on Qt's global pool (QThreadPool::globalInstance(), or QtConcurrent
  without a pool of its own): Qt's raster engine hands pieces of a paint to that pool and the GUI
  thread waits for them, so a paint would wait behind the program's jobs. Jobs take
  WorkerTask::jobsPool(), which a null pool means.

Usage: check_layers.py <repository root>. Prints one line per broken rule and exits 1 if any.
Reads text only: no build needed.
"""

import glob
import os
import re
import sys

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]', re.MULTILINE)
LAYERS = ("core", "gui", "platform")
SHARED_GUI = ("widgets", "shell")
# The folder above every page folder, which registers them all.
ALL_PAGES = "pages"
# The store's hub, which no other file of its folder may include.
STORE_HUB = os.path.join("core", "store", "AppStore.h")
# Modules whose headers draw on screen; the core library links Core, Network and Gui only.
WIDGET_MODULES = ("QtWidgets", "QtCharts", "QtSvgWidgets", "QtPrintSupport", "QtQuick", "QtQml")
# Used when no Qt headers are installed to list the module's classes.
WIDGET_CLASSES_FALLBACK = {
    "QApplication", "QWidget", "QDialog", "QMainWindow", "QLabel", "QPushButton", "QLineEdit",
    "QLayout", "QVBoxLayout", "QHBoxLayout", "QMessageBox", "QFileDialog", "QChart", "QChartView",
}


# Work handed to Qt's global pool: the pool itself named, or QtConcurrent given no pool as its first
# argument.
GLOBAL_POOL = re.compile(r"QThreadPool\s*::\s*globalInstance\b")
CONCURRENT = re.compile(r"QtConcurrent\s*::\s*\w+\s*\(\s*([^,()]*)")


def pool_problems(rel, text):
    """The lines of `text` (the file src/<rel>) that hand work to Qt's global pool."""
    problems = []
    for match in GLOBAL_POOL.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        problems.append(f"src/{rel}:{line}: names Qt's global pool, which Qt's paints wait for; "
                        "jobs run on WorkerTask::jobsPool()")
    for match in CONCURRENT.finditer(text):
        if "pool" in match.group(1).lower():
            continue
        line = text.count("\n", 0, match.start()) + 1
        problems.append(f"src/{rel}:{line}: QtConcurrent without a pool runs on Qt's global pool, which Qt's "
                        "paints wait for; jobs run on WorkerTask::jobsPool()")
    return problems


def widget_classes():
    names = set(WIDGET_CLASSES_FALLBACK)
    for module in WIDGET_MODULES:
        for folder in glob.glob(f"/usr/include/*/qt6/{module}") + glob.glob(f"/usr/include/qt6/{module}"):
            names.update(os.listdir(folder))
    return names


def core_order(root):
    with open(os.path.join(root, "src/core/CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    match = re.search(r"foreach\s*\(\s*sub\s+([^)]*)\)", text)
    return match.group(1).split() if match else []


def source_files(root):
    for folder, _dirs, files in os.walk(os.path.join(root, "src")):
        for name in sorted(files):
            if name.endswith((".h", ".hpp", ".cpp", ".cc")):
                yield os.path.join(folder, name)


def resolve(root, path, bracket, text):
    """What an include names, as a path below src/ ('core/model/X.h'), or None for a system header."""
    src = os.path.join(root, "src")
    if bracket == "<":
        return None
    if text.split("/", 1)[0] in LAYERS:
        return os.path.normpath(text)
    # A quoted name without a layer is next to the including file.
    return os.path.relpath(os.path.normpath(os.path.join(os.path.dirname(path), text)), src)


def is_store_hub(rel):
    """Whether a file below src/ is one of AppStore's own (AppStore.h, AppStore.cpp)."""
    return os.path.splitext(rel)[0] == os.path.splitext(STORE_HUB)[0]


def area(rel):
    """('core', 'model'), ('gui', 'widgets'), ('mcp', None), ('app', None) for a path below src/."""
    parts = rel.split(os.sep)
    if parts[0] in LAYERS and len(parts) > 2:
        return parts[0], parts[1]
    return parts[0], None


def check(root):
    problems = []
    order = core_order(root)
    widgets = widget_classes()
    src = os.path.join(root, "src")
    for path in source_files(root):
        rel = os.path.relpath(path, src)
        layer, folder = area(rel)
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        problems.extend(pool_problems(rel, text))
        if layer == "core" and folder is not None and folder not in order:
            problems.append(f"src/{rel}: src/core/{folder} is not in the build order of src/core/CMakeLists.txt")
        for match in INCLUDE.finditer(text):
            bracket, name = match.group(1), match.group(2)
            line = text.count("\n", 0, match.start()) + 1
            where = f"src/{rel}:{line}: #include {bracket}{name}{'>' if bracket == '<' else chr(34)}"
            if bracket == "<":
                module = name.split("/", 1)[0]
                if layer == "core" and (module in WIDGET_MODULES or os.path.basename(name) in widgets):
                    problems.append(f"{where}: the core library includes a widget header")
                continue
            target = resolve(root, path, bracket, name)
            if target.startswith(".."):
                problems.append(f"{where}: names a file outside src")
                continue
            t_layer, t_folder = area(target)
            if layer == "mcp":
                if t_layer != "mcp":
                    problems.append(f"{where}: QuorbMCP includes application code")
            elif layer == "core":
                if t_layer in ("gui", "platform", "mcp", "app"):
                    problems.append(f"{where}: the core library includes {t_layer}/")
                elif folder == "store" and target == STORE_HUB and not is_store_hub(rel):
                    problems.append(
                        f"{where}: only AppStore's own files include AppStore.h; a store service reaches the "
                        "document through DocumentHost")
                elif t_layer == "core" and folder and t_folder and t_folder != folder:
                    if folder in order and (t_folder not in order or order.index(t_folder) > order.index(folder)):
                        problems.append(
                            f"{where}: core/{folder} includes core/{t_folder}, which src/core/CMakeLists.txt adds after it")
            elif layer == "platform":
                if t_layer in ("gui", "mcp", "app"):
                    problems.append(f"{where}: the platform library includes {t_layer}/")
            elif layer == "gui":
                if t_layer in ("mcp", "app"):
                    problems.append(f"{where}: the gui library includes {t_layer}/")
                elif t_layer == "gui" and t_folder and t_folder != folder:
                    if t_folder == ALL_PAGES:
                        problems.append(f"{where}: gui/{folder} includes gui/{ALL_PAGES}, which sits above every page folder")
                    elif folder == ALL_PAGES:
                        pass
                    elif folder == "widgets" and t_folder != "widgets":
                        problems.append(f"{where}: gui/widgets includes gui/{t_folder}")
                    elif folder == "shell" and t_folder not in SHARED_GUI:
                        problems.append(f"{where}: gui/shell includes the page folder gui/{t_folder}")
                    elif folder not in SHARED_GUI and t_folder not in SHARED_GUI:
                        problems.append(f"{where}: the page folder gui/{folder} includes the page folder gui/{t_folder}")
            generated = name.endswith(".moc") or os.path.basename(name).startswith(("moc_", "ui_"))
            if layer != "mcp" and not generated and not os.path.exists(os.path.join(src, target)):
                problems.append(f"{where}: no such file below src/")
    return problems


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} line(s) break the layers")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
