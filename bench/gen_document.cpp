// Writes a generated data file for other programs' benchmarks: kv_gen_document <transactions> <path>
#include "DocumentGenerator.h"

#include "core/model/DataFile.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    // Exactly two arguments are required. With any other count ok stays false and the usage
    // message is printed. A count of 0 is accepted and writes a document with no transactions.
    bool ok = false;
    const int count = argc == 3 ? QByteArray(argv[1]).toInt(&ok) : 0;
    if (!ok || count < 0) {
        std::fprintf(stderr, "usage: kv_gen_document <transactions> <path>\n");
        return 2;
    }
    const auto bytes = kv::DataFile::encode(kv::bench::makeDocument(count));
    if (!bytes) {
        std::fprintf(stderr, "%s\n", qPrintable(bytes.error().message));
        return 1;
    }
    QFile file(QString::fromLocal8Bit(argv[2]));
    // Truncate drops any longer earlier contents, and a short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes.value()) != bytes.value().size()) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[2], qPrintable(file.errorString()));
        return 1;
    }
    return file.flush() ? 0 : 1;
}
