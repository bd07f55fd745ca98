/*
 * Maps a category number to the Persian heading stored in a row, with a separate lookup for
 * headings changed later.
 */
#include "ledger/categories.h"

QString NewEntryHeading(int category) {
  switch (category) {
    case kRentAndHome:
      return QStringLiteral("هزینه اجاره و منزل");
    case kFood:
      return QStringLiteral("هزینه مواد غذایی");
    case kClothing:
      return QStringLiteral("هزینه پوشاک");
    case kChildren:
      return QStringLiteral("هزینه فرزندان");
    case kGifts:
      return QStringLiteral("هزینه کادو و برج");
    case kTravel:
      return QStringLiteral("هزینه مسافرت و تفریحات");
    case kUtilities:
      return QStringLiteral("هزینه آب و برق و گاز");
    case kTelephone:
      return QStringLiteral("هزینه تلفن و موبایل");
    case kOtherCosts:
      return QStringLiteral("سایر مخارج");
    case kIncome:
      return QStringLiteral("درآمد");
  }
  // A number outside 1 to 10 gives an empty heading, not an error.
  return {};
}

QString ChangedHeading(int category) {
  // Travel alone has its own wording here; every other number, unknown ones included, falls
  // through to NewEntryHeading.
  if (category == kTravel) return QStringLiteral("هزینه مسافرت و خودرو");
  return NewEntryHeading(category);
}
