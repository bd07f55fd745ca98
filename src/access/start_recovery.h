#pragma once

#include "ledger/book_recovery.h"

#include <QString>
#include <QStringList>

class Prompter;

// The questions of the start-up when the book is not where it should be, or
// not whole: asked through the Prompter, so that they run without windows.

// One line for a copy in a list: its date and time, its number of entries,
// its file name.
QString DescribeBackup(const BackupCopy &copy);

struct FolderDecision {
  enum Kind {
    NewBook,      // go on: an empty book in this folder
    Restore,      // restore `backup` once the book is open
    TryAgain,     // look at the folder again (another disk may be in now)
    OtherFolder,  // choose another data folder
    Leave,
  } kind = NewBook;
  QString backup;
};

// A data folder without a book that is an empty disk, or holds only copies
// of a book: told so, with the copies that read whole offered, before an
// empty book is begun there.
FolderDecision AskAboutDataFolder(Prompter &prompter, const QString &dataFolder,
                                  FolderFinding finding);

// A book that did not read whole: the copies in its folder that do, newest
// first; the path of the one the user chose, or empty to keep what was read.
QString OfferBackupsForDamagedBook(Prompter &prompter, const QString &dataFolder);
