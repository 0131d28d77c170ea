#!/usr/bin/env python3
"""The layering check on small trees: each rule is broken once and must be reported, and the
includes the layers allow must pass."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

FILES = [
    "src/core/model/AppData.h",
    "src/core/imports/CSV.h",
    "src/core/finance/Balances.h",
    "src/core/store/AppStore.h",
    "src/core/store/DocumentHost.h",
    "src/core/figures/LedgerFigures.h",
    "src/core/ledgerio/ImportPipeline.h",
    "src/platform/lock/Lock.h",
    "src/gui/widgets/Theme.h",
    "src/gui/shell/Pages.h",
    "src/gui/transactions/LedgerModel.h",
    "src/gui/dashboard/DashboardPage.h",
    "src/gui/pages/AllPages.h",
    "src/mcp/McpServer.h",
    "src/mcp/Money.h",
    "src/app/main.cpp",
]

CORE_CMAKE = "foreach(sub model imports ai finance contacts speech store figures ledgerio)\n    add_subdirectory(${sub})\nendforeach()\n"

# (including file, include line, words the report must contain; None: allowed)
CASES = [
    ("src/core/finance/Balances.cpp", '#include "core/model/AppData.h"', None),
    ("src/core/finance/Balances.cpp", '#include "Balances.h"', None),
    ("src/core/finance/Balances.cpp", "#include <QString>", None),
    ("src/core/finance/Balances.cpp", "#include <QImage>", None),
    ("src/core/finance/Balances.cpp", "#include <QWidget>", "widget header"),
    ("src/core/finance/Balances.cpp", "#include <QtWidgets/QLabel>", "widget header"),
    ("src/core/finance/Balances.cpp", "#include <QtCharts>", "widget header"),
    ("src/core/finance/Balances.cpp", '#include "gui/widgets/Theme.h"', "includes gui/"),
    ("src/core/finance/Balances.cpp", '#include "platform/lock/Lock.h"', "includes platform/"),
    ("src/core/model/AppData.cpp", '#include "core/finance/Balances.h"', "adds after it"),
    ("src/core/imports/CSV.cpp", '#include "../finance/Balances.h"', "adds after it"),
    ("src/core/newthing/X.cpp", '#include "core/model/AppData.h"', "not in the build order"),
    ("src/core/store/AppStore.cpp", '#include "core/store/AppStore.h"', None),
    ("src/core/store/AppStore.cpp", '#include "AppStore.h"', None),
    ("src/core/store/LedgerNotices.cpp", '#include "core/store/DocumentHost.h"', None),
    ("src/core/store/LedgerNotices.cpp", '#include "core/store/AppStore.h"', "only AppStore's own files"),
    ("src/core/store/LedgerNotices.h", '#include "AppStore.h"', "only AppStore's own files"),
    ("src/core/store/AppStoreHelpers.cpp", '#include "core/store/AppStore.h"', "only AppStore's own files"),
    ("src/core/figures/LedgerFigures.cpp", '#include "core/store/AppStore.h"', None),
    ("src/core/ledgerio/ImportPipeline.cpp", '#include "core/store/AppStore.h"', None),
    ("src/core/store/AppStore.cpp", '#include "core/figures/LedgerFigures.h"', "adds after it"),
    ("src/core/store/SaveQueue.cpp", '#include "core/ledgerio/ImportPipeline.h"', "adds after it"),
    ("src/core/figures/LedgerFigures.cpp", '#include "core/ledgerio/ImportPipeline.h"', "adds after it"),
    ("src/platform/lock/Lock.cpp", '#include "core/model/AppData.h"', None),
    ("src/platform/lock/Lock.cpp", '#include "gui/widgets/Theme.h"', "platform library includes gui/"),
    ("src/gui/widgets/Chip.cpp", '#include "gui/widgets/Theme.h"', None),
    ("src/gui/widgets/Chip.cpp", '#include "gui/shell/Pages.h"', "gui/widgets includes gui/shell"),
    ("src/gui/widgets/Chip.cpp", '#include "gui/transactions/LedgerModel.h"', "gui/widgets includes gui/transactions"),
    ("src/gui/shell/Sidebar.cpp", '#include "gui/widgets/Theme.h"', None),
    ("src/gui/shell/Sidebar.cpp", '#include "gui/dashboard/DashboardPage.h"', "gui/shell includes the page folder"),
    ("src/gui/transactions/Page.cpp", '#include "gui/shell/Pages.h"', None),
    ("src/gui/transactions/Page.cpp", '#include "platform/lock/Lock.h"', None),
    ("src/gui/dashboard/Page.cpp", '#include "gui/transactions/LedgerModel.h"', "page folder gui/dashboard includes the page folder gui/transactions"),
    ("src/gui/dashboard/Page.cpp", '#include "../transactions/LedgerModel.h"', "page folder gui/dashboard includes"),
    ("src/gui/transactions/Page.cpp", '#include "gui/transactions/Missing.h"', "no such file"),
    ("src/mcp/Tools.cpp", '#include "Money.h"', None),
    ("src/mcp/Tools.cpp", '#include "core/model/AppData.h"', "QuorbMCP includes application code"),
    ("src/mcp/Tools.cpp", '#include "../core/model/AppData.h"', "QuorbMCP includes application code"),
    ("src/gui/transactions/Page.cpp", '#include "Page.moc"', None),
    ("src/app/main.cpp", '#include "gui/transactions/LedgerModel.h"', None),
    ("src/app/main.cpp", '#include "gui/pages/AllPages.h"', None),
    ("src/gui/pages/AllPages.cpp", '#include "gui/dashboard/DashboardPage.h"', None),
    ("src/gui/pages/AllPages.cpp", '#include "gui/shell/Pages.h"', None),
    ("src/gui/dashboard/Page.cpp", '#include "gui/pages/AllPages.h"', "gui/dashboard includes gui/pages"),
    ("src/gui/shell/Sidebar.cpp", '#include "gui/pages/AllPages.h"', "gui/shell includes gui/pages"),
    ("src/gui/widgets/Chip.cpp", '#include "gui/pages/AllPages.h"', "gui/widgets includes gui/pages"),
    # Work on Qt's global pool, which Qt's paints wait for, in any layer; the program's own pool is fine.
    ("src/core/store/Saves.cpp", "QThreadPool::globalInstance()->start(job);", "Qt's global pool"),
    ("src/gui/widgets/Chip.cpp", "auto* pool = QThreadPool :: globalInstance();", "Qt's global pool"),
    ("src/mcp/Tools.cpp", "QThreadPool::globalInstance()->setMaxThreadCount(1);", "Qt's global pool"),
    ("src/gui/reports/Pdf.cpp", "auto f = QtConcurrent::run([] { return 1; });", "QtConcurrent without a pool"),
    ("src/core/figures/Sum.cpp", "QtConcurrent::mapped(list, sum);", "QtConcurrent without a pool"),
    ("src/core/figures/Sum.cpp", "QtConcurrent::run(WorkerTask::jobsPool(), [] { return 1; });", None),
    ("src/core/figures/Sum.cpp", "QtConcurrent::run(&m_pool, work);", None),
    ("src/core/figures/Sum.cpp", "WorkerTask::jobsPool()->start(job);", None),
    ("src/core/figures/Sum.cpp", "WorkerTask::start<int>(nullptr, this, work, done, failed);", None),
]


class LayeringCheck(unittest.TestCase):
    def tree(self, including, line):
        root = tempfile.mkdtemp(prefix="kv-layers-")
        self.addCleanup(lambda: shutil.rmtree(root))
        for rel in FILES + [including]:
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "a", encoding="utf-8"):
                pass
        with open(os.path.join(root, "src/core/CMakeLists.txt"), "w", encoding="utf-8") as f:
            f.write(CORE_CMAKE)
        with open(os.path.join(root, including), "w", encoding="utf-8") as f:
            f.write("#pragma once\n\n" + line + "\n")
        return root

    def test_cases(self):
        for including, line, expected in CASES:
            with self.subTest(file=including, include=line):
                problems = check_layers.check(self.tree(including, line))
                if expected is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertIn(expected, problems[0])
                    line = ":" if "build order" in expected else ":3:"
                    self.assertTrue(problems[0].startswith(including + line), problems[0])


if __name__ == "__main__":
    unittest.main()
