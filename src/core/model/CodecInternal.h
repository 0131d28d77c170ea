#pragma once

#include "core/model/AppData.h"
#include "core/model/ChatMessage.h"
#include "core/model/DecodeFaults.h"
#include "core/model/JsonReader.h"
#include "core/model/JsonWriter.h"

#include <QStringList>

namespace kv::detail {

// Record readers: consume one JSON value and return whether it read as the record, following the
// record's decoding style. On false the value is still consumed (unless the reader failed). A key
// written twice in a record keeps its first value and is noted in the reader.
bool readRecord(JsonReader& r, Transaction& out);
bool readRecord(JsonReader& r, Split& out);
bool readRecord(JsonReader& r, Account& out);
bool readRecord(JsonReader& r, DebtPayment& out);
bool readRecord(JsonReader& r, Debt& out);
bool readRecord(JsonReader& r, Holding& out);
bool readRecord(JsonReader& r, Budget& out);
bool readRecord(JsonReader& r, RecurringRule& out);
bool readRecord(JsonReader& r, WishlistItem& out);
bool readRecord(JsonReader& r, SavingsGoal& out);
bool readRecord(JsonReader& r, CategoryRule& out);
bool readRecord(JsonReader& r, SavedReport& out);
bool readRecord(JsonReader& r, Contact& out);
bool readRecord(JsonReader& r, ChatMessage& out);
// Lenient: unreadable settings take their defaults and are named in `faults` as "settings.<key>".
// Without `faults`, repeated keys are left noted in the reader.
bool readRecord(JsonReader& r, AppSettings& out, DecodeFaults* faults = nullptr);
// Lenient root document; false only when the value is not an object. Its lists decode element by
// element: a record that cannot be read is left out and counted in `faults`.
bool readDocument(JsonReader& r, AppData& out, DecodeFaults& faults);

void writeRecord(JsonWriter& w, const Transaction& in);
void writeRecord(JsonWriter& w, const Split& in);
void writeRecord(JsonWriter& w, const Account& in);
void writeRecord(JsonWriter& w, const DebtPayment& in);
void writeRecord(JsonWriter& w, const Debt& in);
void writeRecord(JsonWriter& w, const Holding& in);
void writeRecord(JsonWriter& w, const Budget& in);
void writeRecord(JsonWriter& w, const RecurringRule& in);
void writeRecord(JsonWriter& w, const WishlistItem& in);
void writeRecord(JsonWriter& w, const SavingsGoal& in);
void writeRecord(JsonWriter& w, const CategoryRule& in);
void writeRecord(JsonWriter& w, const SavedReport& in);
void writeRecord(JsonWriter& w, const Contact& in);
void writeRecord(JsonWriter& w, const ChatMessage& in);
void writeRecord(JsonWriter& w, const AppSettings& in);
void writeRecord(JsonWriter& w, const AppData& in);

// Value forms shared with tests.
std::optional<QUuid> parseUuid(std::string_view text);
// RFC 3339 date-time with "Z" or a numeric offset, optional fraction (kept to the millisecond).
std::optional<QDateTime> parseInstant(std::string_view text);

} // namespace kv::detail
