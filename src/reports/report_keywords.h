#pragma once

#include <QHash>
#include <QString>

#include <array>

// The ten category keywords of both reports, in the order they are tried:
// income, rent, food, travel, children, clothing, telephone, utilities,
// gifts, other costs.
constexpr int kReportKeywordCount = 10;
const std::array<QString, kReportKeywordCount> &ReportKeywords();

// Whether keyword i occurs in the heading. Code points are compared exactly,
// except that the other-costs keyword also takes the Arabic Yeh, for a
// heading typed on an Arabic keyboard.
bool HeadingHasKeyword(const QString &heading, int i);

// Bit i set when keyword i occurs in the heading.
int KeywordMask(const QString &heading);

// KeywordMask over many rows: headings repeat, so each distinct text is
// searched once.
class KeywordMasks {
 public:
  int operator()(const QString &heading);

 private:
  QHash<QString, int> known_;
  QString last_;
  int lastMask_ = -1;
};
