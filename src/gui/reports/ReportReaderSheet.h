#pragma once

#include "core/model/SavedReport.h"
#include "gui/widgets/SheetDialog.h"

class QTextBrowser;

namespace kv {

// One saved AI report to read: its title as the heading, its body below with inline Markdown only
// (strong, emphasis, code, web and mail links), selectable, and "Done" beside the title to close.
// 600 × 560.
class ReportReaderSheet : public SheetDialog
{
    Q_OBJECT

public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 560;

    explicit ReportReaderSheet(const SavedReport& report, QWidget* parent = nullptr);

private:
    QTextBrowser* m_body;
};

} // namespace kv
