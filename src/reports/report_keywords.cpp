#include "reports/report_keywords.h"

namespace {
constexpr int kOtherCosts = 9;
}

const std::array<QString, kReportKeywordCount> &ReportKeywords() {
  static const std::array<QString, kReportKeywordCount> keywords = {
      QStringLiteral("درآمد"),  QStringLiteral("اجاره"), QStringLiteral("مواد"),
      QStringLiteral("مسافرت"), QStringLiteral("فرزند"), QStringLiteral("شا"),
      QStringLiteral("تلفن"),   QStringLiteral("آب"),    QStringLiteral("ادو"),
      QStringLiteral("سایر"),
  };
  return keywords;
}

bool HeadingHasKeyword(const QString &heading, int i) {
  if (heading.contains(ReportKeywords()[size_t(i)])) return true;
  if (i == kOtherCosts) {
    static const QString arabicYeh = QStringLiteral("ساير");
    return heading.contains(arabicYeh);
  }
  return false;
}
