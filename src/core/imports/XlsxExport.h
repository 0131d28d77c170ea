#pragma once

#include "core/imports/Xlsx.h"
#include "core/model/AppData.h"

namespace kv::XLSX {

// The four sheets of the workbook export: Transactions (newest first), Budgets, Wishlist and
// Recurring, each with its header row.
QList<Sheet> workbookSheets(const AppData& data);

// Writes workbookSheets(data) to the destination; a failure leaves an existing file untouched.
Status exportWorkbook(const AppData& data, const QString& path);

} // namespace kv::XLSX
