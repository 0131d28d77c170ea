#!/usr/bin/env bash
# The core library must never see widgets; neither may the MCP server see the application.
set -euo pipefail
root="$1"
fail=0
if grep -rnE '#include *<(QtWidgets|QtCharts|QWidget|QDialog|QMainWindow|QLabel|QPushButton|QApplication)' "$root/src/core"; then
    echo "src/core includes a widget header"; fail=1
fi
if [ -d "$root/src/mcp" ] && grep -rnE '#include *"(core|platform|gui)/' "$root/src/mcp"; then
    echo "src/mcp includes application code"; fail=1
fi
exit $fail
