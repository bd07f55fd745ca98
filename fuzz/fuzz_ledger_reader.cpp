// Feeds arbitrary bytes to the ledger reader. Besides the sanitizers'
// findings it checks what the reader promises: a bounded table, and cells
// that survive being written and read again unchanged.
#include "ledger/ledger_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The code page has no Persian Yeh: the header texts a file does not replace
// come back with the Arabic one.
QString ArabicYeh(QString text) {
  return text.replace(QChar(0x06CC), QChar(0x064A));
}

void Check(bool condition, const char *what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_ledger_reader: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  LedgerTable table;
  qint32 password = 0;
  LedgerFileInfo info;
  const LoadStatus status = LoadLedgerFromBytes(reinterpret_cast<const char *>(data), qint64(size),
                                                table, password, &info);
  Check(status != LoadStatus::Missing, "bytes in memory reported as missing");
  Check(table.rowCount() >= 1, "row count below one");
  Check(qint64(table.rowCount()) <= std::max<qint64>(4, qint64(size) / 4),
        "more rows than the bytes could hold");
  Check(table.storedRows() <= std::max(table.rowCount(), 2), "cells stored past the row count");
  Check(info.headerFieldsRead == int(std::min<size_t>(size, 12) / 4), "header fields miscounted");
  if (status == LoadStatus::Complete) {
    Check(info.headerFieldsRead == 3, "complete without a whole header");
    Check(info.rows < 1 ? table.rowCount() == 1 : table.rowCount() == info.rows,
          "complete file with another row count");
  }

  // What was read is representable: writing it and reading it back must give
  // the same table.
  const QByteArray again = LedgerFileBytes(table, password);
  LedgerTable back;
  qint32 backPassword = 0;
  Check(LoadLedgerFromBytes(again.constData(), again.size(), back, backPassword) ==
            LoadStatus::Complete,
        "written table does not read whole");
  Check(backPassword == password, "password changed");
  Check(back.rowCount() == table.rowCount(), "row count changed");
  for (int c = 0; c < LedgerTable::kColumns; ++c)
    for (int r = 0; r < table.rowCount(); ++r)
      Check(back.cell(c, r) == ArabicYeh(table.cell(c, r)), "cell changed by a write and read");
  return 0;
}
