/*
 * Tests headings for the category keywords and packs the answers into a bit mask. KeywordMasks
 * tries the previous heading first, then its hash of known headings, and searches the text only
 * when both fail.
 */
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

// Several bits can be set at once: a heading with keywords 0 and 2 gives 1 + 4 = 5.
int KeywordMask(const QString &heading) {
  int mask = 0;
  for (int i = 0; i < kReportKeywordCount; ++i)
    if (HeadingHasKeyword(heading, i)) mask |= 1 << i;
  return mask;
}

int KeywordMasks::operator()(const QString &heading) {
  // lastMask_ starts at -1, so an empty first heading is not mistaken for a repeat of the empty
  // last_.
  if (lastMask_ >= 0 && heading == last_) return lastMask_;
  auto found = known_.constFind(heading);
  const int mask =
      found != known_.constEnd() ? *found : *known_.insert(heading, KeywordMask(heading));
  last_ = heading;
  lastMask_ = mask;
  return mask;
}
