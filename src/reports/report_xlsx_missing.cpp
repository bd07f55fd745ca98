// Builds without libxlsxwriter make no Excel workbook, and say so.
#include "reports/report_xlsx.h"

bool XlsxExportAvailable() {
  return false;
}

QString XlsxExportMissingMessage() {
  return QStringLiteral("این نسخه برنامه فایل Excel نمی سازد");
}

bool WriteXlsxReport(const XlsxReport &, const QString &, QString *why) {
  if (why) *why = XlsxExportMissingMessage();
  return false;
}
