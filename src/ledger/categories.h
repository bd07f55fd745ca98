#pragma once

#include <QString>

// The ten kinds of entry. 10 is the income, 1 to 9 are expenses. Rows carry
// no number: readers recognise a category by fragments of its heading.
enum CategoryId {
  kRentAndHome = 1,
  kFood = 2,
  kClothing = 3,
  kChildren = 4,
  kGifts = 5,
  kTravel = 6,
  kUtilities = 7,
  kTelephone = 8,
  kOtherCosts = 9,
  kIncome = 10,
};

constexpr int kCategoryCount = 10;

// The heading written into a new entry of the category.
QString NewEntryHeading(int category);
// The heading written when an existing entry's heading is changed (differs
// from the new-entry heading for travel only).
QString ChangedHeading(int category);
