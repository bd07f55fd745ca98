// Builds without minizip read no Excel workbook, and say so.
#include "import/import_sheet.h"

bool XlsxImportAvailable() {
  return false;
}

ImportSheet ReadXlsxFile(const QString &, const ImportLimits &) {
  ImportSheet sheet;
  sheet.format = ImportFormat::Xlsx;
  sheet.error =
      QStringLiteral("این نسخه برنامه فایل Excel را نمی خواند؛ آن را به صورت CSV ذخیره کنید");
  return sheet;
}

ImportSheet ReadXlsxBytes(const QByteArray &, const ImportLimits &limits) {
  return ReadXlsxFile(QString(), limits);
}
