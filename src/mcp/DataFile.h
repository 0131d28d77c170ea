#pragma once

#include "FileBytes.h"
#include "McpResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace kv::mcp {

// Where the application keeps its data file, decided anew on every call:
// QUORB_DATA_FILE, else the application's sync folder setting, else the local data folder.
QString dataFilePath();
// The file holding the application's user defaults (quorb.syncDir).
QString userDefaultsPath();
// The application's local data folder; the shared lock lives here even when the data file is elsewhere.
QString localDataFolder();

// Creates every missing folder of the path, each 0700 like the application's folders.
Status makeFolders(const QString& folder);

// Whether the bytes are a document the application reads: strict JSON with an object at the root
// and no key repeated in any object (see JsonScanner). The failure names the fault.
Status checkDocument(QByteArrayView bytes);

// What the read tools answer for a data file that exists but cannot be read as a document.
QString unreadableDataFileText(const QString& reason);

// The largest data file the server reads, the application's own bound: a file of 100,000
// transactions takes about 50 MB. A larger one is refused from its size before any of it is read
// (parsing a file of a gigabyte or more can take all the memory there is) and never replaced.
constexpr qint64 kMaxDataFileBytes = qint64(256) << 20;
// The largest document a write that adds a record may leave, the application's own keep bound:
// past it the application refuses imports too, and the room up to kMaxDataFileBytes is for its
// single edits, so whatever either program writes, both read. Both programs write the same
// layout, so the two count the same bytes (a test holds these figures equal to the application's).
constexpr qint64 kKeepDataFileBytes = qint64(240) << 20;
static_assert(kMaxDataFileBytes - kKeepDataFileBytes >= qint64(16) << 20, "room for single edits");

// The bounds in force: the constants above, or those a test set.
qint64 maxDataFileBytes();
qint64 keepDataFileBytes();
// Test seam: lowers both bounds together (keep below read); zeros put the constants back.
void setDataFileBoundsForTesting(qint64 readBytes, qint64 keepBytes);

// A sentence naming the size of the data file at `path` when it is past maxDataFileBytes(), as the
// application says it; none for a file within it or no file.
std::optional<QString> tooLargeDataFile(const QString& path);

// The data file's bytes for a tool: none when there is no file; a failure, a sentence to show as
// it is, for a file too large to read or one that cannot be read.
Result<std::optional<FileBytes>> readDataFileBytes(const QString& path);

enum class LoadState
{
    Missing,    // no file: a write creates it
    Loaded,     // a document
    Unreadable, // present but not a document the application reads: never replaced
};

struct LoadedData
{
    QJsonObject data;
    LoadState state = LoadState::Missing;
    QString problem;       // why the file is unreadable
    bool tooLarge = false; // unreadable for its size alone; `problem` is then a whole sentence
    bool notAFile = false; // it could not be opened or read as a file (not a regular file, no access)
};

LoadedData loadDataFile(const QString& path);

// Blocks until `fd` is ready for `events` (POLLIN, POLLOUT) or reports a hang-up or error;
// false when it cannot be waited on at all.
bool waitUntilReady(int fd, short events);
// Test seam: runs on the waiting thread each time waitUntilReady is about to block, with its
// arguments, so a test can act once the server waits instead of pausing and hoping. Empty removes it.
void setReadyWaitProbeForTesting(std::function<void(int fd, short events)> probe);

// Writes every byte to `fd`, retrying after signals and short writes, and waiting when a
// non-blocking descriptor is full.
Status writeAll(int fd, QByteArrayView bytes);

// What a write does to the document: adds a record (bounded by keepDataFileBytes(), as the
// application's imports are), or changes one in place (bounded only by what both programs read).
enum class WriteKind
{
    AddsRecord,
    ChangesRecord,
};

// In the application's layout (see layoutDocument), written to a 0600 temporary file beside the
// target and renamed over it, so a reader sees the old file or the new one. The folder is created
// (0700) when missing. A file the user made read-only is not replaced; neither is one whose new
// version would pass the bound of `kind`. Temporary files of earlier writes that were killed
// half-way are removed first (see removeStaleTemporaries).
Status saveDataFile(const QString& path, const QJsonObject& data, WriteKind kind = WriteKind::ChangesRecord);

// One change to a document's bytes: the `removed` bytes at `at` give way to `inserted`.
struct ByteSplice
{
    qsizetype at = 0;
    qsizetype removed = 0;
    QByteArray inserted;
};

// Writes `original` with the splice made, exactly as saveDataFile writes (the same target, checks,
// bounds and replacement), without building the document. For a document in the application's
// layout whose change the splice lays out as layoutDocument would, the file is byte for byte what
// saveDataFile writes for the changed document, at the cost of reading and writing its bytes once.
Status saveSplicedDataFile(const QString& path, QByteArrayView original, const ByteSplice& splice, WriteKind kind);

// How old a temporary file of ours must be before it counts as left behind by a killed write;
// no write holds one open for anywhere near this long.
constexpr std::chrono::seconds kStaleTemporaryAge{60};

// Removes the temporary files a write of `target` leaves behind when it is killed between creating
// and renaming one: regular files in its folder named exactly "." + file name + "." + six letters or
// digits, last changed at least `age` ago. Returns how many were removed.
int removeStaleTemporaries(const QString& target, std::chrono::seconds age = kStaleTemporaryAge);

} // namespace kv::mcp
